// SPDX-License-Identifier: GPL-3.0-or-later
// The machines a song is run on, stated once: the frame's T-states, how long
// the interrupt is held, and which ports reach the AY chip and the beeper.
// kSpectrum128 is what the tool listens on; kPlayerLibrary is the machine of
// the player library (Game Music Emu) that ay_play hands songs to.
#ifndef VORTIL_MACHINE_MODEL_H
#define VORTIL_MACHINE_MODEL_H

#include <cstdint>

#include "player_setup.h"

namespace vortil::emu {

enum class PortUse : uint8_t { kChipSelect, kChipWrite, kBeeper, kNone };

enum class Decoding : uint8_t {
    kSpectrum128,    // AY by A15, A14 and A1, the ULA by A0, as the hardware decodes them
    kPlayerLibrary,  // AY at 0xFFFD/0xFEFD (select) and 0xBFFD/0xBEFD (write), beeper at low byte 0xFE
};

struct MachineModel {
    Timings timings;
    Decoding decoding;
};

constexpr MachineModel kSpectrum128{kSpectrumTimings, Decoding::kSpectrum128};
// 3,546,900 Hz with 50 interrupts a second.
constexpr MachineModel kPlayerLibrary{{70938, 32, 50}, Decoding::kPlayerLibrary};

inline PortUse port_use(Decoding decoding, uint16_t port) {
    if (decoding == Decoding::kSpectrum128) {
        if ((port & 0xC002u) == 0xC000u) return PortUse::kChipSelect;
        if ((port & 0xC002u) == 0x8000u) return PortUse::kChipWrite;
        if ((port & 0x0001u) == 0) return PortUse::kBeeper;
        return PortUse::kNone;
    }
    if (port == 0xFFFD || port == 0xFEFD) return PortUse::kChipSelect;
    if (port == 0xBFFD || port == 0xBEFD) return PortUse::kChipWrite;
    if ((port & 0xFFu) == 0xFE) return PortUse::kBeeper;
    return PortUse::kNone;
}

}  // namespace vortil::emu

#endif
