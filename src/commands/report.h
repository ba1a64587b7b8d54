// SPDX-License-Identifier: GPL-3.0-or-later
// /report OUT.html NAME...: one HTML page about AY files and descriptions,
// for a browser: their texts and songs, stored and measured lengths side
// by side, /check's findings and each song's picture.
//
// Contract: run_report takes the page's name from settings.names[0] (it
// must end in .html or .htm, any letter case, so that an AY file named
// first is never written over) and the files from the rest. It reads and
// runs them as /measure does (song_input.h, song_runs.h: in order, on
// settings.jobs threads, progress on a terminal), each song measured,
// checked and run again for its picture, and writes the page whole or not
// at all (temp_file.h), replacing the file there. A file that cannot be
// read gets its message and a line in the page. Standard output then has
// one line: the page, its files and songs. Exit status 0 when every file
// was read and the page written, else 2. A build without the emulation
// says that /report is not available and returns 2.
#ifndef VORTIL_REPORT_H
#define VORTIL_REPORT_H

#include "run_settings.h"

namespace vortil {

int run_report(const RunSettings& settings);

}  // namespace vortil

#endif
