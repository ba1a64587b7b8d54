// SPDX-License-Identifier: GPL-3.0-or-later
// Debug listing: says the model to a console's out() so that the user can
// see what was made of a description: every song's blocks, name, start-song
// mark, register and entry values and code files, then the registry with
// its used marks (and a KEPT line for each file keepfile copies).
//
// Contract: reads the model, changes nothing, cannot fail (a failed write
// to standard output is found by the run driver when it flushes). Names
// are shown as the console's out_shown shows them: on a pipe or in a file
// the listing carries their bytes as they are.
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
