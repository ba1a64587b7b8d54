// SPDX-License-Identifier: GPL-3.0-or-later
// The built vortil run on a pseudo-terminal, as a user at a terminal runs
// it: what it shows is read as it comes, and keys are typed into it (a
// Ctrl-C as the terminal sends it). POSIX only.
#ifndef VORTIL_TESTS_TERMINAL_RUN_H
#define VORTIL_TESTS_TERMINAL_RUN_H

#ifndef _WIN32

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

class TerminalRun {
public:
    // vortil with args in dir, SIGINT at its default whatever the test
    // runner was given; started() says whether it is running.
    TerminalRun(const std::string& dir, const std::vector<std::string>& args) {
        const std::string vortil = support::vortil_binary();
        std::vector<const char*> argv = {"vortil"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            signal(SIGINT, SIG_DFL);
            if (chdir(dir.c_str()) != 0) _exit(127);
            execv(vortil.c_str(), const_cast<char* const*>(argv.data()));
            _exit(127);
        }
    }
    ~TerminalRun() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return pid_ > 0; }
    // What it has shown so far.
    const std::string& seen() const { return seen_; }
    // Whether more came within wait_ms.
    bool read_some(int wait_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen_.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // Reads until text has been shown, for at most a minute.
    bool read_until(const std::string& text) {
        for (int i = 0; i < 600 && seen_.find(text) == std::string::npos; ++i) read_some(100);
        return seen_.find(text) != std::string::npos;
    }
    bool type(const char* keys) { return write(master_, keys, std::strlen(keys)) == static_cast<ssize_t>(std::strlen(keys)); }
    // Reads all it still shows, then its wait status (-1: not started).
    int finish() {
        if (pid_ <= 0) return -1;
        while (read_some(5000)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool waited_ = false;
    std::string seen_;
};

#endif
#endif
