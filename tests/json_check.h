// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' JSON checker, independent of the tool's own reader: Debian's
// nlohmann-json, strict about the syntax. Strings decode as Python does
// with "surrogateescape": \udc80 to \udcff give back the bytes 0x80 to 0xff.
#ifndef VORTIL_TESTS_JSON_CHECK_H
#define VORTIL_TESTS_JSON_CHECK_H

#include <nlohmann/json.hpp>
#include <string>

namespace json_check {

// nlohmann refuses a lone low surrogate: each \udcXX becomes the private
// code point U+F7XX before parsing, and its UTF-8 (EF 9E/9F xx) the byte
// again after.
inline std::string surrogates_hidden(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 4, "\\udc") == 0 && i + 6 <= text.size() &&
            std::string("89abcdef").find(text[i + 4]) != std::string::npos) {
            bool escaped = false;  // after an escaped backslash, "udc" is text
            for (size_t j = i; j > 0 && text[j - 1] == '\\'; --j) escaped = !escaped;
            if (!escaped) {
                out += "\\uf7";  // "dc" becomes "f7"; the two hex digits follow
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

inline std::string bytes_back(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
        if (b(i) == 0xEF && i + 2 < utf8.size() && (b(i + 1) == 0x9E || b(i + 1) == 0x9F)) {
            // U+F780 to U+F7FF: 0xEF 0x9E 0x80..0xBF and 0xEF 0x9F 0x80..0xBF
            out += static_cast<char>(((b(i + 1) & 0x01) << 6 | (b(i + 2) & 0x3F)) | 0x80);
            i += 2;
            continue;
        }
        out += utf8[i];
    }
    return out;
}

// Whether line is one JSON value, and nothing else.
inline bool is_json(const std::string& line) { return nlohmann::json::accept(surrogates_hidden(line)); }

// The bytes of the string value of the top-level key in a JSON object;
// false when there is none.
inline bool string_of(const std::string& text, const std::string& key, std::string& bytes) {
    const nlohmann::json doc = nlohmann::json::parse(surrogates_hidden(text), nullptr, false);
    if (!doc.is_object() || !doc.contains(key) || !doc[key].is_string()) return false;
    bytes = bytes_back(doc[key].get<std::string>());
    return true;
}

}  // namespace json_check

#endif
