// Description line syntax: how one line of a description becomes a
// lowercase key and a value, and how the text of a number is read.
//
// Contract: stateless functions over strings that the caller owns. They
// print nothing and cannot fail; a line that carries nothing shows as a
// zero result, a text that holds no number reads as 0. Lines may be of any
// length, so positions are size_t and "nothing useful" is kNothing.
#ifndef VORTIL_LINE_SYNTAX_H
#define VORTIL_LINE_SYNTAX_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vortil {

constexpr size_t kNothing = std::string::npos;

// Index of the first non-blank (space, tab) character at or after
// start_index, or kNothing when that character is a stop character (end of
// text, CR, LF or ";").
size_t get_non_space_offset(const std::string& source_str, size_t start_index);

// Splits a line into its key (trimmed, lowercased) and its value (quoted or
// plain form). Returns 1 when both were produced, 0 when the line carries
// none. In the plain form only a line end is removed from the value.
uint8_t get_useful_strings(std::string& dest_str_1, std::string& dest_str_2,
                           const std::string& source_str);

// A to Z become a to z; every other byte stays.
void lower_it(std::string& stringy);

// The 16-bit number a text writes: decimal, or hexadecimal after "#", "$"
// or a lowercase "0x".
int16_t atoi_plus(const std::string& string);

constexpr uint8_t kNoBlock = 0xFF;

// The block slot 0 to 15 of an indexed key, read from position pos: no
// number or 0 gives slot 0, the block numbers 1 to 16 give 0 to 15 (decimal,
// or hexadecimal as a strict number). Any other text gives kNoBlock: the key
// is then no keyword at all, so a typo cannot move block 1.
uint8_t get_num_from_pos(const std::string& stringy, size_t pos);

// Strict values, for the keywords that came after the first ones: blanks
// around the value are ignored, and the number is the whole value, decimal
// or hexadecimal after "#", "$" or "0x". False when the text is not such a
// number or the number is above limit.
bool read_strict_number(const std::string& text, uint32_t limit, uint32_t& number);

enum class LengthRead : uint8_t { kOk, kNotALength, kTooLong };

// A length in frames of 1/50 s: a strict number of frames, or a time M:SS,
// M:SS.C or M:SS.CC (SS 00 to 59), turned into frames as hundredths / 2
// rounded half up. At most 65535 frames.
LengthRead read_length(const std::string& text, uint16_t& frames);

}  // namespace vortil

#endif
