// SPDX-License-Identifier: GPL-3.0-or-later
// Listening without a player: the songs of AY files and descriptions run on
// the emulated Z80 (src/emu) to tell their lengths (/measure), to give
// songlen=auto its value, to suggest a length when unpacking, and to tell
// what a song's code does that players will not follow (/check).
//
// Contract:
// - run_measure and run_check read every file named on the command line:
//   a name ending in ".ay" (any letter case) is an AY file, read whole;
//   any other name is a description, NAME.ini, built in memory through the
//   pipeline (its messages as a build gives them) and nothing written. The
//   songs of all files are run on as many threads as the host has cores,
//   and the results are printed in the order of the files and songs, so
//   the output is the same on every run. A progress line goes to standard
//   error only when it is a terminal. Results go to standard output; a
//   file that cannot be read or built gets its message on standard error
//   and the others are still run.
//   run_measure: per song one line (or with json one JSON document per
//   file); exit status 0 when every file was read, else 2.
//   run_check: per finding one line (check_findings.h: notes only with
//   verbose, or for a song without sound), then one summary line per file
//   (with the count of notes when there are any); exit status 0 when there
//   is no error or warning, 1 for warnings only, 2 for an error or a file
//   that cannot be read.
//   A build without the emulation prints that it is not available and
//   returns 2.
// - measure_auto_lengths runs every song of the model whose length is
//   songlen=auto on the AY file's bytes (assembled in memory from this
//   model) and sets its songlen to the suggested length; a song with
//   nothing to suggest keeps 0 and gets a warning at its newsong line,
//   through the run's sink.
//   measured gets, per song, what running it found.
// - measured_length_remark: for unpack, what running a song found and the
//   songlen line that gives it, or "" when nothing was found or the build
//   has no emulation.
#ifndef VORTIL_LISTENING_H
#define VORTIL_LISTENING_H

#include <string>
#include <vector>

#include "ay_reader.h"
#include "build.h"
#include "model.h"
#include "warnings.h"

namespace vortil {

// Whether this build has the Z80 emulation.
bool can_run_songs();

int run_measure(const RunSettings& settings);
int run_check(const RunSettings& settings);

void measure_auto_lengths(Model& model, const std::string& ay_bytes, Warnings& warnings,
                          std::vector<std::string>& measured);

std::string measured_length_remark(const std::string& bytes, const AyFile& ay, int song);

}  // namespace vortil

#endif
