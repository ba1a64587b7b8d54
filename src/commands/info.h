// SPDX-License-Identifier: GPL-3.0-or-later
// /info: what an AY file holds, listed (or as JSON) without writing
// anything. A name with nothing at it that lacks ".ay" is tried as NAME.ay.
#ifndef VORTIL_INFO_H
#define VORTIL_INFO_H

#include <string>

#include "console.h"
#include "run_settings.h"
#include "file_io.h"

namespace vortil {

bool print_info(const std::string& name, const RunSettings& settings, Console& console, FileIo& io = system_io());

}  // namespace vortil

#endif
