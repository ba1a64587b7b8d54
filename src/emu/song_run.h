// SPDX-License-Identifier: GPL-3.0-or-later
// A song run once and every frame handed to whatever watches it (the length
// finder, a picture's timeline, a check), so that a command that wants all
// three runs the song once. The only place the CPU budget is counted.
#ifndef VORTIL_SONG_RUN_H
#define VORTIL_SONG_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "caps.h"
#include "song_machine.h"

namespace vortil::emu {

class SongWatch {
public:
    virtual ~SongWatch() = default;
    // The frames from the first whose events the machine must keep.
    virtual int32_t tracked_frames() const { return 0; }
    // Whether the run's CPU budget ends this watch.
    virtual bool within_budget() const { return true; }
    // How many budgets it may take now (a loop being confirmed is given
    // more); the run keeps to the most any watch bound by it asks.
    virtual double budgets() const { return 1; }
    // Whether it wants another frame; once false it is ended.
    virtual bool wants_frame() const = 0;
    // The frame the machine has just run.
    virtual void frame(const SongMachine& machine, const Frame& f) = 0;
    // No more frames come to it: it wanted none, or (budget_out) the CPU
    // time ran out first.
    virtual void end(const SongMachine& machine, bool budget_out) = 0;
};

// Runs the song on caps.machine while any watch wants a frame, each frame to
// every watch still running, in order; a watch ends (end(), once) when it
// wants no more, in order, so a later one may read what an earlier found.
// Events are kept for the first tracked_frames() any watch asks. After
// about caps.budget_seconds of the thread's CPU time (0: none), the watches
// within_budget() end with budget_out; where one ends of itself and a
// bound one runs on, the budget starts again for the rest.
void run_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps,
              const std::vector<SongWatch*>& watches);

uint64_t song_runs_started();

}  // namespace vortil::emu

#endif
