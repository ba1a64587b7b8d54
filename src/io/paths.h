// SPDX-License-Identifier: GPL-3.0-or-later
// Names of files as the command line gives them: the extension a file
// argument drops, whether a name is an AY file's or a page's, and the
// command line that builds a description again.
#ifndef VORTIL_PATHS_H
#define VORTIL_PATHS_H

#include <string>

namespace vortil {

// Removes the last extension: the last "." after the last "\" or "/".
void strip_extension(std::string& this_path);

// Whether a name ends in ".ay", in any letter case.
bool is_ay_name(const std::string& name);

// Whether a name ends in ".ini", in any letter case.
bool is_ini_name(const std::string& name);

// Whether a name is a web page's: something, then ".html" or ".htm", in
// any letter case (what /report writes).
bool is_page_name(const std::string& name);

// A name as a path, for comparing names: "./" and doubled separators
// dropped ("./a//b" is "a/b").
std::string plain_path(const std::string& name);

// The command line that builds the description base.ini into base.ay
// again, quoted as this host's shell needs: strip_extension gives base back.
std::string rebuild_command(const std::string& base);

}  // namespace vortil

#endif
