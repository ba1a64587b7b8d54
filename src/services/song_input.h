// SPDX-License-Identifier: GPL-3.0-or-later
// A file named to /measure or /check, made ready for its songs to run.
//
// Contract: load_song_input takes a name as the command line gives it. A
// name ending in ".ay" (any letter case) is an AY file, read whole as
// given; any other name is a description, NAME.ini, built in memory
// through the build pipeline (its messages as a build gives them) with
// nothing written and no song measured. It returns false when the file
// cannot be read or built, after its message was printed (an AY file's on
// standard error; a build's where a build puts them, on standard error
// when settings.stdout_json), with why it failed, in one line, in why; the
// AY reader's warnings about a file that reads go to standard error,
// after its label.
#ifndef VORTIL_SONG_INPUT_H
#define VORTIL_SONG_INPUT_H

#include <string>

#include "ay_input.h"
#include "build.h"

namespace vortil {

struct SongInput {
    std::string label;  // the file as its messages name it
    AyInput file;
};

bool load_song_input(const std::string& name, const BuildSettings& settings, SongInput& in, std::string& why);

// The file load_song_input reads for a name: the AY file as given, or the
// description NAME.ini.
std::string input_path(const std::string& name);

}  // namespace vortil

#endif
