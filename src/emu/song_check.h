// SPDX-License-Identifier: GPL-3.0-or-later
// Song checks: a song run for a short while on the song machine to see
// what its code does that players cannot follow, and whether it sounds.
//
// Contract: check_song reads the bytes of an AY file and what
// read_ay_file made of them, runs one song (song_run.h, with a CheckWatch
// alone) for caps.check_frames frames (init still running after caps.init_frames is
// an event) and returns plain values: the machine's events, whether any
// frame had sound, what players give at its entry points, the data it read
// where no block loads and where a call of init slides to. It prints
// nothing and cannot fail; checks share nothing, so songs can be checked
// on several threads at once. What of it matters to a listener is the
// caller's judgement (check_findings.h).
#ifndef VORTIL_SONG_CHECK_H
#define VORTIL_SONG_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "song_length.h"
#include "song_machine.h"
#include "song_run.h"

namespace vortil::emu {

struct SongCheck {
    bool refused = false;     // the song has no blocks: players do not start it
    bool sound = false;       // some frame was not silent
    int32_t first_sound = kNotFound;  // the first frame with sound
    uint16_t init = 0;        // the init address that runs
    uint16_t inter = 0;       // 0: the song installs its own handler
    // The interrupt routine is the players' RET page (dummy): each frame's
    // call returns at once, so the song plays from init or not at all.
    bool interrupt_does_nothing = false;
    bool init_returned = false;
    uint16_t stack = 0;       // SP as players give it
    // The address of the block whose bytes the first kStackOverSong event
    // is about.
    uint16_t stack_block = 0;
    int32_t frames_run = 0;
    std::vector<Event> events;
    // Data read where no block loads (players give 0x00 there), and the
    // block whose end lies nearest below the lowest such address: its
    // address and where it ends (-1: none ends below it).
    LostReads lost;
    int32_t lost_block = -1;
    uint16_t lost_block_address = 0;
    uint32_t lost_block_end = 0;
    // Init where no block loads and players give 0x00 (NOP) from it on to
    // a block's code: the address that code starts at, where the call
    // slides to; 0 where it does not slide.
    uint16_t init_slides_to = 0;
};

// The check watching a song's run (song_run.h): the machine keeps its
// events for caps.check_frames frames, whatever the CPU budget; result()
// once it has ended is what check_song returns.
class CheckWatch : public SongWatch {
public:
    CheckWatch(const AyFile& ay, int song, const Caps& caps);
    int32_t tracked_frames() const override { return frames_wanted_; }
    bool within_budget() const override { return false; }
    bool wants_frame() const override { return result_.frames_run < frames_wanted_; }
    void frame(const SongMachine& machine, const Frame& f) override;
    void end(const SongMachine& machine, bool budget_out) override;
    const SongCheck& result() const { return result_; }

private:
    const AyFile& ay_;
    int song_;
    int32_t frames_wanted_;
    SongCheck result_;
};

SongCheck check_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps = {});

}  // namespace vortil::emu

#endif
