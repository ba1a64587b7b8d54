// SPDX-License-Identifier: GPL-3.0-or-later
// /measure and /check: the songs of AY files and descriptions run on the
// emulated Z80, to tell their lengths and what their code does that
// players will not follow.
//
// Contract: both read the files named on the command line one by one, as
// their turn comes (song_input.h says how a name is read), run their songs
// on settings.jobs threads (0: one per core) and print each file's results
// in the order of the files and songs as soon as it and every file before
// it are done (song_runs.h), so the output is the same on every run and
// what was printed stays when the run is cut short. Results go to standard
// output, file and song names in them as settings.stdout_terminal asks
// (on_stdout); a file that cannot be read or built gets its message and
// the others are still run.
// With settings.json standard output is JSON only: one document per file
// on one line, "format":1 first, a file that failed as its error record
// in its place (its messages on standard error, where a build's messages
// for standard output go too).
// - run_measure: per song one line (or the file's document); exit status
//   0 when every file was read, else 2.
// - run_check: per finding one line (check_findings.h: notes only with
//   settings.verbose, or for a song without sound), then one summary line
//   per file (with the count of notes when there are any); or the file's
//   document with every finding; exit status 0 when there is no error or
//   warning, kExitFindings for warnings only, 2 for an error or a file
//   that cannot be read.
// A build without the emulation prints that it is not available and
// returns 2.
#ifndef VORTIL_LISTENING_H
#define VORTIL_LISTENING_H

#include "run_settings.h"

namespace vortil {

int run_measure(const RunSettings& settings);
int run_check(const RunSettings& settings);

}  // namespace vortil

#endif
