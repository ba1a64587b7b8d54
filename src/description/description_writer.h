// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a description the tool makes itself (unpack), each line
// written by the line syntax so that the reader gives back every value as
// it was given.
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
