// SPDX-License-Identifier: GPL-3.0-or-later
// Description line syntax: how one line of a description becomes a key and
// a value, and how the text of a number is read.
//
// Contract: stateless functions over text that the caller owns. They print
// nothing and cannot fail; a line that carries nothing shows in the result,
// a text that holds no number reads as 0 (and says so in read_number_text).
// Lines may be of any length, so positions are size_t and "nothing useful"
// is kNothing.
#ifndef VORTIL_LINE_SYNTAX_H
#define VORTIL_LINE_SYNTAX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vortil {

constexpr size_t kNothing = std::string::npos;

// Index of the first non-blank (space, tab) character at or after
// start_index, or kNothing when that character is a stop character (end of
// text, NUL, CR, LF or ";").
size_t get_non_space_offset(std::string_view source_str, size_t start_index);

enum class LineSplit : uint8_t {
    kNothing,        // blank, a remark, no "=", or nothing after the "="
    kKeyValue,       // a key and a value
    kUnclosedQuote,  // the value opens a quote that no later quote closes
};

// Splits a line into views of its key (trimmed, letter case as written) and
// its value (quoted or plain form; in the plain form only a final LF is
// removed). key is set whenever the line has an "=", value only for
// kKeyValue.
LineSplit split_line(std::string_view line, std::string_view& key, std::string_view& value);

// split_line with copies: the key lowercased. Returns 1 when a key and a
// value were produced, 0 when the line carries none.
uint8_t get_useful_strings(std::string& dest_str_1, std::string& dest_str_2,
                           std::string_view source_str);

// A to Z become a to z; every other byte stays.
void lower_it(std::string& stringy);
char lower_char(char c);

// Whether text equals word (lowercase) once lowercased.
bool equals_lowered(std::string_view text, std::string_view word);

// What a lenient number text holds, beyond the number itself: the reader
// warns about texts that read as something their writer hardly meant.
struct NumberText {
    uint16_t value = 0;       // the number's low 16 bits (negated after "-")
    bool found = false;       // digits were read
    bool negative = false;    // a "-" before a number other than 0
    uint32_t magnitude = 0;   // the number without its sign; 0xFFFFFFFF when larger
    bool capital_x = false;   // "0X" and hexadecimal digits, read as decimal 0
    bool trailing = false;    // text after the number other than blanks or a remark
    size_t end = 0;           // where the number's text ends
};

// Reads a number the way atoi_plus does: decimal, or hexadecimal after
// "#", "$" or a lowercase "0x". With fold, the text counts as lowercased
// first, so that "0X" is a prefix too.
NumberText read_number_text(std::string_view text, bool fold = false);

// The 16-bit number a text writes: read_number_text(string).value.
int16_t atoi_plus(std::string_view string);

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

enum class LengthRead : uint8_t { kOk, kNotALength, kTooLong };

// A length in frames of 1/50 s: a strict number of frames, or a time M:SS,
// M:SS.C or M:SS.CC (SS 00 to 59), turned into frames as hundredths / 2
// rounded half up. At most 65535 frames.
LengthRead read_length(std::string_view text, uint16_t& frames);

}  // namespace vortil

#endif
