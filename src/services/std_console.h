// SPDX-License-Identifier: GPL-3.0-or-later
// The console of a run: what the lower layers say, printed on the standard
// streams as it comes.
//
// Contract: standard_console(to) writes err() texts to standard error and
// out() texts to where `to` says, byte for byte, each at once: to standard
// output, a pipe or a file (names in them as they are) or a terminal
// (names escaped); or to standard error, when standard output carries
// JSON only. It holds no state and cannot fail.
#ifndef VORTIL_STD_CONSOLE_H
#define VORTIL_STD_CONSOLE_H

#include "console.h"

namespace vortil {

enum class OutTo : unsigned char { kPipe, kTerminal, kStderr };

Console& standard_console(OutTo to = OutTo::kPipe);

}  // namespace vortil

#endif
