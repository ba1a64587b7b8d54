// SPDX-License-Identifier: GPL-3.0-or-later
// The run's warning sink: each warning said at once, one line, and counted;
// after kMaxWarnings one line says the rest are not shown, so a binary file
// read by mistake cannot flood the terminal. One sink serves a whole run.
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
