// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line asks of a run: the build's settings and the options
// only commands read. Filled once by parse_params; read, never changed, by
// every command.
#ifndef VORTIL_RUN_SETTINGS_H
#define VORTIL_RUN_SETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "build_settings.h"

namespace vortil {

struct RunSettings : BuildSettings {
    // The mode options given ("unpack", "measure"), each once, in the order
    // given; none: a build.
    std::vector<std::string> modes;
    uint8_t verbose = 0;  // /check: the notes too (what players ignore)
    uint8_t json = 0;     // /measure's, /check's and /info's results as JSON
    uint8_t all = 0;      // /fill: every song, also those with a length
    uint8_t strict = 0;   // a build that warned ends with status 1 (its AY file written all the same)
    std::string svg_dir;  // /measure: a picture of each song into this folder
    // /report: the outputs of earlier /measure /json and /check /json runs
    // to take the results from ("-": standard input), in the order given.
    std::vector<std::string> from;
    std::vector<std::string> names;  // every file argument, in order, as given

    bool given(const std::string& mode) const {
        for (const std::string& one : modes)
            if (one == mode) return true;
        return false;
    }
};

}  // namespace vortil

#endif
