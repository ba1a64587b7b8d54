// SPDX-License-Identifier: GPL-3.0-or-later
// /fill: the lengths an archive lacks, measured and written into its AY
// files in place: only the two bytes of each changed length field change,
// the file is replaced whole or left as it was, and a file the reader would
// have to salvage (but for blocks cut at its end, which players cut so too),
// or that changed while its songs ran, is left alone.
#ifndef VORTIL_FILL_H
#define VORTIL_FILL_H

#include "console.h"
#include "run_settings.h"
#include "file_io.h"

namespace vortil {

int run_fill(const RunSettings& settings, Console& console, FileIo& io = system_io());

}  // namespace vortil

#endif
