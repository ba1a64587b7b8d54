// SPDX-License-Identifier: GPL-3.0-or-later
// How texts from inputs are shown: every escaping and the one ASCII
// lowercasing of the tool, side by side, so that each place that prints a
// name or a text from a file uses one of these.
//
// Contract: pure functions over bytes; they print nothing and cannot fail.
// - ascii_lower: A to Z lowercased, every other byte as it is.
// - shown: bytes from an input as a message quotes them: control and
//   non-ASCII bytes as \xHH, cut after kShownBytes bytes with "...".
// - controls_escaped: a name or text kept whole and as it is, but for the
//   bytes a terminal takes as controls (see there): for file names and
//   song names in messages, on standard output as on standard error.
// - quoted: a text in double quotes, as one line: '"' and '\' after a
//   '\', every byte outside ' ' to '~' as \xHH; after most bytes, "..."
//   and no more (/info and unpack's remarks).
// - json_string: a JSON string; bytes from 0x80 up are taken as Latin-1,
//   so that any text, whatever its bytes, gives valid JSON.
// - one_line: a song name on one line of output: control characters
//   become "?".
#ifndef VORTIL_REPORT_ESCAPING_H
#define VORTIL_REPORT_ESCAPING_H

#include <cstddef>
#include <string>
#include <string_view>

#include "format.h"

namespace vortil {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr size_t kShownBytes = 60;  // of a key or value quoted in a message

// A text as a message quotes it; lowercased (A to Z only) when asked.
inline std::string shown(std::string_view text, bool lower = false) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == kShownBytes) {
            out += "...";
            break;
        }
        char c = text[i];
        if (lower) c = ascii_lower(c);
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            out += format("\\x%02X", static_cast<unsigned>(byte));
        } else {
            out += c;
        }
    }
    return out;
}

// The C0 controls (0x00 to 0x1F), DEL, and the C1 controls (0x80 to 0x9F)
// both as UTF-8 (0xC2 0x80 to 0xC2 0x9F) and as single bytes that begin no
// UTF-8 character are escaped as \xHH. Every other byte stays: printable
// ASCII, UTF-8 characters, and the bytes of other 8-bit texts, which no
// terminal takes as a control.
// Whether the continuation byte at i belongs to a UTF-8 character that
// begins before it (its lead byte and every byte between are right).
inline bool continues_utf8(std::string_view text, size_t i) {
    size_t back = 1;
    while (back <= 3 && back <= i) {
        const auto byte = static_cast<unsigned char>(text[i - back]);
        if ((byte & 0xC0u) == 0x80u) {
            ++back;
            continue;
        }
        // A lead byte: how many continuation bytes it takes.
        const size_t takes = (byte & 0xE0u) == 0xC0u ? 1 : (byte & 0xF0u) == 0xE0u ? 2 : (byte & 0xF8u) == 0xF0u ? 3 : 0;
        return takes >= back;
    }
    return false;
}

inline std::string controls_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += format("\\x%02X\\x%02X", static_cast<unsigned>(byte), static_cast<unsigned>(next));
            ++i;
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F && !continues_utf8(text, i))) {
            out += format("\\x%02X", static_cast<unsigned>(byte));
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::string quoted(std::string_view text, size_t most = std::string_view::npos) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == most) {
            out += "...";
            break;
        }
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            out += format("\\x%02X", static_cast<unsigned>(b));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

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

inline std::string one_line(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

}  // namespace vortil

#endif
