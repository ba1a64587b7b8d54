// SPDX-License-Identifier: GPL-3.0-or-later
// The console of a run on the standard streams: err() to standard error,
// out() to standard output (names escaped only on a terminal), or to
// standard error when standard output carries JSON only.
#ifndef VORTIL_STD_CONSOLE_H
#define VORTIL_STD_CONSOLE_H

#include "console.h"

namespace vortil {

enum class OutTo : unsigned char { kPipe, kTerminal, kStderr };

Console& standard_console(OutTo to = OutTo::kPipe);

}  // namespace vortil

#endif
