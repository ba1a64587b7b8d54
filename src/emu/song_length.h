// SPDX-License-Identifier: GPL-3.0-or-later
// Song lengths: a song run on the song machine until its sound repeats or
// stops. (The caps for a check, song_check.h, are kept here with the rest.)
//
// Contract: measure_song reads the bytes of an AY file and what
// read_ay_file made of them, runs one song on a SongMachine of its own and
// returns plain values; it prints nothing and cannot fail. Its work is
// bounded by the caps: at most caps.max_frames frames, each of a bounded
// number of T-states. Runs share nothing, so songs can be measured on
// several threads at once.
// - measure_song: a song ends where caps.silence_frames silent frames
//   (Frame::silent) begin; it loops from frame S with period P when every
//   frame from S on equals the frame P later, seen for at least
//   max(P, caps.confirm_frames) frames after S + P, and a period has some
//   sound (a silence that repeats is left to the silence rule). The suggested length
//   is the end, or the loop's start plus one period.
// - find_loop: the loop test on its own, over the digests of the frames
//   run so far.
#ifndef VORTIL_SONG_LENGTH_H
#define VORTIL_SONG_LENGTH_H

#include <cstdint>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "song_machine.h"

namespace vortil::emu {

struct Caps {
    int32_t max_frames = 15 * 60 * kFramesPerSecond;     // measuring gives up here
    int32_t silence_frames = 10 * kFramesPerSecond;      // this much silence ends a song
    int32_t confirm_frames = 30 * kFramesPerSecond;      // a loop holds at least this long past one period
    int32_t look_every = 5 * kFramesPerSecond;           // how often measuring looks for a loop
    int32_t check_frames = 10 * kFramesPerSecond;        // what check_song runs
    int32_t init_frames = 2 * kFramesPerSecond;          // init still running then: a finding
};

enum class Heard : uint8_t {
    kLoop,     // loop_start, loop_frames
    kEnd,      // end_frame: the first frame of the closing silence
    kSilent,   // no sound within the first silence_frames frames
    kNothing,  // neither within max_frames
    kRefused,  // players refuse the song: it has no blocks
};

constexpr int32_t kNotFound = -1;

struct SongLength {
    Heard heard = Heard::kNothing;
    int32_t loop_start = kNotFound;
    int32_t loop_frames = kNotFound;
    int32_t end_frame = kNotFound;
    int32_t suggested = kNotFound;  // frames; kNotFound where nothing was found
    int32_t frames_run = 0;
};

SongLength measure_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps = {});

// The earliest start and the smallest period of a loop that the digests
// show, held for max(period, confirm) frames after start + period and up to
// the last digest. False when there is none.
bool find_loop(const std::vector<uint64_t>& digests, int32_t confirm, int32_t& start, int32_t& period);

}  // namespace vortil::emu

#endif
