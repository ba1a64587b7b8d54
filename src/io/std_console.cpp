// SPDX-License-Identifier: GPL-3.0-or-later
#include "std_console.h"

#include <cstdio>

namespace vortil {

namespace {

class StandardConsole : public Console {
public:
    explicit StandardConsole(OutTo to) : Console(to != OutTo::kPipe), to_stderr_(to == OutTo::kStderr) {}
    void out(const std::string& text) override {
        if (to_stderr_)
            err(text);
        else
            std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // What was said for standard output before comes first where both
    // streams meet (a terminal, 2>&1).
    void err(const std::string& text) override {
        std::fflush(stdout);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }

private:
    bool to_stderr_;
};

}  // namespace

Console& standard_console(OutTo to) {
    static StandardConsole pipe(OutTo::kPipe), terminal(OutTo::kTerminal), to_stderr(OutTo::kStderr);
    return to == OutTo::kTerminal ? terminal : to == OutTo::kStderr ? to_stderr : pipe;
}

}  // namespace vortil
