// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_writer.h"

#include "format.h"
#include "line_syntax.h"

namespace vortil {

void DescriptionWriter::remark(std::string_view text) {
    out_ += kRemark;
    out_ += ' ';
    out_ += text;
    out_ += '\n';
}

void DescriptionWriter::blank() { out_ += '\n'; }

// An empty value writes no line at all, so a written description never has a key with nothing
// after it. A value that would be misread is wrapped in quotes.
void DescriptionWriter::line(std::string_view key, std::string_view value) {
    if (value.empty()) return;  // "key=" would carry nothing
    out_ += key;
    out_ += kEquals;
    out_ += written_value(value);
    out_ += '\n';
}

// %04X pads to four uppercase digits: 0x1F becomes "0x001F".
std::string hex_word(uint16_t value) { return format("0x%04X", static_cast<unsigned>(value)); }

std::string decimal(unsigned value) { return format("%u", value); }

}  // namespace vortil
