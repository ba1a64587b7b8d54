// SPDX-License-Identifier: GPL-3.0-or-later
// Chip sound: what a listener hears of the AY chip's registers, written
// once. The machine's frames (their silence, digest and voices, the loop
// finders that compare them), the checks and the timeline of a picture
// all read the registers through these.
//
// Contract: pure functions over the 14 registers as the chip holds them
// (unused bits 0); they print nothing and cannot fail.
// - The mixer (register 7) lets a channel's tone through where its bit
//   (0 to 2) is 0, its noise where its bit (3 to 5) is 0. A channel with
//   both off plays its volume register as the wave itself.
// - A channel's volume register (8 to 10) with bit 4 set follows the
//   envelope; the shapes 0 to 7, 9 and 15 run once and hold 0 (the chip
//   plays 0 to 3 as 9, 4 to 7 as 15), after 16 steps of 256 envelope
//   periods of the chip's clock, half the CPU's.
// - A period of 0 plays as 1: tone_period, noise_period and
//   envelope_period give the period as played.
// - channel_sound: what one channel plays after a frame; heard_volume is
//   0 where it cannot be heard (volume 0, tone and noise off, or an
//   envelope that has ended at 0).
#ifndef VORTIL_CHIP_SOUND_H
#define VORTIL_CHIP_SOUND_H

#include <array>
#include <cstdint>

namespace vortil::emu {

constexpr int kAyRegisters = 14;
using AyRegisters = std::array<uint8_t, kAyRegisters>;

// The bits each register has; the others read back as 0.
constexpr uint8_t kRegisterMask[kAyRegisters] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F,
                                                 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F};

struct ChannelSound {
    bool tone = false;          // the mixer lets its tone through
    bool noise = false;         // and its noise
    bool envelope = false;      // its volume follows the envelope
    uint8_t volume = 0;         // its volume register: 0 to 15, bit 4 the envelope
    uint8_t heard_volume = 0;   // the same, 0 where it cannot be heard
    unsigned tone_period = 0;   // 1 to 4095 where the tone plays, else 0
};

// Whether channel (0 to 2) plays its volume as the wave: tone and noise off.
bool volume_is_wave(uint8_t mixer, int channel);

ChannelSound channel_sound(const AyRegisters& ay, int channel, bool envelope_done);

unsigned noise_period(const AyRegisters& ay);
unsigned envelope_period(const AyRegisters& ay);
// The shape as the chip plays it: 0 to 3 as 9, 4 to 7 as 15.
unsigned envelope_shape_played(const AyRegisters& ay);
// Whether the envelope's shape runs once and holds 0.
bool envelope_shape_ends(const AyRegisters& ay);
// Whether such a shape has ended at 0, age CPU T-states after its restart.
bool envelope_ended(const AyRegisters& ay, int32_t age);

}  // namespace vortil::emu

#endif
