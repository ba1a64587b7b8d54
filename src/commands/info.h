// SPDX-License-Identifier: GPL-3.0-or-later
// /info: what an AY file holds, shown without writing anything.
//
// Contract: print_info reads the file at name (as given, any extension) through io
// and prints its listing on standard output; when it cannot be read or is
// no AY file, it prints why on standard error ("vortil: NAME: ...") and
// returns false.
#ifndef VORTIL_INFO_H
#define VORTIL_INFO_H

#include <string>

#include "file_io.h"

namespace vortil {

bool print_info(const std::string& name, bool json, FileIo& io = system_io());

}  // namespace vortil

#endif
