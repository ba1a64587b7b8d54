// SPDX-License-Identifier: GPL-3.0-or-later
// /info: what an AY file holds, shown without writing anything.
//
// Contract: print_info reads the file at name (as given, any extension;
// where nothing is there and name does not end in .ay, NAME.ay) through io
// and prints its listing on standard output (its name there as standard
// output carries names: escaped on a terminal only), or with settings.json
// its JSON document; when it cannot be read or is no AY file, it prints
// why on standard error ("vortil: NAME: ...") and, with settings.json,
// the file's error record on standard output, and returns false.
#ifndef VORTIL_INFO_H
#define VORTIL_INFO_H

#include <string>

#include "run_settings.h"
#include "file_io.h"

namespace vortil {

bool print_info(const std::string& name, const RunSettings& settings, FileIo& io = system_io());

}  // namespace vortil

#endif
