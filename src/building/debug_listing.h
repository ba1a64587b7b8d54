// SPDX-License-Identifier: GPL-3.0-or-later
// The /debug listing: every song's blocks, name, start mark, registers,
// entry points and code files, then the registry with its used marks. Names
// go out as the console shows them: their bytes as they are into a pipe.
#ifndef VORTIL_DEBUG_LISTING_H
#define VORTIL_DEBUG_LISTING_H

#include <string>
#include <vector>

#include "console.h"
#include "model.h"

namespace vortil {

// measured: for each song whose length was measured (songlen=auto), what
// running it found, shown below its register line; empty for none.
void debug_output(const Model& model, Console& console, const std::vector<std::string>& measured = {});

}  // namespace vortil

#endif
