// SPDX-License-Identifier: GPL-3.0-or-later
// /report OUT.html NAME...: one HTML page about many files, each song run
// once for its length, check and picture (or taken from earlier runs'
// JSON with /from). The page is written into its temporary as files
// finish, one file's part held at a time, and replaces OUT whole; OUT must
// end in .html or .htm so that an AY file named first is never overwritten.
#ifndef VORTIL_REPORT_H
#define VORTIL_REPORT_H

#include "console.h"
#include "run_settings.h"

namespace vortil {

int run_report(const RunSettings& settings, Console& console);

}  // namespace vortil

#endif
