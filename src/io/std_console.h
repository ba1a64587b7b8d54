// SPDX-License-Identifier: GPL-3.0-or-later
// The console of a run on the standard streams, made once by the command
// line: err() and, when standard output carries JSON only, out() to
// standard error; results and the other messages to standard output,
// names escaped only on a terminal.
#ifndef VORTIL_STD_CONSOLE_H
#define VORTIL_STD_CONSOLE_H

#include "console.h"

namespace vortil {

enum class OutTo : unsigned char { kPipe, kTerminal, kStderr };

class StandardConsole : public Console {
public:
    explicit StandardConsole(OutTo to = OutTo::kPipe) { route(to); }
    // Where out() goes, once the command line is read.
    void route(OutTo to);
    void out(const std::string& text) override;
    void err(const std::string& text) override;
    void result(const std::string& text) override;
    Outcome flushed() override;

private:
    bool out_to_stderr_ = false;
};

}  // namespace vortil

#endif
