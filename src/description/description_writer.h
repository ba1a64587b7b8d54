// SPDX-License-Identifier: GPL-3.0-or-later
// Description writer: the text of a description, line by line, for
// descriptions the tool makes itself (unpack). Each line is written by the
// line syntax (line_syntax.h), so that the reader gives back every value
// as it was given.
//
// Contract: builds the text in memory; it reads nothing, prints nothing and
// cannot fail. Lines end in LF. A value given to line() must be one a
// description can carry (carryable: no line break, no 0x1A or NUL byte);
// an empty value writes no line at all. Numbers and lengths are written by
// hex_word, decimal and length_as_time (line_syntax.h), which read back as
// the same number under every keyword that takes them.
#ifndef VORTIL_DESCRIPTION_WRITER_H
#define VORTIL_DESCRIPTION_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vortil {

class DescriptionWriter {
public:
    // A remark line: "; " and the text.
    void remark(std::string_view text);
    // An empty line.
    void blank();
    // key=value, the value quoted where the line would lose or misread it.
    void line(std::string_view key, std::string_view value);

    const std::string& text() const { return out_; }

private:
    std::string out_;
};

// A 16-bit word as four hexadecimal digits: 0x8000.
std::string hex_word(uint16_t value);

// A number in decimal: 255.
std::string decimal(unsigned value);

}  // namespace vortil

#endif
