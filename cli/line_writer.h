// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the command line's answers in place at the end of a string, formatted by hand
// (never by printf or streams, which follow the user's locale once Qt has set it).
#pragma once

#include "calendar/datetime.h"
#include "calendar/decimal_digits.h"
#include "cli/shortest_number.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lunivar::cli {

// Appends to a string in place. Every write first makes sure of its room and grows the
// string when the room left is short, so no write can pass the string's end whatever the
// room asked for at the start; that room only spares the growing.
class LineWriter {
public:
    // Appends to `out`, with room for `expected` characters made at once.
    LineWriter(std::string& out, std::size_t expected)
        : out_(out) {
        const std::size_t start = out_.size();
        out_.resize(start + expected);
        at_ = out_.data() + start;
        end_ = out_.data() + out_.size();
    }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // The string keeps what was written, and no more.
    ~LineWriter() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }

    void text(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        at_ += text.size();
    }

    void character(char c) { *room(1) = c, ++at_; }

    void integer(std::int64_t value) {
        constexpr std::size_t kRoom = 20; // "-9223372036854775808"
        char* const at = room(kRoom);
        at_ = std::to_chars(at, at + kRoom, value).ptr;
    }

    // The shortest text that reads back as the same double (a valid JSON number), free of
    // the locale: 2451545 for 2451545.0.
    void number(double value) { at_ = WriteShortest(room(kShortestRoom), value); }

    // "2010-03-14T02:30:00.000": the fields the pickers show, with the milliseconds. The
    // pickers' years have four digits. The ISO texts are most of a line's digits: written
    // by pairs at fixed places from one pointer (digit by digit: 2,590 instructions a
    // moment of the batch against 2,379, callgrind).
    void isoText(const TMomentFields& f) {
        char* const p = room(23);
        WriteDigitPair(p, f.Year % 10000 / 100);
        WriteDigitPair(p + 2, f.Year % 100);
        p[4] = '-';
        WriteDigitPair(p + 5, f.Month);
        p[7] = '-';
        WriteDigitPair(p + 8, f.Day);
        p[10] = 'T';
        WriteDigitPair(p + 11, f.Hour);
        p[13] = ':';
        WriteDigitPair(p + 14, f.Minute);
        p[16] = ':';
        WriteDigitPair(p + 17, f.Second);
        p[19] = '.';
        p[20] = static_cast<char>('0' + f.MilliSecond / 100);
        WriteDigitPair(p + 21, f.MilliSecond % 100);
        at_ = p + 23;
    }

    // The text as the inside of a JSON string; the text is UTF-8.
    void jsonEscaped(std::string_view text) {
        // Scanned whole, with no early way out: a text rarely needs an escape.
        bool escapes = false;
        for (const char c : text)
            escapes |= NeedsEscape(c);
        if (!escapes) {
            this->text(text);
            return;
        }
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                character('\\');
                character(c);
            } else if (c == '\n') {
                this->text("\\n");
            } else if (c == '\r') {
                this->text("\\r");
            } else if (c == '\t') {
                this->text("\\t");
            } else if (byte < 0x20) {
                constexpr char kHexDigits[] = "0123456789abcdef";
                this->text("\\u00");
                character(kHexDigits[byte >> 4]);
                character(kHexDigits[byte & 0xf]);
            } else {
                character(c);
            }
        }
    }

    // Whether JSON writes the byte as an escape.
    static constexpr bool NeedsEscape(char c) noexcept {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || c == '"' || c == '\\';
    }

private:
    // Where `size` characters can be written: at_, after growing the string if need be.
    char* room(std::size_t size) {
        if (static_cast<std::size_t>(end_ - at_) < size)
            grow(size);
        return at_;
    }

    // Makes room for `size` more characters at at_. Out of line, in its own file: the
    // writes above stay small enough to be inlined where they are used (inline: 2,975
    // instructions a moment of the batch against 2,379, callgrind).
    void grow(std::size_t size);

    std::string& out_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

} // namespace lunivar::cli
