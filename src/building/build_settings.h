// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a build reads: the two paths, the listing, how songs are run
// and where standard output goes (part of the command's RunSettings).
#ifndef VORTIL_BUILD_SETTINGS_H
#define VORTIL_BUILD_SETTINGS_H

#include <cstdint>
#include <string>

namespace vortil {

// What a build, and a description built in memory to be run, needs of the
// run. The paths are kept as the user wrote them; native_path() turns them
// into what the host opens.
struct BuildSettings {
    std::string the_ini_path;  // of the last file argument
    std::string the_ay_path;
    uint8_t show_debug = 0;
    unsigned jobs = 0;            // songs run at once; 0: one per core
    unsigned budget_seconds = 0;  // CPU seconds a song may take to be measured; 0: the default
    // Asked once when the run starts: names on standard output are shown
    // escaped on a terminal, as they are on a pipe or in a file.
    bool stdout_terminal = false;
    // Standard output carries JSON only: the messages a build says for it
    // (the listing, "File ... not present", the closing lines) go to
    // standard error instead.
    bool stdout_json = false;
};

}  // namespace vortil

#endif
