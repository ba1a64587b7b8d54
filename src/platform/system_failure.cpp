// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_failure.h"

#include <cerrno>
#include <cstring>

namespace vortil {

Outcome system_failure() { return system_failure(errno); }

// The errno value is kept in the failure beside its text, so callers can still test the number.
Outcome system_failure(int error) { return Outcome::failure(Fault::kSystem, system_reason(error), error); }

// strerror's text is copied into a std::string at once, since a later strerror call may overwrite
// it.
std::string system_reason(int error) { return std::strerror(error); }

}  // namespace vortil
