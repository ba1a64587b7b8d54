// SPDX-License-Identifier: GPL-3.0-or-later
// One song run frame by frame on the project's SongMachine and on the
// reference machine on z80ex (reference_song_machine.h), compared as a
// listener gets each frame: the AY registers after it, the envelope
// restarts, the beeper edges' T-states, and whether the machine stopped.
#ifndef VORTIL_TESTS_SONG_COMPARE_H
#define VORTIL_TESTS_SONG_COMPARE_H

#include <cstdint>
#include <string>

#include "ay_reader.h"

struct SongComparison {
    bool loaded = false;           // both machines loaded the song (or both refused it)
    int32_t frames = 0;            // frames compared
    int32_t first_difference = -1; // the first frame (0-based) that differs, -1 for none
    std::string what;              // what differs there
    // What the frames held, so that a comparison of nothing shows as one.
    long edges = 0, restarts = 0, sounding_frames = 0;
};

// measure_only: the SongMachine runs as /measure runs it, keeping no events.
SongComparison compare_song(const std::string& bytes, const vortil::AyFile& ay, int song, int32_t frames,
                            bool measure_only);

#endif
