// SPDX-License-Identifier: GPL-3.0-or-later
#include "std_streams.h"

#include <cstdio>

#include "system_failure.h"

namespace vortil {

void write_standard_output(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void write_standard_error(std::string_view text) {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);  // unbuffered on every host we know; a line must not wait for the process's end
}

Outcome flush_standard_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return {};
    return system_failure();
}

}  // namespace vortil
