// SPDX-License-Identifier: GPL-3.0-or-later
// One song run, watched: a song of an AY file run once on a SongMachine,
// frame by frame, and every frame handed to whatever needs it (the length
// finder, a picture's timeline, a check), so that a command that wants
// all three runs the song once.
//
// Contract: run_song reads the bytes of an AY file and what read_ay_file
// made of them (kept by the caller during the call), loads one song
// (caps.init_frames for the machine's note on init) and runs it while any
// of its watches wants another frame; each frame goes to every watch still
// running, in the order given. A watch ends (end(), once) when it wants no
// more frames, in the order given, so a later watch may read what an
// earlier one found; for a song players refuse, every watch ends at once
// with machine.loaded() false.
// - The machine keeps its events (song_machine.h) for the first frames
//   that a watch asks for (tracked_frames) and only measures after them;
//   the frames, moments and beeper edges are the same either way.
// - The CPU time: when caps.budget_seconds is not 0, after about that much
//   CPU time of the calling thread the watches bound by it
//   (within_budget) end with budget_out true; the others run on to the
//   frames they want. Where such a watch ends of itself and another runs
//   on (a picture's frames past what measuring needed), the budget starts
//   again for the rest, as a run of its own would have had it. This is
//   the only place the budget is counted.
// - Every frame is bounded (song_machine.h) and every watch must want
//   finitely many frames, so every run ends.
// Runs share nothing but song_runs_started(), a count of the runs begun in
// this process that tests read to see how often a song was run. Nothing
// here prints or fails.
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

void run_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps,
              const std::vector<SongWatch*>& watches);

uint64_t song_runs_started();

}  // namespace vortil::emu

#endif
