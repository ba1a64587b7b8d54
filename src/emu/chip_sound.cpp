// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip_sound.h"

#include <algorithm>

namespace vortil::emu {

namespace {

// Joins a register pair into a period, low byte first: low 0x34 and high 0x01 give 0x134.
unsigned word(uint8_t low, uint8_t high) { return static_cast<unsigned>(low) | static_cast<unsigned>(high) << 8; }

// A mixer bit of 0 lets the sound through. Channel 1's tone is bit 1 and its noise is bit 4
// (channel + 3).
bool tone_on(uint8_t mixer, int channel) { return (static_cast<unsigned>(mixer) >> channel & 1u) == 0; }
bool noise_on(uint8_t mixer, int channel) { return (static_cast<unsigned>(mixer) >> (channel + 3) & 1u) == 0; }

}  // namespace

bool volume_is_wave(uint8_t mixer, int channel) { return !tone_on(mixer, channel) && !noise_on(mixer, channel); }

ChannelSound channel_sound(const AyRegisters& ay, int channel, bool envelope_done) {
    ChannelSound c;
    const uint8_t mixer = ay[7];
    c.tone = tone_on(mixer, channel);
    c.noise = noise_on(mixer, channel);
    c.volume = ay[static_cast<size_t>(8 + channel)];
    c.envelope = (c.volume & 0x10u) != 0;
    // An envelope that has ended holds 0, so its channel counts as unheard even with tone or noise
    // on.
    const bool heard = (c.tone || c.noise) && !(c.envelope && envelope_done);
    c.heard_volume = heard ? c.volume : 0;
    // Only a channel whose tone plays gets a period. A 0 in both registers plays as 1.
    if (c.tone)
        c.tone_period =
            std::max(word(ay[static_cast<size_t>(2 * channel)], ay[static_cast<size_t>(2 * channel + 1)]), 1u);
    return c;
}

unsigned noise_period(const AyRegisters& ay) { return std::max<unsigned>(ay[6], 1); }

unsigned envelope_period(const AyRegisters& ay) { return std::max(word(ay[11], ay[12]), 1u); }

unsigned envelope_shape_played(const AyRegisters& ay) { return ay[13] < 4 ? 9u : ay[13] < 8 ? 15u : ay[13]; }

bool envelope_shape_ends(const AyRegisters& ay) {
    const uint8_t shape = ay[13];
    return shape <= 7 || shape == 9 || shape == 15;
}

bool envelope_ended(const AyRegisters& ay, int32_t age) {
    if (!envelope_shape_ends(ay)) return false;
    // The limit is period × 16 × 256 × 2 T-states, computed in 64 bits; envelope period 1 ends
    // 8192 T-states after its restart.
    return age >= static_cast<int64_t>(envelope_period(ay)) * 16 * 256 * 2;
}

}  // namespace vortil::emu
