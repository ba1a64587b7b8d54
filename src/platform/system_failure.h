// SPDX-License-Identifier: GPL-3.0-or-later
// The host's reasons in words: the one place errno becomes a text. Call
// system_failure() right after the call that failed, before anything else
// can change errno.
#ifndef VORTIL_SYSTEM_FAILURE_H
#define VORTIL_SYSTEM_FAILURE_H

#include <string>

#include "outcome.h"

namespace vortil {

// The failure errno tells of now, its reason the system's words.
Outcome system_failure();
// The failure of an errno value the platform chose itself (EFBIG, ENOMEM).
Outcome system_failure(int error);
// The system's words for an errno value.
std::string system_reason(int error);

}  // namespace vortil

#endif
