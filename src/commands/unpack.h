// SPDX-License-Identifier: GPL-3.0-or-later
// /unpack: an AY file back into a description and the code files it names,
// all or nothing: nothing is written when any of them exists, and a failure
// or a signal part-way removes what the run wrote.
#ifndef VORTIL_UNPACK_H
#define VORTIL_UNPACK_H

#include "console.h"
#include "run_settings.h"
#include "file_io.h"

namespace vortil {

// ends_the_run: nothing but the end of the process follows a complete
// unpack, so a signal then is held back and the run ends with its status.
// A batch passes false for every file but its last, so that a signal
// between two files still ends the batch.
int run_unpack(const RunSettings& settings, Console& console, FileIo& io = system_io(), bool ends_the_run = true);

}  // namespace vortil

#endif
