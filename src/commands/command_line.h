// SPDX-License-Identifier: GPL-3.0-or-later
// Command line and run: the one file argument and the options, the two
// derived paths, the fixed order of the stages and the exit status.
//
// Contract: run() parses the command line into the run settings,
// then reads the description, sizes the code files, prints the listing when
// asked, and writes the AY file, each stage once. Exit status: 0 only when
// a complete AY file was written, or after the title line that a version
// option or the help that a help option asks for; 1 after the usage text;
// 2 for every other ending (each stage has printed its own message, run()
// the closing one). Unknown options are ignored with a warning on standard
// error.
#ifndef VORTIL_COMMAND_LINE_H
#define VORTIL_COMMAND_LINE_H

#include <string>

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
ParseResult parse_params(RunSettings& settings, int argc, const char* const* param);

void show_help();       // the usage text
void show_full_help();  // every option, the modes, where the manual is

int run(int argc, const char* const* argv);

}  // namespace vortil

#endif
