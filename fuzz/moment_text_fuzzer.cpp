// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's hand-written readers and writers against plain references: the
// moment text against the same grammar read with std::from_chars and checked with
// std::chrono; the shortest number against std::to_chars; the Julian Date's text against
// to_chars's 18-digit expansion cut to four decimals. Any disagreement aborts.
#include "calendar/datetime.h"
#include "calendar/julian_date_text.h"
#include "cli/moment_text.h"
#include "cli/shortest_number.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using lunivar::TMomentFields;

// The field of `count` digits at `at`, all of them ASCII digits, or nothing.
std::optional<unsigned> FieldAt(std::string_view text, std::size_t at, std::size_t count) {
    const char* first = text.data() + at;
    for (std::size_t i = 0; i < count; ++i)
        if (first[i] < '0' || first[i] > '9')
            return std::nullopt; // from_chars alone would take fewer digits
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(first, first + count, value);
    if (ec != std::errc() || end != first + count)
        return std::nullopt;
    return value;
}

// The grammar "YYYY-MM-DD[ T]hh:mm[:ss[.zzz]]", read plainly: the fields, or nothing.
std::optional<TMomentFields> ReferenceParse(std::string_view text) {
    const std::size_t size = text.size();
    if (size != 16 && size != 19 && size != 23)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
        text[13] != ':' || (size >= 19 && text[16] != ':') || (size == 23 && text[19] != '.'))
        return std::nullopt;
    const auto year = FieldAt(text, 0, 4), month = FieldAt(text, 5, 2), day = FieldAt(text, 8, 2);
    const auto hour = FieldAt(text, 11, 2), minute = FieldAt(text, 14, 2);
    const auto second = size >= 19 ? FieldAt(text, 17, 2) : std::optional<unsigned>(0);
    const auto milli = size == 23 ? FieldAt(text, 20, 3) : std::optional<unsigned>(0);
    if (!year || !month || !day || !hour || !minute || !second || !milli)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                           std::chrono::month(*month), std::chrono::day(*day)};
    if (*year < 1 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const auto f = [](unsigned v) {
        return static_cast<std::uint16_t>(v);
    };
    return TMomentFields{f(*year), f(*month), f(*day), f(*hour), f(*minute), f(*second), f(*milli)};
}

void CheckMomentText(std::string_view text) {
    const std::optional<TMomentFields> want = ReferenceParse(text);
    std::optional<lunivar::model::Moment> got;
    try {
        got = lunivar::cli::ParseMomentText(text);
    } catch (const lunivar::cli::EMomentText&) {
    }
    if (want.has_value() != got.has_value())
        std::abort();
    if (!want)
        return;
    const TMomentFields& w = *want;
    if (!(got->Fields == w) ||
        got->Value != lunivar::EncodeMoment(w.Year, w.Month, w.Day, w.Hour, w.Minute, w.Second,
                                            w.MilliSecond) ||
        !(lunivar::DecodeMoment(got->Value) == w))
        std::abort();
}

void CheckShortest(double value) {
    char want[lunivar::cli::kShortestRoom];
    char got[lunivar::cli::kShortestRoom];
    const auto wantEnd = std::to_chars(want, want + sizeof want, value).ptr;
    const char* const gotEnd = lunivar::cli::WriteShortest(got, value);
    if (std::string_view(want, static_cast<std::size_t>(wantEnd - want)) !=
        std::string_view(got, static_cast<std::size_t>(gotEnd - got)))
        std::abort();
}

// Four decimals from the 18-digit expansion, a dropped first digit of 5 or more rounding
// up, computed on decimal strings.
std::string ReferenceJulianDateText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 17)
                         .ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The digits as a whole number of 10^-5, padded or cut (the cut digits all lie past
    // the fifth decimal, so they cannot change the rounding of the fourth).
    std::string fixed;
    const int point = exponent + 1; // digits before the decimal point
    if (point <= 0)
        fixed = std::string(static_cast<std::size_t>(-point), '0') + digits;
    else
        fixed = digits + std::string(point > 18 ? static_cast<std::size_t>(point - 18) : 0, '0');
    const std::size_t wholeDigits = point > 0 ? static_cast<std::size_t>(point) : 0;
    fixed.resize(wholeDigits + 5, '0');
    std::string kept = "0" + fixed.substr(0, wholeDigits + 4);
    if (fixed[wholeDigits + 4] >= '5') {
        for (std::size_t i = kept.size(); i-- > 0;) {
            if (kept[i] != '9') {
                ++kept[i];
                break;
            }
            kept[i] = '0';
        }
    }
    std::string whole = kept.substr(0, kept.size() - 4);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return (value < 0 ? "-" : "") + whole + "," + kept.substr(kept.size() - 4);
}

void CheckJulianDateText(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e17)
        return;
    if (lunivar::JulianDateText(value, ",") != ReferenceJulianDateText(value))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckMomentText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size >= 8) {
        std::uint64_t bits;
        std::memcpy(&bits, data, sizeof bits);
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // The same significand with an exponent that puts it among the Julian Dates of the
        // pickers' years, [2^20, 2^24), where the writers take their fast ways.
        const std::uint64_t julianBits =
            (bits & ((1ULL << 52) - 1)) | (std::uint64_t{1043 + (bits >> 62)} << 52);
        double julian;
        std::memcpy(&julian, &julianBits, sizeof julian);
        for (const double value : {any, julian}) {
            if (std::isnan(value))
                continue;
            CheckShortest(value);
            CheckJulianDateText(value);
        }
    }
    return 0;
}
