// SPDX-License-Identifier: GPL-3.0-or-later
#include "std_console.h"

#include "std_streams.h"

namespace vortil {

void StandardConsole::route(OutTo to) {
    // Names are escaped on a terminal and when out() goes to standard error, but not on a pipe.
    escape_out(to != OutTo::kPipe);
    out_to_stderr_ = to == OutTo::kStderr;
}

void StandardConsole::out(const std::string& text) {
    if (out_to_stderr_)
        err(text);
    else
        write_standard_output(text);
}

void StandardConsole::err(const std::string& text) { write_standard_error(text); }

// Results go to standard output even when out() is routed to standard error.
void StandardConsole::result(const std::string& text) { write_standard_output(text); }

Outcome StandardConsole::flushed() { return flush_standard_output(); }

}  // namespace vortil
