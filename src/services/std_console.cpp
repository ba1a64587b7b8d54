// SPDX-License-Identifier: GPL-3.0-or-later
#include "std_console.h"

#include <cstdio>

namespace vortil {

namespace {

class StandardConsole : public Console {
public:
    void out(const std::string& text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
    // What was said for standard output before comes first where both
    // streams meet (a terminal, 2>&1).
    void err(const std::string& text) override {
        std::fflush(stdout);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
};

}  // namespace

Console& standard_console() {
    static StandardConsole console;
    return console;
}

}  // namespace vortil
