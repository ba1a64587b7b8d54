// SPDX-License-Identifier: GPL-3.0-or-later
// The song machine as it was when songs ran on z80ex, reduced to what a
// listener gets from each frame: the 14 AY registers after it, the
// envelope restarts (writes to register 13) and the T-states of the
// beeper's edges. The tests and the comparison tool run a song on it and
// on the project's SongMachine side by side: the same song, the same
// timing, two Z80s. Linux only, for the tests: vortil never links z80ex.
//
// Its frame loop is that machine's: the interrupt at the frame's start
// while the ULA holds the line (timings.interrupt_tstates), taken where
// z80ex allows one; a HALT waits for the next frame (with interrupts off,
// for ever: stopped()); an instruction that runs past the frame's end
// carries its T-states into the next frame. Ports as the Spectrum 128
// decodes them: the AY by A15, A14 and A1, the ULA (beeper: bit 4) by A0.
#ifndef VORTIL_TESTS_REFERENCE_SONG_MACHINE_H
#define VORTIL_TESTS_REFERENCE_SONG_MACHINE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "player_setup.h"

struct ReferenceFrame {
    std::array<uint8_t, 14> ay{};      // after the frame; unused bits 0
    uint16_t envelope_restarts = 0;
    std::vector<int32_t> beeper_edges;  // T-states from the frame's start
};

class ReferenceSongMachine {
public:
    ReferenceSongMachine(const std::string& bytes, const vortil::AyFile& ay, int song,
                         vortil::Timings timings = vortil::kSpectrumTimings);
    ~ReferenceSongMachine();
    ReferenceSongMachine(const ReferenceSongMachine&) = delete;
    ReferenceSongMachine& operator=(const ReferenceSongMachine&) = delete;

    bool loaded() const;  // players refuse a song without blocks
    ReferenceFrame run_frame();
    int32_t frames() const;
    bool stopped() const;  // halted with interrupts off

    struct Machine;

private:
    std::unique_ptr<Machine> m_;
};

#endif
