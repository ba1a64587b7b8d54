// SPDX-License-Identifier: GPL-3.0-or-later
// Warnings of a run and how texts from inputs are shown in messages.
//
// Contract: a Warnings sink says each warning as it is found to its
// console, one line for standard error ("path:line: warning: ..." for a line of a description,
// "vortil: path: warning: ..." for a file as a whole), and counts them;
// after kMaxWarnings of them one more line says that the rest are not
// shown, so that a binary file read by mistake cannot flood the terminal.
// One sink serves a whole run: it is made once, and every stage that warns
// about the same input is given it. It cannot fail (a lost standard error
// loses the lines).
// Texts from inputs in its lines are escaped (escaping.h).
#ifndef VORTIL_REPORT_WARNINGS_H
#define VORTIL_REPORT_WARNINGS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "console.h"
#include "escaping.h"
#include "format.h"
#include "messages.h"

namespace vortil {

constexpr int kMaxWarnings = 100;
class Warnings {
public:
    Warnings(const std::string& path, Console& console) : path_(controls_escaped(path)), console_(console) {}
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    // A warning about a line of the description.
    void at(unsigned long line, const std::string& text) { say(true, line, text); }
    // A warning about the file as a whole (an AY file unpacked or run).
    void about(const std::string& text) { say(false, 0, text); }
    int count() const { return count_; }
    const std::string& path() const { return path_; }  // as the lines show it
    Console& console() const { return console_; }       // where the run's other messages go

private:
    void say(bool at_line, unsigned long line, const std::string& text) {
        ++count_;
        if (count_ > kMaxWarnings + 1) return;
        const std::string shown_text =
            controls_escaped(count_ <= kMaxWarnings ? text : format(msg::kWarnTooMany, kMaxWarnings));
        if (at_line)
            console_.err(format(msg::kWarningAt, path_.c_str(), line, shown_text.c_str()));
        else
            console_.err(format(msg::kUnpackWarning, path_.c_str(), shown_text.c_str()));
    }

    std::string path_;
    Console& console_;
    int count_ = 0;
};

}  // namespace vortil

#endif
