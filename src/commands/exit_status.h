// SPDX-License-Identifier: GPL-3.0-or-later
// Exit statuses of a run: the one place where outcomes become numbers.
#ifndef VORTIL_EXIT_STATUS_H
#define VORTIL_EXIT_STATUS_H

namespace vortil {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;     // after the usage text
constexpr int kExitFindings = 1;  // /check found warnings only
constexpr int kExitFailed = 2;

}  // namespace vortil

#endif
