// SPDX-License-Identifier: GPL-3.0-or-later
// Where what a stage has to say goes. The layers below the commands print
// nothing themselves: they say their messages, in the order the run meets
// them, to the Console they are given, and the services above own the
// standard streams and print them (standard_console in std_console.h).
//
// Contract: out() takes a text for standard output (the messages build
// scripts match, the listing), err() one for standard error (faults,
// warnings, notes, the system's reasons); each is a whole message, printed
// as it is. Neither can fail: a lost stream loses the text, and the run
// driver checks standard output at its end. out_shown(name) is a name or
// text from an input as an out() text must carry it: byte for byte where
// out() texts reach a pipe or a file, escaped (controls_escaped) where
// they reach a terminal or standard error; the console knows which.
#ifndef VORTIL_REPORT_CONSOLE_H
#define VORTIL_REPORT_CONSOLE_H

#include <string>
#include <string_view>

#include "escaping.h"

namespace vortil {

class Console {
public:
    explicit Console(bool out_escaped = false) : out_escaped_(out_escaped) {}
    virtual ~Console() = default;
    virtual void out(const std::string& text) = 0;
    virtual void err(const std::string& text) = 0;
    std::string out_shown(std::string_view text) const { return on_stdout(text, out_escaped_); }

private:
    bool out_escaped_;
};

}  // namespace vortil

#endif
