// SPDX-License-Identifier: GPL-3.0-or-later
// Command line and run: the one file argument and the options, the two
// derived paths, the fixed order of the stages and the exit status.
//
// Contract: run() parses the command line into the run settings,
// then reads the description, sizes the code files, prints the listing when
// asked, and writes the AY file, each stage once. Exit status: 0 only when
// a complete AY file was written, or after the title line that a version
// option asks for; 1 after the usage text; 2 for every other ending (each
// stage has printed its own message, run() the closing one).
#ifndef VORTIL_COMMAND_LINE_H
#define VORTIL_COMMAND_LINE_H

#include <string>

#include "exit_status.h"
#include "build.h"

namespace vortil {

enum class ParseResult { kRun, kShowUsage, kShowVersion };

// Sets the_ini_path, the_ay_path, show_debug and unpack from the arguments. Returns
// kShowUsage for no arguments or a help option (?, h, help, -help),
// kShowVersion for a version option (version, -version); nothing after
// either is read.
ParseResult parse_params(RunSettings& settings, int argc, const char* const* param);

void show_help();

// Removes the last extension: the last "." after the last "\" or "/".
void strip_extension(std::string& this_path);

int run(int argc, const char* const* argv);

}  // namespace vortil

#endif
