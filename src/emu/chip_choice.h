// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a song writes to the AY chip before it has chosen a register.
//
// chip_written_first runs one song on caps.machine until it chooses a
// register, writes the chip without having chosen one, or has run `frames`
// frames, and says which came first. A chip just powered up writes such a
// value into whichever register it happened to latch; Game Music Emu keeps
// that latch uninitialised and stops the whole program (an assertion) when
// it is out of range, so a player client asks this, on the library's own
// machine (kPlayerLibrary), before it hands a song over.
#ifndef VORTIL_CHIP_CHOICE_H
#define VORTIL_CHIP_CHOICE_H

#include <cstdint>
#include <string>

#include "ay_reader.h"
#include "caps.h"

namespace vortil::emu {

enum class ChipChoice : uint8_t {
    kChosenFirst,    // a register was chosen before any write
    kWrittenFirst,   // the chip was written before any register was chosen
    kUntouched,      // neither within the frames run
    kUnfinished,     // neither, and the budget ran out before the frames did
};

ChipChoice chip_written_first(const std::string& bytes, const AyFile& ay, int song, int32_t frames,
                              const Caps& caps);

}  // namespace vortil::emu

#endif
