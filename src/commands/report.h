// SPDX-License-Identifier: GPL-3.0-or-later
// /report OUT.html NAME...: one HTML page about AY files and descriptions,
// for a browser: their texts and songs, stored and measured lengths side
// by side, /check's findings and each song's picture.
//
// Contract: run_report takes the page's name from settings.names[0] (it
// must end in .html or .htm, any letter case, so that an AY file named
// first is never written over; it must not be one of the files after it)
// and the files from the rest. Before any song runs it makes the page's
// temporary beside it (temp_file.h), so that a page that cannot be written
// is said at once. It reads and runs the files as /measure does
// (song_input.h, song_runs.h: in order, on settings.jobs threads, progress
// on a terminal), each song run once, measured, checked and drawn
// (song_hearing.h), with the caps of the command line (run_caps: the
// budget it states is the one the run had), and writes each file's part
// into the temporary as soon as it and every file before it are done,
// holding one file's part at a time; the page replaces the file there
// whole, or leaves it as it was. A file that cannot be read gets its
// message (on standard error, a description's too) and a line in the
// page, in its place. Standard output then has one line: the page, its
// files and songs. Exit status 0 when every file was read and the page
// written, else 2. A build without the emulation says that /report is not
// available and returns 2.
#ifndef VORTIL_REPORT_H
#define VORTIL_REPORT_H

#include "run_settings.h"

namespace vortil {

int run_report(const RunSettings& settings);

}  // namespace vortil

#endif
