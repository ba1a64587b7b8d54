// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a standard stream is a terminal: progress lines go to standard
// error only then; names on standard output are shown escaped only then.
//
// Contract: each asks the host, prints nothing, cannot fail (false when
// it cannot tell). The run asks once and hands the answer down.
#ifndef VORTIL_TERMINAL_H
#define VORTIL_TERMINAL_H

namespace vortil {

bool stderr_is_terminal();
bool stdout_is_terminal();

}  // namespace vortil

#endif
