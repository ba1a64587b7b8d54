// SPDX-License-Identifier: GPL-3.0-or-later
// A description line's syntax both ways: reading a line into key and value
// (marks, blanks, quotes, remarks, one state machine) and a value into a
// number or length; writing a value so that its line reads back as it, and
// a text changed to what a description can carry.
#ifndef VORTIL_LINE_SYNTAX_H
#define VORTIL_LINE_SYNTAX_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "outcome.h"

namespace vortil {

constexpr size_t kNothing = std::string::npos;

// ---- The marks of a line ---------------------------------------------------

constexpr char kEquals = '=';  // the first one ends the key
constexpr char kRemark = ';';  // where a key or a value would begin: the rest is a remark
constexpr char kQuote = '"';   // before a value: quoted, up to the last quote on the line

// Blanks are dropped around a key and before a value.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where a key or a value would begin, a stop means that there is none: a
// remark, or the end of the line's text (NUL, CR, LF).
constexpr bool is_stop(char c) { return c == '\0' || c == '\r' || c == '\n' || c == kRemark; }

// The first byte in [p, end) that is not a blank, or end.
inline const char* skip_blanks(const char* p, const char* end) {
    while (p < end && is_blank(*p)) ++p;
    return p;
}

// The first c in [p, end), or end.
inline const char* find_in(const char* p, const char* end, char c) {
    const void* found = std::memchr(p, c, static_cast<size_t>(end - p));
    return found == nullptr ? end : static_cast<const char*>(found);
}

// The text without blanks at either end.
std::string_view trim_blanks(std::string_view text);

// Index of the first non-blank character at or after start_index, or
// kNothing when that character is a stop or the text ends there.
size_t get_non_space_offset(std::string_view source_str, size_t start_index);

// ---- A line: key and value -------------------------------------------------

enum class LineSplit : uint8_t {
    kNothing,        // blank, a remark, no "=", or nothing after the "="
    kKeyValue,       // a key and a value
    kUnclosedQuote,  // the value opens a quote that no later quote closes
};

// The line syntax as a state machine. It follows the bytes of one line, in
// as many pieces as they come, far enough to tell what the line carries,
// and looks no further once nothing that follows can change that; it holds
// none of the bytes. split_line runs it over a whole line; the description
// reader over a line spread across reads, to know whether the line is
// worth holding. Positions count from the line's first byte.
class LineShape {
public:
    // The next bytes of the line (inline: it runs for every line read).
    void feed(const char* p, size_t n);

    // Nothing that follows can give the line a key and a value.
    bool dead() const { return state_ == State::kRemark || state_ == State::kNoValue; }

    // At the line's end: what the line carries.
    LineSplit split() const;
    // At the line's end: a key and a value, or a value whose quote is never
    // closed (which is worth a warning).
    bool carries() const { return split() != LineSplit::kNothing; }

    // A key has begun: the line is neither blank nor a remark.
    bool begun() const { return state_ >= State::kKey; }
    // The line's "=" was seen: the key runs from key_start() to equals().
    bool has_key() const { return state_ > State::kKey; }
    size_t key_start() const { return key_start_; }
    size_t equals() const { return equals_; }
    // Where the value begins: its first byte, or its opening quote.
    size_t value_start() const { return value_start_; }
    bool quoted() const {
        return state_ == State::kQuoted || state_ == State::kEmptyQuotes || state_ == State::kClosed;
    }

private:
    // In the order a line passes them: every state after kKey has seen the "=".
    enum class State : uint8_t {
        kLead,         // blanks before the key
        kRemark,       // a stop where the key would begin
        kKey,          // up to the first "="
        kAfterEquals,  // blanks before the value
        kNoValue,      // a stop where the value would begin
        kPlain,        // a value to the line's end
        kQuoted,       // an opening quote, no quote after it yet
        kEmptyQuotes,  // "" so far
        kClosed,       // a quoted value, at least one byte long
    };

    State state_ = State::kLead;
    size_t fed_ = 0;  // bytes fed so far
    size_t key_start_ = 0;
    size_t equals_ = 0;
    size_t value_start_ = 0;
};

// A line passes the states in order, never back; each case takes the line
// as far as the bytes at hand go, then falls through to the next state.
inline void LineShape::feed(const char* p, size_t n) {
    const char* const begin = p;
    const char* const end = p + n;
    const size_t base = fed_;
    fed_ += n;
    auto position = [begin, base](const char* q) { return base + static_cast<size_t>(q - begin); };
    switch (state_) {
    case State::kLead:
        p = skip_blanks(p, end);
        if (p == end) return;
        if (is_stop(*p)) {
            state_ = State::kRemark;
            return;
        }
        key_start_ = position(p);  // the key's first byte may be the "="
        state_ = State::kKey;
        [[fallthrough]];
    case State::kKey: {
        const char* const equals = find_in(p, end, kEquals);
        if (equals == end) return;
        equals_ = position(equals);
        state_ = State::kAfterEquals;
        p = equals + 1;
        [[fallthrough]];
    }
    case State::kAfterEquals:
        p = skip_blanks(p, end);
        if (p == end) return;
        if (is_stop(*p)) {
            state_ = State::kNoValue;
            return;
        }
        value_start_ = position(p);
        if (*p != kQuote) {
            state_ = State::kPlain;
            return;
        }
        state_ = State::kQuoted;
        ++p;
        [[fallthrough]];
    case State::kQuoted: {
        const char* const quote = find_in(p, end, kQuote);
        if (quote == end) return;
        // A closing quote stands at least two places after the opening one.
        if (position(quote) >= value_start_ + 2) {
            state_ = State::kClosed;
            return;
        }
        state_ = State::kEmptyQuotes;
        p = quote + 1;
        [[fallthrough]];
    }
    case State::kEmptyQuotes:
        if (find_in(p, end, kQuote) != end) state_ = State::kClosed;
        return;
    case State::kRemark:
    case State::kNoValue:
    case State::kPlain:
    case State::kClosed:
        return;  // settled, whatever follows
    }
}

// Splits a line into views of its key (trimmed, letter case as written) and
// its value (quoted or plain form; in the plain form only a final LF is
// removed). key is set whenever the line has an "=", value only for
// kKeyValue.
LineSplit split_line(std::string_view line, std::string_view& key, std::string_view& value);

// A to Z become a to z; every other byte stays.
void lower_it(std::string& stringy);
char lower_char(char c);

// Whether text equals word (lowercase) once lowercased.
bool equals_lowered(std::string_view text, std::string_view word);

// ---- Values: numbers and lengths -------------------------------------------

// What a lenient number text holds, beyond the number itself: the reader
// warns about texts that read as something their writer hardly meant.
struct NumberText {
    uint16_t value = 0;       // the number's low 16 bits (negated after "-")
    bool found = false;       // digits were read
    bool negative = false;    // a "-" before a number other than 0
    uint32_t magnitude = 0;   // the number without its sign; 0xFFFFFFFF when larger
    bool capital_x = false;   // "0X" and hexadecimal digits, read as decimal 0
    bool trailing = false;    // text after the number other than blanks or a remark
    size_t start = 0;         // where the number's text begins (past white space before a decimal)
    size_t end = 0;           // where the number's text ends
};

// Reads a lenient number: decimal, or hexadecimal after "#", "$" or a
// lowercase "0x". With fold, the text counts as lowercased first, so that
// "0X" is a prefix too.
NumberText read_number_text(std::string_view text, bool fold = false);

constexpr uint8_t kNoBlock = 0xFF;

// The block slot 0 to 15 of an indexed key, read from position pos: no
// number or 0 gives slot 0, the block numbers 1 to 16 give 0 to 15 (decimal,
// or hexadecimal as a strict number, its prefix in any letter case, as keys
// are). Any other text gives kNoBlock: the key is then no keyword at all, so
// a typo cannot move block 1.
uint8_t get_num_from_pos(std::string_view stringy, size_t pos);

// Strict values, for the keywords that came after the first ones: blanks
// around the value are ignored, and the number is the whole value, decimal
// or hexadecimal after "#", "$" or "0x". False when the text is not such a
// number or the number is above limit.
bool read_strict_number(std::string_view text, uint32_t limit, uint32_t& number);

// A length in frames of 1/50 s: a strict number of frames, or a time M:SS,
// M:SS.C or M:SS.CC (SS 00 to 59), turned into frames as hundredths / 2
// rounded half up. At most 65535 frames: a longer one is Fault::kTooLong,
// anything else Fault::kRefused.
Outcome read_length(std::string_view text, uint16_t& frames);

// A length in frames as a description writes it: M:SS, M:SS.C or M:SS.CC.
// A frame is two hundredths, so read_length always gives the same frames.
std::string length_as_time(uint16_t frames);

// A length for people to read: M:SS.CC and the frames ("0:20.00 (1000
// frames)"), or "none" for 0, which leaves the length to the player.
std::string length_with_frames(uint16_t frames);

// ---- Writing ---------------------------------------------------------------

// A value as a line writes it, so that split_line gives it back: quoted
// where blanks at either end, or a remark mark or a quote at its start,
// would be lost or misread. The value must be one a description can carry
// (see carryable) and not empty: a line with nothing after "=" carries
// nothing.
std::string written_value(std::string_view value);

// A text as a description can carry it, and what had to change.
struct Carried {
    std::string text;
    bool line_breaks = false;  // each CR, LF or CR LF became one blank
    bool eof_bytes = false;    // 0x1A bytes, which end a description, were dropped
    size_t cut_from = 0;       // the length before the text was cut to 199 bytes; 0: not cut
    bool changed() const { return line_breaks || eof_bytes || cut_from != 0; }
};

// The text with no line break, no 0x1A byte and at most 199 bytes, the most
// a description's text or file name holds. raw has no NUL byte (the texts
// of an AY file end at one).
Carried carryable(std::string_view raw);

}  // namespace vortil

#endif
