// SPDX-License-Identifier: GPL-3.0-or-later
// A name given to /measure or /check made ready for its songs to run: a
// name ending in ".ay" is an AY file read as given; any other is a
// description built in memory through the build pipeline, nothing written.
#ifndef VORTIL_SONG_INPUT_H
#define VORTIL_SONG_INPUT_H

#include <string>

#include "ay_input.h"
#include "build.h"
#include "outcome.h"

namespace vortil {

struct SongInput {
    std::string label;  // the file as its messages name it
    AyInput file;
};

// Says its failures on console; the reason is kept for a JSON error record.
Outcome load_song_input(const std::string& name, const BuildSettings& settings, Console& console, SongInput& in);

// The file load_song_input reads for a name: the AY file as given, or the
// description NAME.ini.
std::string input_path(const std::string& name);

}  // namespace vortil

#endif
