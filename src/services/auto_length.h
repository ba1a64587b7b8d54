// SPDX-License-Identifier: GPL-3.0-or-later
// Lengths found by running songs, for the build and for unpack.
//
// Contract:
// - measure_auto_lengths runs every song of the model whose length is
//   songlen=auto on the AY file's bytes (assembled in memory from this
//   model) and sets its songlen to the suggested length; a song with
//   nothing to suggest keeps 0 and gets a warning at its newsong line (of
//   the lines the reader kept beside the model),
//   through the run's sink. measured gets, per song, what running it
//   found. The songs run on jobs threads (0: one per core). A build gives
//   the same bytes for the same inputs on every machine, so a song is held
//   to a CPU budget only when one is given (budget_seconds not 0); the
//   frame cap bounds it otherwise.
// - measured_length_remark: for unpack, what running a song found and the
//   songlen line that gives it, or "" when nothing was found or the build
//   has no emulation; within budget_seconds of CPU time (0: the default).
// - run_caps: the caps of every song a command runs, made once from its
//   command line: the default caps, the CPU budget the user gave
//   (budget_seconds; 0: none given, the default budget).
// - measuring_budget: the budget /measure and unpack hold a song to, for a
//   budget the user gave (0: none given): run_caps's.
#ifndef VORTIL_AUTO_LENGTH_H
#define VORTIL_AUTO_LENGTH_H

#include <string>
#include <vector>

#include "ay_reader.h"
#include "caps.h"
#include "model.h"
#include "warnings.h"

namespace vortil {

void measure_auto_lengths(Model& model, const DescriptionLines& lines, const std::string& ay_bytes, Warnings& warnings,
                          std::vector<std::string>& measured, unsigned jobs = 0, unsigned budget_seconds = 0);

std::string measured_length_remark(const std::string& bytes, const AyFile& ay, int song,
                                   unsigned budget_seconds = 0);

double measuring_budget(unsigned budget_seconds);

emu::Caps run_caps(unsigned budget_seconds);

}  // namespace vortil

#endif
