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
    uint8_t unpack = 0;   // unpack the_ay_path into the_ini_path and code files instead
    uint8_t measure = 0;  // run the songs of every file named and tell their lengths instead
    uint8_t check = 0;    // run the songs of every file named and tell what players will not follow
    uint8_t verbose = 0;  // /check: the notes too (what players ignore)
    uint8_t json = 0;     // /measure's, /check's and /info's results as JSON
    uint8_t info = 0;     // show what every AY file named holds instead
    uint8_t fill = 0;     // write the measured lengths of songs of length 0 into every AY file named instead
    uint8_t all = 0;      // /fill: every song, also those with a length
    uint8_t report = 0;   // names[0] is an HTML page to write about the other files instead
    uint8_t strict = 0;   // a build that warned ends with status 1 (its AY file written all the same)
    std::string svg_dir;  // /measure: a picture of each song into this folder
    // /report: the outputs of earlier /measure /json and /check /json runs
    // to take the results from ("-": standard input), in the order given.
    std::vector<std::string> from;
    std::vector<std::string> names;  // every file argument, in order, as given
};

}  // namespace vortil

#endif
