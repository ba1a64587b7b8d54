// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as JSON strings, for the machine-readable forms of /info and
// /measure. Bytes from 0x80 up are taken as Latin-1, so that any text,
// whatever its bytes, gives valid JSON. Cannot fail.
#ifndef VORTIL_REPORT_JSON_H
#define VORTIL_REPORT_JSON_H

#include <string>
#include <string_view>

#include "format.h"

namespace vortil {

inline std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            out += format("\\u%04x", static_cast<unsigned>(b));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace vortil

#endif
