// SPDX-License-Identifier: GPL-3.0-or-later
// A song heard once for everything a command wants of it (its length, its
// check, its picture) from one run; the results are those of the separate
// runs. The CPU budget holds the length and the picture, not the check.
#ifndef VORTIL_SONG_HEARING_H
#define VORTIL_SONG_HEARING_H

#include <string>

#include "ay_reader.h"
#include "caps.h"
#include "song_check.h"
#include "song_length.h"

namespace vortil {

struct Hearing {
    bool length = false;
    bool check = false;
    bool picture = false;  // with the length
};

struct HeardSong {
    emu::SongLength length;
    emu::SongCheck check;
    std::string svg;
};

HeardSong hear_song(const std::string& label, const std::string& bytes, const AyFile& ay, int song,
                    const emu::Caps& caps, Hearing wants);

}  // namespace vortil

#endif
