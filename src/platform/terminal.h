// SPDX-License-Identifier: GPL-3.0-or-later
// Whether standard error is a terminal: progress lines go there only then.
//
// Contract: asks the host, prints nothing, cannot fail (false when it
// cannot tell).
#ifndef VORTIL_TERMINAL_H
#define VORTIL_TERMINAL_H

namespace vortil {

bool stderr_is_terminal();

}  // namespace vortil

#endif
