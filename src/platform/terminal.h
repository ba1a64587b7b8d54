// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal a run talks to: whether a standard stream is one (progress
// lines and escaped names only then), and what Ctrl-C does to a long run.
// Both interrupt classes take the interrupt for the whole process: make
// them on the thread that writes files, at most one of each at a time.
#ifndef VORTIL_TERMINAL_H
#define VORTIL_TERMINAL_H

#include <string>

namespace vortil {

bool stderr_is_terminal();
bool stdout_is_terminal();

// While it lives, an interrupt first writes its text to standard error (the
// blanks that clear a progress line) and then does what it did before.
class LineOnTerminal {
public:
    explicit LineOnTerminal(std::string clear);
    ~LineOnTerminal();
    LineOnTerminal(const LineOnTerminal&) = delete;
    LineOnTerminal& operator=(const LineOnTerminal&) = delete;

private:
    std::string clear_;
};

// While it lives, an interrupt ends nothing: caught() turns true and the
// caller finishes what it can; end_as_interrupted() then ends the process
// as an interrupt does (SIGINT's default action; on Windows
// STATUS_CONTROL_C_EXIT). Call it only when the guard has nothing to remove.
class InterruptCatch {
public:
    InterruptCatch();
    ~InterruptCatch();
    InterruptCatch(const InterruptCatch&) = delete;
    InterruptCatch& operator=(const InterruptCatch&) = delete;
    bool caught() const;
};

[[noreturn]] void end_as_interrupted();

}  // namespace vortil

#endif
