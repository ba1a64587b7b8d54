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
#include "caps.h"
#include "model.h"
#include "warnings.h"

namespace vortil {

void measure_auto_lengths(Model& model, const DescriptionLines& lines, const std::string& ay_bytes, Warnings& warnings,
                          std::vector<std::string>& measured, unsigned jobs = 0, unsigned budget_seconds = 0);

std::string measured_length_remark(const std::string& bytes, const AyFile& ay, int song,
                                   unsigned budget_seconds = 0);

// The caps of every song a command runs, made once from its command line.
// budget_seconds is /budget=S, 0 when none was given: then the default
// budget, or no limit at all where the result must not depend on the
// machine (a build's songlen=auto).
enum class Unbudgeted : uint8_t { kDefaultBudget, kNoLimit };
emu::Caps run_caps(unsigned budget_seconds, Unbudgeted unbudgeted = Unbudgeted::kDefaultBudget);

}  // namespace vortil

#endif
