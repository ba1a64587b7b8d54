// SPDX-License-Identifier: GPL-3.0-or-later
// Several files in one run: /unpack and /info over every file argument.
//
// Contract: each file is done on its own, in the order given; one that
// fails has its message on standard error (and, for /unpack, leaves
// nothing of its own) and the others go on. With more than one file a
// summary line ends the run on standard error ("3 files: 2 unpacked, 1
// failed"). Exit status: 0 when every file was done, 2 when one failed.
// - run_unpack_files: one file is run_unpack exactly; with several, each
//   argument gives its own NAME.ay and NAME.ini, as the command line
//   derives them.
// - run_info: every argument is an AY file, opened as given (print_info);
//   /json gives one JSON document per file.
#ifndef VORTIL_BATCH_H
#define VORTIL_BATCH_H

#include "run_settings.h"

namespace vortil {

int run_unpack_files(const RunSettings& settings);
int run_info(const RunSettings& settings);

}  // namespace vortil

#endif
