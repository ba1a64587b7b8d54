// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal a run talks to: whether a standard stream is one (progress
// lines go to standard error only then; names on standard output are
// shown escaped only then), and what Ctrl-C does to a long run.
//
// Contract:
// - stderr_is_terminal, stdout_is_terminal ask the host, print nothing,
//   cannot fail (false when it cannot tell). The run asks once and hands
//   the answer down.
// - While a LineOnTerminal lives, an interrupt (SIGINT; on Windows Ctrl-C
//   and Ctrl-Break) first writes its text to standard error (the blanks
//   that clear a progress line, so that the shell's prompt starts on a
//   clean line) and then does what it did before: normally it ends the
//   process, a temporary's guard (temp_file.h) removing its file first.
// - While an InterruptCatch lives, an interrupt ends nothing: caught()
//   turns true and the caller finishes what it can; end_as_interrupted()
//   then ends the process as an interrupt does (on POSIX by SIGINT, with
//   its default action; on Windows with STATUS_CONTROL_C_EXIT), so that a
//   shell sees the run was interrupted. Call it only when nothing is left
//   that the guard of temp_file.h would have to remove.
// - Both take the interrupt for the whole process; make them on the thread
//   that writes files (worker threads hold the signal back, temp_file.h),
//   at most one of each at a time, and end them in the reverse order.
#ifndef VORTIL_TERMINAL_H
#define VORTIL_TERMINAL_H

#include <string>

namespace vortil {

bool stderr_is_terminal();
bool stdout_is_terminal();

class LineOnTerminal {
public:
    explicit LineOnTerminal(std::string clear);
    ~LineOnTerminal();
    LineOnTerminal(const LineOnTerminal&) = delete;
    LineOnTerminal& operator=(const LineOnTerminal&) = delete;

private:
    std::string clear_;
};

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
