// SPDX-License-Identifier: GPL-3.0-or-later
// The caps of a song's run: how long measuring may listen and what its
// rules count as a pause, a click or a loop held, how long a check runs,
// and the CPU time a run may take.
//
// Contract: a plain value, made once per command from its command line
// (listening's run_caps) and handed to every run, measure and check of that
// command, so that what a run did and what the tool says of it (a budget
// of so many seconds) come from the same numbers.
#ifndef VORTIL_CAPS_H
#define VORTIL_CAPS_H

#include <cstdint>

#include "song_machine.h"

namespace vortil::emu {

struct Caps {
    int32_t max_frames = 15 * 60 * kFramesPerSecond;     // measuring gives up here
    int32_t silence_frames = 10 * kFramesPerSecond;      // no sound this long from the start: silent; a long silence
    int32_t pause_frames = 30 * kFramesPerSecond;        // this much ends any song
    int32_t click_frames = 1 * kFramesPerSecond;         // less sound after silence_frames of silence is a click
    int32_t confirm_frames = 60 * kFramesPerSecond;      // a loop holds at least this long past one period
    int32_t repeats = 1;                                 // and for this many periods more than one
    int32_t look_every = 5 * kFramesPerSecond;           // how often measuring looks for a loop
    int32_t near_from = 8 * 60 * kFramesPerSecond;       // first look for a loop heard nearly, then at twice as many
    int32_t near_percent = 95;                           // the frames of such a loop that must sound nearly alike
    int32_t fade_frames = 10 * kFramesPerSecond;         // the fade suggested for a song that loops
    double budget_seconds = 2;                           // CPU time a song may take; 0: no limit
    int32_t check_frames = 10 * kFramesPerSecond;        // what check_song runs
    int32_t init_frames = 2 * kFramesPerSecond;          // init still running then: a finding
    MachineModel machine = kSpectrum128;                 // what the songs run on
};

}  // namespace vortil::emu

#endif
