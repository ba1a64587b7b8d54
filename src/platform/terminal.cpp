// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal.h"

#include <csignal>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace vortil {

namespace {

bool is_terminal(int fd) {
#ifdef _WIN32
    return _isatty(fd) != 0;
#else
    return isatty(fd) != 0;
#endif
}

// What the handlers read: set before they are installed, left alone
// while they are.
const char* g_clear = nullptr;
size_t g_clear_size = 0;
volatile std::sig_atomic_t g_caught = 0;

#ifdef _WIN32
bool is_interrupt(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// Handlers run last registered first: the guard's, registered as the
// program starts, runs after these.
BOOL WINAPI clear_line(DWORD event) {
    if (is_interrupt(event) && g_clear != nullptr) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), g_clear, static_cast<DWORD>(g_clear_size), &written, nullptr);
    }
    return FALSE;  // the next handler does what it did before
}

BOOL WINAPI note_interrupt(DWORD event) {
    if (!is_interrupt(event)) return FALSE;
    g_caught = 1;
    return TRUE;
}
#else
struct sigaction g_before_line;
struct sigaction g_before_catch;

extern "C" void clear_line_and_resignal(int sig) {
    const int saved_errno = errno;
    if (g_clear != nullptr) {
        const ssize_t written = ::write(2, g_clear, g_clear_size);
        (void)written;  // nothing to be done about a terminal that is gone
    }
    // What the signal did before happens as soon as this handler returns.
    ::sigaction(sig, &g_before_line, nullptr);
    ::raise(sig);
    errno = saved_errno;
}

extern "C" void note_interrupt(int) { g_caught = 1; }

// SIGINT to handler, what was there kept in before; an interrupt the caller
// ignores (nohup, a shell's trap '') stays ignored.
void take_interrupt(void (*handler)(int), int flags, struct sigaction& before) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &before);
    if (before.sa_handler == SIG_IGN && (before.sa_flags & SA_SIGINFO) == 0) ::sigaction(SIGINT, &before, nullptr);
}
#endif

}  // namespace

bool stderr_is_terminal() { return is_terminal(2); }
bool stdout_is_terminal() { return is_terminal(1); }

LineOnTerminal::LineOnTerminal(std::string clear) : clear_(std::move(clear)) {
    g_clear = clear_.data();
    g_clear_size = clear_.size();
#ifdef _WIN32
    SetConsoleCtrlHandler(clear_line, TRUE);
#else
    take_interrupt(clear_line_and_resignal, 0, g_before_line);
#endif
}

LineOnTerminal::~LineOnTerminal() {
#ifdef _WIN32
    SetConsoleCtrlHandler(clear_line, FALSE);
#else
    ::sigaction(SIGINT, &g_before_line, nullptr);
#endif
    g_clear = nullptr;
}

InterruptCatch::InterruptCatch() {
    g_caught = 0;
#ifdef _WIN32
    SetConsoleCtrlHandler(note_interrupt, TRUE);
#else
    take_interrupt(note_interrupt, SA_RESTART, g_before_catch);  // what the run was doing goes on until it looks
#endif
}

InterruptCatch::~InterruptCatch() {
#ifdef _WIN32
    SetConsoleCtrlHandler(note_interrupt, FALSE);
#else
    ::sigaction(SIGINT, &g_before_catch, nullptr);
#endif
}

bool InterruptCatch::caught() const { return g_caught != 0; }

void end_as_interrupted() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    ExitProcess(STATUS_CONTROL_C_EXIT);
#else
    std::signal(SIGINT, SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    ::raise(SIGINT);
    ::_exit(128 + SIGINT);  // only where the signal could not end it
#endif
}

}  // namespace vortil
