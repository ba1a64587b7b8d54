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
// driver checks standard output at its end.
#ifndef VORTIL_REPORT_CONSOLE_H
#define VORTIL_REPORT_CONSOLE_H

#include <string>

namespace vortil {

class Console {
public:
    virtual ~Console() = default;
    virtual void out(const std::string& text) = 0;
    virtual void err(const std::string& text) = 0;
};

}  // namespace vortil

#endif
