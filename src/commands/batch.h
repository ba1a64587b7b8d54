// SPDX-License-Identifier: GPL-3.0-or-later
// /unpack and /info over every file argument: each file on its own, in the
// order given, one that fails leaving nothing of its own, and with more
// than one file a summary line on standard error at the end.
#ifndef VORTIL_BATCH_H
#define VORTIL_BATCH_H

#include "console.h"
#include "run_settings.h"

namespace vortil {

int run_unpack_files(const RunSettings& settings, Console& console);
int run_info(const RunSettings& settings, Console& console);

}  // namespace vortil

#endif
