// SPDX-License-Identifier: GPL-3.0-or-later
// Every escaping of texts from inputs, side by side: shown (a value quoted
// in a message), controls_escaped (names in messages, as ls shows them),
// on_stdout, quoted (/info), json_string (bytes that are no UTF-8 as
// \udcXX, Python's surrogateescape) and xml_text; and the one ASCII
// lowercasing.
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

// The C0 controls (0x00 to 0x1F; TAB too unless tab_stays), DEL, and the
// C1 controls (0x80 to 0x9F) both as UTF-8 (0xC2 0x80 to 0xC2 0x9F) and as
// single bytes that begin no UTF-8 character are escaped as \xHH, as ls
// shows names on a terminal. Every other byte stays: printable ASCII,
// UTF-8 characters, and the bytes of other 8-bit texts, which no terminal
// takes as a control.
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

inline std::string controls_escaped(std::string_view text, bool tab_stays = false) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += format("\\x%02X\\x%02X", static_cast<unsigned>(byte), static_cast<unsigned>(next));
            ++i;
        } else if ((byte < 0x20 && !(tab_stays && byte == '\t')) || byte == 0x7F ||
                   (byte >= 0x80 && byte <= 0x9F && !continues_utf8(text, i))) {
            out += format("\\x%02X", static_cast<unsigned>(byte));
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::string on_stdout(std::string_view text, bool terminal) {
    return terminal ? controls_escaped(text, true) : std::string(text);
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

// How many bytes the UTF-8 character at i takes: 0 when the bytes there
// are no valid UTF-8 (a stray continuation byte, a cut or overlong
// sequence, a surrogate, a code point above U+10FFFF).
inline size_t utf8_char_at(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    size_t takes = 0;
    unsigned char low = 0x80, high = 0xBF;  // where the second byte must be
    if (lead >= 0xC2 && lead <= 0xDF) {
        takes = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        takes = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below
        if (lead == 0xED) high = 0x9F;  // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        takes = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (i + takes > text.size()) return 0;
    for (size_t k = 1; k < takes; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
    }
    return takes;
}

inline std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        const size_t takes = utf8_char_at(text, i);
        if (takes == 0) {
            out += format("\\udc%02x", static_cast<unsigned>(b));
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F) {
            out += format("\\u%04x", static_cast<unsigned>(b));
        } else {
            out.append(text.data() + i, takes);
        }
        i += takes;
    }
    return out + "\"";
}

// A character XML may hold at i: what utf8_char_at takes, but for the C1
// controls (U+0080 to U+009F) and U+FFFE, U+FFFF; 0 where there is none.
inline size_t xml_char_at(std::string_view text, size_t i) {
    const size_t takes = utf8_char_at(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    if (takes == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return 0;
    if (takes == 3 && lead == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        static_cast<unsigned char>(text[i + 2]) >= 0xBE)
        return 0;
    return takes;
}

inline std::string xml_text(std::string_view text, bool lines = false) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\'') out += "&#39;";
        else if ((b < 0x20 && !(lines && c == '\n')) || b == 0x7F) out += format("\\x%02X", static_cast<unsigned>(b));
        else if (b < 0x80) out += c;
        else if (const size_t takes = xml_char_at(text, i)) {
            out.append(text.substr(i, takes));
            i += takes - 1;
        } else if (b <= 0x9F) {
            out += format("\\x%02X", static_cast<unsigned>(b));  // a C1 control in Latin-1
        } else {
            out += static_cast<char>(0xC0 | b >> 6);  // Latin-1 as UTF-8
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace vortil

#endif
