// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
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

}  // namespace

bool stderr_is_terminal() { return is_terminal(2); }
bool stdout_is_terminal() { return is_terminal(1); }

}  // namespace vortil
