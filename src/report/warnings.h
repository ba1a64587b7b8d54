// SPDX-License-Identifier: GPL-3.0-or-later
// Warnings of a run and how texts from inputs are shown in messages.
//
// Contract: a Warnings sink prints each warning as it is found, one line on
// standard error ("path:line: warning: ..." for a line of a description,
// "vortil: path: warning: ..." for a file as a whole), and counts them;
// after kMaxWarnings of them one more line says that the rest are not
// shown, so that a binary file read by mistake cannot flood the terminal.
// One sink serves a whole run: it is made once, and every stage that warns
// about the same input is given it. It cannot fail (a lost standard error
// loses the lines).
//
// shown() turns bytes from an input into text a message can quote: control
// and non-ASCII bytes escaped as \xHH, cut after kShownBytes bytes.
// controls_escaped() keeps a name or text whole and as it is, but for the
// bytes a terminal takes as controls (see there): for file names and song
// names in messages, on standard output as on standard error.
#ifndef VORTIL_REPORT_WARNINGS_H
#define VORTIL_REPORT_WARNINGS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "format.h"
#include "messages.h"

namespace vortil {

constexpr int kMaxWarnings = 100;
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
        if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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

class Warnings {
public:
    explicit Warnings(const std::string& path) : path_(controls_escaped(path)) {}
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    // A warning about a line of the description.
    void at(unsigned long line, const std::string& text) { say(true, line, text); }
    // A warning about the file as a whole (an AY file unpacked or run).
    void about(const std::string& text) { say(false, 0, text); }
    int count() const { return count_; }
    const std::string& path() const { return path_; }  // as the lines show it

private:
    void say(bool at_line, unsigned long line, const std::string& text) {
        ++count_;
        if (count_ > kMaxWarnings + 1) return;
        const std::string shown_text =
            controls_escaped(count_ <= kMaxWarnings ? text : format(msg::kWarnTooMany, kMaxWarnings));
        if (at_line)
            std::fprintf(stderr, msg::kWarningAt, path_.c_str(), line, shown_text.c_str());
        else
            std::fprintf(stderr, msg::kUnpackWarning, path_.c_str(), shown_text.c_str());
    }

    std::string path_;
    int count_ = 0;
};

}  // namespace vortil

#endif
