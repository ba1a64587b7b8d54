// SPDX-License-Identifier: GPL-3.0-or-later
// The standard streams, written here and nowhere else: the run's console
// (made in main) is their only user. Standard error is written after
// standard output is flushed, so where both streams meet (a terminal, 2>&1)
// they keep the order things were said in.
#ifndef VORTIL_STD_STREAMS_H
#define VORTIL_STD_STREAMS_H

#include <string_view>

#include "outcome.h"

namespace vortil {

void write_standard_output(std::string_view text);
void write_standard_error(std::string_view text);
// Whatever was written to standard output so far handed on now; a failure
// (a full disk, a closed pipe) with the system's reason.
Outcome flush_standard_output();

}  // namespace vortil

#endif
