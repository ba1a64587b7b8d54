// SPDX-License-Identifier: GPL-3.0-or-later
// Unpack: an AY file back into a description and the code files it names.
//
// Contract:
// run_unpack reads the_ay_path and writes the_ini_path and the code files
// (BASE is the_ay_path without ".ay"); with measure set, each song without
// a length gets the remark of what running it found (auto_length.h). Nothing is overwritten: when one of
// them exists, nothing is written. All or nothing: a failure part-way
// removes what the run wrote. Warnings and errors go to standard error
// with the file's name; with show_debug, the listing of the description
// as vortil reads it back goes to standard output. Returns the exit
// status: 0, or 2 after a failure. Every file goes through the safe file
// replacement (temp_file.h): each is written to a temporary beside it,
// synced, and put in place only where nothing exists yet. Every file
// operation goes through io, so tests can make any one of them fail.
#ifndef VORTIL_UNPACK_H
#define VORTIL_UNPACK_H

#include "run_settings.h"
#include "file_io.h"

namespace vortil {

// ends_the_run: nothing but the end of the process follows a complete
// unpack, so a signal then is held back and the run ends with its status.
// A batch passes false for every file but its last, so that a signal
// between two files still ends the batch.
int run_unpack(const RunSettings& settings, FileIo& io = system_io(), bool ends_the_run = true);

}  // namespace vortil

#endif
