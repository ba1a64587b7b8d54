// SPDX-License-Identifier: GPL-3.0-or-later
// The build as a mode: the description read and the AY file written, and
// the status its ending and /strict ask for.
#ifndef VORTIL_BUILD_COMMAND_H
#define VORTIL_BUILD_COMMAND_H

#include "console.h"
#include "run_settings.h"

namespace vortil {

int run_build(const RunSettings& settings, Console& console);

}  // namespace vortil

#endif
