// SPDX-License-Identifier: GPL-3.0-or-later
// Lengths found by running songs: songlen=auto in a build, unpack's
// remarks, and run_caps, the one place a command's CPU budget becomes the
// caps of its song runs. A build gives the same bytes on every machine, so
// it holds a song to a CPU budget only when one is given.
#ifndef VORTIL_AUTO_LENGTH_H
#define VORTIL_AUTO_LENGTH_H

#include <string>
#include <vector>

#include "ay_reader.h"
#if VORTIL_HAVE_EMU
#include "caps.h"
#endif
#include "model.h"
#include "warnings.h"

namespace vortil {

bool can_run_songs();

void measure_auto_lengths(Model& model, const DescriptionLines& lines, const std::string& ay_bytes, Warnings& warnings,
                          std::vector<std::string>& measured, unsigned jobs = 0, unsigned budget_seconds = 0);

std::string measured_length_remark(const std::string& bytes, const AyFile& ay, int song,
                                   unsigned budget_seconds = 0);

double measuring_budget(unsigned budget_seconds);

#if VORTIL_HAVE_EMU
emu::Caps run_caps(unsigned budget_seconds);
#endif

}  // namespace vortil

#endif
