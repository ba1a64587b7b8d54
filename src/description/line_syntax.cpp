// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_syntax.h"

#include "escaping.h"
#include "format.h"
#include "messages.h"
#include "model.h"

namespace vortil {
namespace {

// The white space that the C library's number conversions skip.
bool is_c_space(char c) {
    // These six are what isspace gives in the C locale: the white space strtol and scanf pass over
    // before a sign or digits.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An index past the end reads as NUL, so lookahead such as at(text, i + 2) stops prefix and digit
// tests without a bounds check.
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

}  // namespace

std::string_view trim_blanks(std::string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && is_blank(text[start])) ++start;
    while (end > start && is_blank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Gives kNothing when start_index lies past the end, when only blanks follow, or when the first
// byte after the blanks is a stop byte. Otherwise it gives that byte's index in source_str.
size_t get_non_space_offset(std::string_view source_str, size_t start_index) {
    if (start_index >= source_str.size()) return kNothing;
    const char* const end = source_str.data() + source_str.size();
    const char* const p = skip_blanks(source_str.data() + start_index, end);
    return p == end || is_stop(*p) ? kNothing : static_cast<size_t>(p - source_str.data());
}

// Plain and closed-quote states give a key and a value, and a quote still open at the end is
// unclosed. Every other state gives nothing.
LineSplit LineShape::split() const {
    switch (state_) {
    case State::kPlain:
    case State::kClosed: return LineSplit::kKeyValue;
    case State::kQuoted: return LineSplit::kUnclosedQuote;
    default: return LineSplit::kNothing;
    }
}

LineSplit split_line(std::string_view line, std::string_view& key, std::string_view& value) {
    LineShape shape;
    shape.feed(line.data(), line.size());
    if (!shape.has_key()) return LineSplit::kNothing;

    // The key runs from where LineShape found it up to the equals sign, without the blanks before
    // the sign. It is set even when the value turns out unclosed.
    const size_t key_start = shape.key_start();
    size_t key_end = shape.equals();
    while (key_end > key_start && is_blank(line[key_end - 1])) --key_end;
    key = line.substr(key_start, key_end - key_start);

    const LineSplit split = shape.split();
    if (split != LineSplit::kKeyValue) return split;
    const size_t value_start = shape.value_start();
    if (shape.quoted()) {
        // The last quote on the line closes the value; a remark may follow.
        const size_t closing = line.rfind(kQuote);
        // Example: for name="a b" ; c the opening quote is at 5 and the last quote at 9, so the
        // value is substr(6, 3), "a b".
        value = line.substr(value_start + 1, closing - value_start - 1);
        return split;
    }
    // A plain value is everything from value_start to the line's end, trailing blanks included;
    // only a final LF is dropped.
    size_t value_end = line.size();
    if (line[value_end - 1] == '\n') --value_end;
    value = line.substr(value_start, value_end - value_start);
    return split;
}

char lower_char(char c) { return ascii_lower(c); }

void lower_it(std::string& stringy) {
    for (char& c : stringy) c = lower_char(c);
}

// Only text is lowered, so word must already be lowercase, as the keywords are. A size mismatch
// fails at once.
bool equals_lowered(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (lower_char(text[i]) != word[i]) return false;
    return true;
}

// Reads a number as the C library would, never failing. A prefix of #, $ or 0x (0X only with fold)
// selects base 16. value keeps the low 16 bits, magnitude saturates at 0xFFFFFFFF, found tells
// whether any digit was read, and end marks where reading stopped.
NumberText read_number_text(std::string_view text, bool fold) {
    NumberText n;
    unsigned base = 10;
    size_t i = 0;
    if (at(text, 0) == '#' || at(text, 0) == '$') {
        base = 16;
        i = 1;
    } else if (at(text, 0) == '0' && (at(text, 1) == 'x' || (fold && at(text, 1) == 'X'))) {
        base = 16;
        i = 2;
    }
    // Sign and digits as strtol ("%d") or scanf's "%x" read them; the low
    // 16 bits of their 32-bit wrap-around are those of the number itself.
    if (base == 10 || i < text.size()) {
        while (is_c_space(at(text, i))) ++i;
        if (base == 10) n.start = i;
        bool minus = false;
        if (at(text, i) == '+' || at(text, i) == '-') {
            minus = at(text, i) == '-';
            ++i;
        }
        // A second 0x after a hex prefix is skipped only when a hex digit follows it. "$0x1F"
        // reads 0x1F, while "$0x" reads 0 and stops at the x.
        if (base == 16 && at(text, i) == '0' && (at(text, i + 1) == 'x' || at(text, i + 1) == 'X') &&
            hex_digit(at(text, i + 2)) >= 0)
            i += 2;
        uint32_t wrapped = 0;
        for (;; ++i) {
            int digit = hex_digit(at(text, i));
            if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
            const auto d = static_cast<uint32_t>(digit);
            wrapped = wrapped * base + d;
            // magnitude stops at 0xFFFFFFFF rather than wrapping: the test asks whether magnitude
            // * base + d would pass it. wrapped keeps the true low 32 bits.
            n.magnitude = n.magnitude > (0xFFFFFFFFu - d) / base ? 0xFFFFFFFFu : n.magnitude * base + d;
            n.found = true;
        }
        // A minus before zero, as in "-0", does not make the number negative.
        n.negative = minus && n.magnitude != 0;
        // Example: "-1" wraps to 0xFFFFFFFF, so value is 0xFFFF.
        if (minus) wrapped = 0u - wrapped;
        n.value = static_cast<uint16_t>(wrapped & 0xFFFFu);
    }
    n.end = i;
    // Marks "0X1F" read without fold: the decimal read took the 0, found magnitude 0, and stopped
    // at an X followed by a hex digit.
    n.capital_x = base == 10 && n.found && n.magnitude == 0 && at(text, i) == 'X' &&
                  hex_digit(at(text, i + 1)) >= 0;
    size_t rest = i;
    while (is_blank(at(text, rest))) ++rest;
    // A ';' after the blanks begins a remark and is not trailing text. Without digits, trailing is
    // never set.
    n.trailing = n.found && rest < text.size() && text[rest] != ';';
    return n;
}

namespace {

// Reads the digits of text from start to its end in base; false when there
// are none, when another character comes, or when the number passes limit.
bool read_digits(std::string_view text, size_t start, unsigned base, uint32_t limit,
                 uint32_t& number) {
    // No digits at all is no number, as with "#" alone or an empty text.
    if (start >= text.size()) return false;
    uint32_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        int digit = hex_digit(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
        value = value * base + static_cast<uint32_t>(digit);
        if (value > limit) return false;  // before it can grow past 32 bits
    }
    number = value;
    return true;
}

// Unlike read_number_text, no sign, inner white space or trailing text is taken. After trimming,
// the whole text must be a prefix and digits.
bool strict_number(std::string_view text, uint32_t limit, uint32_t& number, bool fold) {
    const std::string_view t = trim_blanks(text);
    if (at(t, 0) == '#' || at(t, 0) == '$') return read_digits(t, 1, 16, limit, number);
    if (at(t, 0) == '0' && (at(t, 1) == 'x' || (fold && at(t, 1) == 'X')))
        return read_digits(t, 2, 16, limit, number);
    return read_digits(t, 0, 10, limit, number);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Turns the block number after a keyword, 1 to 16, into a slot from 0 to 15: "codename3" from pos
// 8 gives 2. An empty rest or "0" gives slot 0, and anything that is no number up to 16 gives
// kNoBlock.
uint8_t get_num_from_pos(std::string_view stringy, size_t pos) {
    if (pos >= stringy.size()) return 0;
    uint32_t number = 0;
    if (!strict_number(stringy.substr(pos), 16, number, true)) return kNoBlock;
    return number == 0 ? 0 : static_cast<uint8_t>(number - 1);
}

bool read_strict_number(std::string_view text, uint32_t limit, uint32_t& number) {
    return strict_number(text, limit, number, false);
}

namespace {

Outcome too_long() { return Outcome::failure(Fault::kTooLong, msg::kWhyLengthTooLong); }
Outcome not_a_length() { return Outcome::failure(Fault::kRefused, msg::kWhyNotALength); }

}  // namespace

// A frame is two hundredths of a second. A length is either a plain frame count up to 0xFFFF or a
// time written M:SS, M:SS.C or M:SS.CC.
Outcome read_length(std::string_view text, uint16_t& frames) {
    constexpr uint32_t kMaxFrames = 0xFFFF;
    const std::string_view t = trim_blanks(text);
    size_t colon = t.find(':');
    if (colon == std::string_view::npos) {
        uint32_t number = 0;
        if (read_strict_number(t, kMaxFrames, number)) {
            frames = static_cast<uint16_t>(number);
            return {};
        }
        // A plain number that is too big is still a length, just a long one.
        uint32_t any = 0;
        // "70000" fails the first read but passes the second, so it is too long. "12ab" fails both
        // and is not a length.
        return read_strict_number(t, 0xFFFFFFFFu / 16, any) ? too_long() : not_a_length();
    }
    // M:SS, M:SS.C or M:SS.CC
    size_t i = 0;
    uint32_t minutes = 0;
    while (i < colon && is_digit(t[i])) {
        minutes = minutes * 10 + static_cast<uint32_t>(t[i] - '0');
        // Capping minutes early keeps the total below within 32 bits. Anything over 10000 minutes
        // is already far past 0xFFFF frames.
        if (minutes > 10000) return too_long();
        ++i;
    }
    // There must be at least one digit before the colon, and nothing but digits.
    if (i == 0 || i != colon) return not_a_length();
    if (colon + 3 > t.size() || !is_digit(t[colon + 1]) || !is_digit(t[colon + 2]))
        return not_a_length();
    uint32_t seconds = static_cast<uint32_t>((t[colon + 1] - '0') * 10 + (t[colon + 2] - '0'));
    if (seconds > 59) return not_a_length();
    uint32_t hundredths = 0;
    size_t rest = colon + 3;
    if (rest < t.size()) {
        // digits counts what follows the '.', which must be one or two digits.
        size_t digits = t.size() - rest - 1;
        if (t[rest] != '.' || digits < 1 || digits > 2) return not_a_length();
        for (size_t k = rest + 1; k < t.size(); ++k) {
            if (!is_digit(t[k])) return not_a_length();
            hundredths = hundredths * 10 + static_cast<uint32_t>(t[k] - '0');
        }
        // One digit is tenths, so "1:02.5" has 50 hundredths.
        if (digits == 1) hundredths *= 10;
    }
    uint32_t total = (minutes * 60 + seconds) * 100 + hundredths;
    // Example: 1:02.5 is 6250 hundredths, giving 3125 frames. 0:00.01 is 1 hundredth, which rounds
    // up to 1 frame.
    uint32_t value = (total + 1) / 2;  // half a frame rounds up
    if (value > kMaxFrames) return too_long();
    frames = static_cast<uint16_t>(value);
    return {};
}

// Writes the time form back with the fewest decimals that lose nothing. 3125 frames is 6250
// hundredths, written 1:02.5; 3000 frames is written 1:00.
std::string length_as_time(uint16_t frames) {
    const unsigned hundredths = frames * 2u;
    const unsigned minutes = hundredths / 6000, seconds = hundredths / 100 % 60, rest = hundredths % 100;
    if (rest == 0) return format("%u:%02u", minutes, seconds);
    if (rest % 10 == 0) return format("%u:%02u.%u", minutes, seconds, rest / 10);
    return format("%u:%02u.%02u", minutes, seconds, rest);
}

// Always two decimals plus the count: 1 frame gives "0:00.02 (1 frame)".
std::string length_with_frames(uint16_t frames) {
    if (frames == 0) return "none";
    const unsigned hundredths = frames * 2u;
    return format("%u:%02u.%02u (%u %s)", hundredths / 6000, hundredths / 100 % 60, hundredths % 100,
                  unsigned{frames}, frames == 1 ? "frame" : "frames");
}

std::string written_value(std::string_view value) {
    if (value.empty()) return std::string();
    // A plain value would lose its leading blanks and be taken for a remark
    // or a quoted value by its first byte; trailing blanks are kept, but no
    // one sees them (and editors drop them).
    const bool quote = is_blank(value.front()) || is_blank(value.back()) || value.front() == kRemark ||
                       value.front() == kQuote;
    if (!quote) return std::string(value);
    // Quotes inside the value are left as they are, since split_line takes the last quote on the
    // line as the closing one.
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += kQuote;
    quoted += value;
    quoted += kQuote;
    return quoted;
}

// Makes raw text fit a value: each CR, LF or CR LF becomes one space, and each 0x1A is dropped,
// since the line source ends a line or the whole description at these bytes. The result is cut to
// kTextSize - 1 bytes, and cut_from keeps the length it had before the cut.
Carried carryable(std::string_view raw) {
    constexpr auto kMaxText = static_cast<size_t>(kTextSize - 1);
    Carried carried;
    std::string& text = carried.text;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' || c == '\n') {
            carried.line_breaks = true;
            // CR LF counts as a single break, so "a\r\nb" becomes "a b".
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            text.push_back(' ');
        } else if (c == '\x1a') {
            carried.eof_bytes = true;
        } else {
            text.push_back(c);
        }
    }
    if (text.size() > kMaxText) {
        carried.cut_from = text.size();
        text.resize(kMaxText);
    }
    return carried;
}

}  // namespace vortil
