// SPDX-License-Identifier: GPL-3.0-or-later
// The console of a run: what the lower layers say, printed on the standard
// streams as it comes.
//
// Contract: standard_console() writes out() texts to standard output and
// err() texts to standard error, byte for byte, each at once. It holds no
// state and cannot fail.
#ifndef VORTIL_STD_CONSOLE_H
#define VORTIL_STD_CONSOLE_H

#include "console.h"

namespace vortil {

Console& standard_console();

}  // namespace vortil

#endif
