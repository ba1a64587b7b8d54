// SPDX-License-Identifier: GPL-3.0-or-later
// Warnings of a run and how texts from inputs are shown in messages.
//
// Contract: a Warnings sink prints each warning as it is found, one line on
// standard error ("path:line: warning: ..."), and counts them; after
// kMaxWarnings of them one more line says that the rest are not shown, so
// that a binary file read by mistake cannot flood the terminal. One sink
// serves a whole run: every stage that warns about the same input is given
// the same sink. It cannot fail (a lost standard error loses the lines).
//
// shown() turns bytes from an input into text a message can quote: control
// and non-ASCII bytes escaped as \xHH, cut after kShownBytes bytes.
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

class Warnings {
public:
    explicit Warnings(std::string path) : path_(std::move(path)) {}

    void at(unsigned long line, const std::string& text) {
        ++count_;
        if (count_ <= kMaxWarnings)
            std::fprintf(stderr, msg::kWarningAt, path_.c_str(), line, text.c_str());
        else if (count_ == kMaxWarnings + 1)
            std::fprintf(stderr, msg::kWarningAt, path_.c_str(), line,
                         format(msg::kWarnTooMany, kMaxWarnings).c_str());
    }
    int count() const { return count_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int count_ = 0;
};

}  // namespace vortil

#endif
