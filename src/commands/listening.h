// SPDX-License-Identifier: GPL-3.0-or-later
// /measure and /check: the songs of AY files and descriptions run on the
// emulated Z80, each file's results printed in the order of the names as
// soon as it and every file before it are done, so the output is the same
// on every run. /check ends with kExitFindings for warnings only.
#ifndef VORTIL_LISTENING_H
#define VORTIL_LISTENING_H

#include "console.h"
#include "run_settings.h"

namespace vortil {

int run_measure(const RunSettings& settings, Console& console);
int run_check(const RunSettings& settings, Console& console);

}  // namespace vortil

#endif
