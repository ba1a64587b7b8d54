// SPDX-License-Identifier: GPL-3.0-or-later
// A song heard once for everything a command wants of it: its length,
// its check and its picture from one run (emu/song_run.h).
//
// Contract: hear_song runs one song of an AY file (its bytes and what
// read_ay_file made of them, kept by the caller during the call) once,
// with the caps the command made from its command line (run_caps), and
// gives what was asked: the length as measure_song finds it, the check as
// check_song makes it, and the picture (song_svg) of the frames its
// picture shows (picture_frames, from the length found: a picture asks
// for the length too), told with the same caps. The results are those of
// the separate runs; the CPU budget holds the length and the picture, the
// check runs its frames whatever. It prints nothing and cannot fail;
// songs can be heard on several threads at once.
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
