// SPDX-License-Identifier: GPL-3.0-or-later
// Song checks: a song run for a short while on the song machine to see
// what its code does that players cannot follow, and whether it sounds.
//
// Contract: check_song reads the bytes of an AY file and what
// read_ay_file made of them, runs one song (song_run.h, with a CheckWatch
// alone) for caps.check_frames frames (init still running after caps.init_frames is
// an event) and returns plain values: the machine's events, whether any
// frame had sound and how many, what players give at its entry points, the
// data it read where no block loads (and how much of it the file holds
// bytes for that the song does not load), code it ran where the
// Spectrum's ROM would be, and where a call of init slides to. It prints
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
    int32_t sound_frames = 0;         // how many frames were not silent
    uint8_t loudest = 0;              // the loudest heard volume (an envelope, a volume wave or the beeper: 15)
    // The frame from which every frame to the last run sounded the same
    // (Frame::digest), a tone held; kNotFound where the last was silent.
    int32_t held_from = kNotFound;
    uint16_t init = 0;        // the init address that runs
    uint16_t inter = 0;       // 0: the song installs its own handler
    // The interrupt routine is the players' RET page (dummy): each frame's
    // call returns at once, so the song plays from init or not at all.
    bool interrupt_does_nothing = false;
    // The interrupt routine, wherever it lies, begins with RET: it does
    // nothing each frame, as the song meant or not.
    bool interrupt_returns = false;
    bool init_returned = false;
    // The song wrote to the AY chip before it had chosen a register.
    bool chip_written_unchosen = false;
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
    // Of those, the addresses the file holds bytes for that this song does
    // not load: another song of the file loads them (lost_song, the first
    // such song), or they lie in a block's bytes run on past its length in
    // the file, where no record and no other block's bytes lie (lost_song
    // -1; lost_run_on_block is that block's address).
    int32_t lost_in_file = 0;
    int32_t lost_song = -1;
    uint16_t lost_run_on_block = 0;
    // The first event (its index in events) that runs code where the
    // Spectrum's ROM would be (0x0100-0x3FFF), no block loads and the song
    // did not write, from where the 0xFF players give (RST 38h, whose
    // EI; RET comes back to the next byte) runs on to 0x4000 without
    // reaching a block; -1: none. The driver's calls are not such events,
    // nor any after code the stack overwrote has run (kStackOverSong).
    int32_t rom_event = -1;
    // Where the call of init slides to through the 0x00 (NOP) players
    // give (init_slides_to, player_setup.h); 0 where it does not slide.
    uint16_t init_slides_to = 0;
};

// The check watching a song's run (song_run.h): the machine keeps its
// events for caps.check_frames frames, whatever the CPU budget; result()
// once it has ended is what check_song returns.
class CheckWatch : public SongWatch {
public:
    // bytes: the AY file's, as run_song is given them, kept by the caller
    // while the run lasts.
    CheckWatch(const std::string& bytes, const AyFile& ay, int song, const Caps& caps);
    int32_t tracked_frames() const override { return frames_wanted_; }
    bool within_budget() const override { return false; }
    bool wants_frame() const override { return result_.frames_run < frames_wanted_; }
    void frame(const SongMachine& machine, const Frame& f) override;
    void end(const SongMachine& machine, bool budget_out) override;
    const SongCheck& result() const { return result_; }

private:
    void find_lost_in_file(const SongMachine& machine);
    const std::string& bytes_;
    const AyFile& ay_;
    int song_;
    int32_t frames_wanted_;
    SongCheck result_;
    uint64_t last_digest_ = 0;  // of the frame before
    int32_t same_from_ = 0;     // the first frame of those that sounded as it
    bool last_silent_ = true;
};

SongCheck check_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps = {});

}  // namespace vortil::emu

#endif
