// SPDX-License-Identifier: GPL-3.0-or-later
// The AY chip as a song drives it: the register latch, the 14 registers and
// what one frame's writes did (envelope restarts, volumes played as a wave).
// A chip just powered up has latched no register: a write then goes nowhere
// here, and the chip remembers that it came first (some players stop on it).
#ifndef VORTIL_AY_CHIP_H
#define VORTIL_AY_CHIP_H

#include <cstdint>

#include "chip_sound.h"

namespace vortil::emu {

// A 64-bit mix of x (the finaliser of splitmix64), for the digests that add
// such mixes up so that a change anywhere changes them.
inline uint64_t mixed(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class AyChip {
public:
    void select(uint8_t value) {
        latch_ = value;
        chosen_ = true;
    }
    void write(uint8_t value);
    // What reading the chip gives: the latched register, or the idle bus.
    uint8_t read() const { return latch_ < kAyRegisters ? regs_[latch_] : 0xFF; }

    const AyRegisters& registers() const { return regs_; }
    uint8_t latch() const { return latch_; }
    bool chosen() const { return chosen_; }
    bool written_unchosen() const { return written_unchosen_; }

    // This frame's writes: to register 13, of volumes that became non-zero,
    // and the changes of volumes played as a wave, mixed in order.
    uint16_t envelope_restarts = 0;
    uint16_t volume_writes = 0;
    uint64_t volume_trace = 0;
    void new_frame() {
        envelope_restarts = 0;
        volume_writes = 0;
        volume_trace = 0;
    }

private:
    AyRegisters regs_{};
    uint8_t latch_ = 0xFF;
    bool chosen_ = false;
    bool written_unchosen_ = false;
};

}  // namespace vortil::emu

#endif
