// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/moment_text.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace lunivar::cli {

namespace {

constexpr std::string_view kMomentForm = "YYYY-MM-DD hh:mm[:ss[.zzz]]";
// A quoted text in a message is cut here: a moment is far shorter.
constexpr qsizetype kMaxQuoted = 40;

// Reads the digits of a moment's text at fixed places. Every place is read and checked,
// and the text judged once at the end: a character that is no digit gives a value above 9.
// (std::from_chars field by field: 2,818 instructions a moment of the batch against
// 2,379, callgrind.)
class Digits {
public:
    explicit Digits(std::string_view text) noexcept
        : text_(text) {}

    // The value of the `Count` digits at `At`.
    template <std::size_t At, std::size_t Count>
    unsigned at() noexcept {
        unsigned value = 0;
        for (std::size_t i = At; i < At + Count; ++i) {
            const unsigned digit = static_cast<unsigned char>(text_[i]) - unsigned{'0'};
            bad_ |= digit > 9;
            value = value * 10 + digit;
        }
        return value;
    }

    bool bad() const noexcept { return bad_; }

private:
    std::string_view text_;
    bool bad_ = false;
};

// A text as a message quotes it: in double quotes, invalid UTF-8 replaced, control
// characters written as escapes (so that a message stays on one line and a row keeps its
// columns), and cut short after 40 characters.
std::string QuotedForMessage(std::string_view text) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString shown;
    for (qsizetype i = 0; i < decoded.size() && i < kMaxQuoted; ++i) {
        const char16_t c = decoded[i].unicode();
        if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c < 0x20 || c == 0x7f)
            shown += QStringLiteral("\\x%1").arg(static_cast<int>(c), 2, 16, QLatin1Char('0'));
        else
            shown += decoded[i];
    }
    if (decoded.size() > kMaxQuoted)
        shown += QStringLiteral("...");
    return '"' + shown.toStdString() + '"';
}

[[noreturn]] void ThrowNotAMoment(std::string_view text) {
    throw EMomentText(QuotedForMessage(text) + " is not a date and time of the form " +
                      std::string(kMomentForm));
}

} // namespace

model::Moment ParseMomentText(std::string_view text) {
    // "YYYY-MM-DD hh:mm", then ":ss", then ".zzz": 16, 19 or 23 characters in all.
    const std::size_t size = text.size();
    if (size != 16 && size != 19 && size != 23)
        ThrowNotAMoment(text);
    Digits digits(text);
    const unsigned year = digits.at<0, 4>(), month = digits.at<5, 2>(), day = digits.at<8, 2>();
    const unsigned hour = digits.at<11, 2>(), minute = digits.at<14, 2>();
    const unsigned second = size >= 19 ? digits.at<17, 2>() : 0;
    const unsigned millisecond = size == 23 ? digits.at<20, 3>() : 0;
    const bool separatorsRight = text[4] == '-' && text[7] == '-' &&
                                 (text[10] == ' ' || text[10] == 'T') && text[13] == ':' &&
                                 (size < 19 || text[16] == ':') && (size < 23 || text[19] == '.');
    if (!separatorsRight || digits.bad())
        ThrowNotAMoment(text);
    const auto field = [](unsigned value) {
        return static_cast<std::uint16_t>(value);
    };
    if (!IsValidDate(field(year), field(month), field(day)))
        throw EMomentText(std::string(text.substr(0, 10)) + " is not a date of the calendar");
    if (hour > 23 || minute > 59 || second > 59)
        throw EMomentText(std::string(text.substr(11)) + " is not a time of day");
    // The milliseconds have three digits: every field is now checked.
    return model::MomentOfValidFields({field(year), field(month), field(day), field(hour),
                                       field(minute), field(second), field(millisecond)});
}

} // namespace lunivar::cli
