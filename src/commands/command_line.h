// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the arguments read by the option rows (options.h), the
// file arguments and the two paths they give, and run(), which dispatches
// to the mode's command. Surprising: on POSIX an argument beginning with "/" may be a
// path from the root, and a typo of a mode stops the run (it would run
// another mode).
#ifndef VORTIL_COMMAND_LINE_H
#define VORTIL_COMMAND_LINE_H

#include <string>

#include "console.h"
#include "exit_status.h"
#include "run_settings.h"
#include "paths.h"

namespace vortil {

enum class ParseResult {
    kRun,
    kShowUsage,
    kShowHelp,
    kShowVersion,
    kRefused,  // a typo of a mode option, or an option's value out of range: nothing runs
};

// Sets the_ini_path, the_ay_path, show_debug and unpack from the arguments. Returns
// kShowUsage for no arguments or the option ?, kShowHelp for a help option
// (h, help, -help), kShowVersion for a version option (version, -version);
// nothing after them is read. An argument that begins with "-" or "/" is an
// option, but on POSIX hosts one that begins with "/", is no option and
// names a file (NAME.ini or NAME.ay with its extension cut, or as given) is
// the file argument. Each unknown option gets a warning on standard error,
// with the option it is near when there is one; one near a mode option
// (unpack, measure, check, json, info, fill) stops the reading with kRefused, as
// does a "/NAME=N" option whose N is out of its range.
ParseResult parse_params(RunSettings& settings, int argc, const char* const* param, Console& console);

void show_help(Console& console);       // the usage text
void show_full_help(Console& console);  // every option, the modes, where the manual is

int run(int argc, const char* const* argv);

}  // namespace vortil

#endif
