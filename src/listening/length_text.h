// SPDX-License-Identifier: GPL-3.0-or-later
// What running a song found, in the tool's words: /measure's lines and JSON
// fields, songlen=auto's warnings, unpack's remarks. Times as M:SS.CC.
#ifndef VORTIL_LENGTH_TEXT_H
#define VORTIL_LENGTH_TEXT_H

#include <cstdint>
#include <string>

#include "escaping.h"
#include "song_length.h"

namespace vortil {

std::string time_of(int32_t frames);

// "loops from frame ... every ...", "ends at frame ...", and the like.
std::string heard_text(const emu::SongLength& length, const emu::Caps& caps);

// The word of /measure /json's "heard" field.
const char* heard_word(emu::Heard heard);

// A frame count in JSON: null where nothing was found.
std::string json_frames(int32_t frames);

// One song's record in /measure /json's list of songs: first says whether
// it opens the list (no comma before it); name is the song's name as read.
std::string json_song(bool first, int song, const std::string& name, const emu::SongLength& length);

}  // namespace vortil

#endif
