// SPDX-License-Identifier: GPL-3.0-or-later
// /fill: the lengths an archive lacks, measured and written into its AY
// files in place.
//
// Contract: run_fill reads every file named (as given, any extension)
// through io, one by one as its turn comes, and runs the songs whose stored
// length is 0 (with settings.all every song) on settings.jobs threads,
// each within the CPU budget /measure gives a song (song_runs.h: results in
// the order of the files, progress on a terminal). A song's new length is
// what /measure suggests for it; a song with nothing to suggest keeps what
// it has.
// - Per song, one line on standard output says what running it found and
//   what became of its length (set, changed, kept, or why nothing was set:
//   not run, its data record another song's, its length field part of
//   other bytes of the file).
// - Only the two bytes of each length field that takes a new value change;
//   the file is replaced whole (a temporary beside it, put in place,
//   temp_file.h) or left exactly as it was, also on a signal. A file in
//   which nothing changes is not written. Just before it is written the
//   file is read again: one that changed meanwhile is left as it is.
// - A file the AY reader would have to salvage (any warning of the reader)
//   is not run: its warnings and why on standard error, and it is left as
//   it is. A file that cannot be read, is no AY file or cannot be written
//   gets its message on standard error ("vortil: FILE: ...").
// Exit status: 0 when every file was read and, where a length changed,
// written; 2 otherwise (the other files are still done). A build without
// the emulation says so and returns 2.
#ifndef VORTIL_FILL_H
#define VORTIL_FILL_H

#include "run_settings.h"
#include "file_io.h"

namespace vortil {

int run_fill(const RunSettings& settings, FileIo& io = system_io());

}  // namespace vortil

#endif
