/*
 * Reads lines of "key = value" text and the numbers and lengths written in them.
 * get_useful_strings splits a line into a lowered key and a value, skipping leading blanks and
 * stopping at a blank or ";" line. Numbers are read in two ways. atoi_plus is lenient like the C
 * conversions: it takes a sign and stray text after the digits, and keeps 16 bits.
 * read_strict_number refuses any other character and any value past a limit, and it is the base
 * for get_num_from_pos and read_length. Every read goes through at(), which gives '\0' past the
 * end, so the scanners stop there.
 */
#include "line_syntax.h"

namespace vortil {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A NUL, a line end or ";" ends what a line says, so a comment after ";" counts as nothing.
bool is_stop(char c) { return c == '\0' || c == '\r' || c == '\n' || c == ';'; }

// The white space that the C library's number conversions skip.
bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char at(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Reads sign and digits the way strtol ("%d") or scanf's "%x" do, from
// position i, keeping the low 16 bits of the magnitude (the 32-bit
// wrap-around of the C conversions has the same low 16 bits).
uint16_t read_number(const std::string& s, size_t i, unsigned base) {
    while (is_c_space(at(s, i))) ++i;
    bool negative = false;
    if (at(s, i) == '+' || at(s, i) == '-') {
        negative = at(s, i) == '-';
        ++i;
    }
    // "0x" is skipped only when a hex digit follows; otherwise its "0" is read as the number, as
    // scanf does.
    if (base == 16 && at(s, i) == '0' && (at(s, i + 1) == 'x' || at(s, i + 1) == 'X') &&
        hex_digit(at(s, i + 2)) >= 0)
        i += 2;
    uint32_t value = 0;
    for (;; ++i) {
        int digit = hex_digit(at(s, i));
        if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
        // The value may wrap past 32 bits, but its low 16 bits stay right, and only those are
        // kept.
        value = value * base + static_cast<uint32_t>(digit);
    }
    // The negation is taken modulo 2^32, so "-1" gives 0xFFFF.
    if (negative) value = 0u - value;
    return static_cast<uint16_t>(value & 0xFFFFu);
}

}  // namespace

size_t get_non_space_offset(const std::string& source_str, size_t start_index) {
    size_t i = start_index;
    while (is_blank(at(source_str, i))) ++i;
    // kNothing when only blanks come before a stop, so a blank or comment-only line yields no
    // offset.
    return is_stop(at(source_str, i)) ? kNothing : i;
}

uint8_t get_useful_strings(std::string& dest_str_1, std::string& dest_str_2,
                           const std::string& source_str) {
    size_t key_start = get_non_space_offset(source_str, 0);
    if (key_start == kNothing) return 0;
    size_t equals = source_str.find('=', key_start);
    if (equals == std::string::npos) return 0;

    size_t key_end = equals;
    while (key_end > key_start && is_blank(source_str[key_end - 1])) --key_end;
    dest_str_1.assign(source_str, key_start, key_end - key_start);
    lower_it(dest_str_1);

    size_t value_start = get_non_space_offset(source_str, equals + 1);
    if (value_start == kNothing) return 0;

    if (source_str[value_start] == '"') {
        // The closing quote is the last one on the line, so quotes inside the value are kept;
        // `"a"b"` gives a"b.
        size_t closing = source_str.rfind('"');
        if (closing < value_start + 2) return 0;  // "" or a lone quote
        dest_str_2.assign(source_str, value_start + 1, closing - value_start - 1);
        return 1;
    }
    size_t value_end = source_str.size();
    // Only one trailing '\n' is dropped: a '\r', trailing blanks or a ";" after the value's start
    // stay in the value.
    if (source_str[value_end - 1] == '\n') --value_end;
    dest_str_2.assign(source_str, value_start, value_end - value_start);
    return 1;
}

void lower_it(std::string& stringy) {
    for (char& c : stringy)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
}

int16_t atoi_plus(const std::string& string) {
    size_t body = 0;
    // "#", "$" or a lowercase "0x" makes the rest hex; "0X" is read as decimal 0. A prefix with
    // nothing after it gives 0.
    if (at(string, 0) == '#' || at(string, 0) == '$')
        body = 1;
    else if (at(string, 0) == '0' && at(string, 1) == 'x')
        body = 2;
    uint16_t bits = 0;
    if (body == 0)
        bits = read_number(string, 0, 10);
    else if (body < string.size())
        bits = read_number(string, body, 16);
    // The 16 bits are taken as signed, so "#FFFF" and "65535" both give -1.
    return static_cast<int16_t>(bits);
}

uint8_t get_num_from_pos(const std::string& stringy, size_t pos) {
    if (pos >= stringy.size()) return 0;
    uint32_t number = 0;
    if (!read_strict_number(stringy.substr(pos), 16, number)) return kNoBlock;
    // Turns a one-based number into a zero-based one: "3" gives 2, "0" stays 0, and "16" gives 15.
    // Text that is not a number up to 16 gives kNoBlock.
    return number == 0 ? 0 : static_cast<uint8_t>(number - 1);
}

namespace {

// The text between leading and trailing blanks.
std::string trimmed(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && is_blank(text[start])) ++start;
    while (end > start && is_blank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Reads the digits of text from start to its end in base; false when there
// are none, when another character comes, or when the number passes limit.
bool read_digits(const std::string& text, size_t start, unsigned base, uint32_t limit,
                 uint32_t& number) {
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool read_strict_number(const std::string& text, uint32_t limit, uint32_t& number) {
    const std::string t = trimmed(text);
    // The prefixes are those of atoi_plus, but no sign is taken and only blanks around the number
    // are trimmed.
    if (at(t, 0) == '#' || at(t, 0) == '$') return read_digits(t, 1, 16, limit, number);
    if (at(t, 0) == '0' && at(t, 1) == 'x') return read_digits(t, 2, 16, limit, number);
    return read_digits(t, 0, 10, limit, number);
}

LengthRead read_length(const std::string& text, uint16_t& frames) {
    constexpr uint32_t kMaxFrames = 0xFFFF;
    const std::string t = trimmed(text);
    size_t colon = t.find(':');
    if (colon == std::string::npos) {
        uint32_t number = 0;
        if (read_strict_number(t, kMaxFrames, number)) {
            frames = static_cast<uint16_t>(number);
            return LengthRead::kOk;
        }
        // A plain number that is too big is still a length, just a long one.
        uint32_t any = 0;
        // A second read with a limit that cannot overflow in base 16 sorts out big plain numbers:
        // up to 0xFFFFFFF they are too long, and past that they are not a length at all.
        return read_strict_number(t, 0xFFFFFFFFu / 16, any) ? LengthRead::kTooLong
                                                            : LengthRead::kNotALength;
    }
    // M:SS, M:SS.C or M:SS.CC
    size_t i = 0;
    uint32_t minutes = 0;
    while (i < colon && is_digit(t[i])) {
        minutes = minutes * 10 + static_cast<uint32_t>(t[i] - '0');
        // Minutes past 10000 are too long rather than malformed, and the check also keeps the
        // later sum within 32 bits.
        if (minutes > 10000) return LengthRead::kTooLong;
        ++i;
    }
    if (i == 0 || i != colon) return LengthRead::kNotALength;
    if (colon + 3 > t.size() || !is_digit(t[colon + 1]) || !is_digit(t[colon + 2]))
        return LengthRead::kNotALength;
    uint32_t seconds = static_cast<uint32_t>((t[colon + 1] - '0') * 10 + (t[colon + 2] - '0'));
    if (seconds > 59) return LengthRead::kNotALength;
    uint32_t hundredths = 0;
    size_t rest = colon + 3;
    if (rest < t.size()) {
        // The count of characters after the "." must be 1 or 2.
        size_t digits = t.size() - rest - 1;
        if (t[rest] != '.' || digits < 1 || digits > 2) return LengthRead::kNotALength;
        for (size_t k = rest + 1; k < t.size(); ++k) {
            if (!is_digit(t[k])) return LengthRead::kNotALength;
            hundredths = hundredths * 10 + static_cast<uint32_t>(t[k] - '0');
        }
        // One digit means tenths: "1:05.5" gives 50 hundredths.
        if (digits == 1) hundredths *= 10;
    }
    uint32_t total = (minutes * 60 + seconds) * 100 + hundredths;
    // The count is at 50 frames a second, so two hundredths make a frame: "1:05.5" gives 6550
    // hundredths and 3275 frames, and "0:00.01" gives 1 frame.
    uint32_t value = (total + 1) / 2;  // half a frame rounds up
    if (value > kMaxFrames) return LengthRead::kTooLong;
    frames = static_cast<uint16_t>(value);
    return LengthRead::kOk;
}

}  // namespace vortil
