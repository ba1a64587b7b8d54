// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_chip.h"

namespace vortil::emu {

void AyChip::write(uint8_t value) {
    if (!chosen_) written_unchosen_ = true;
    const uint8_t r = latch_;
    if (r >= kAyRegisters) return;  // the I/O ports and registers that are not there
    const uint8_t before = regs_[r];
    regs_[r] = static_cast<uint8_t>(value & kRegisterMask[r]);
    if (r == 13) ++envelope_restarts;
    if (r >= 8 && r <= 10 && regs_[r] != before) {
        if (regs_[r] != 0) ++volume_writes;
        // Where a channel plays neither tone nor noise its volume is the
        // wave itself: every change is heard.
        if (volume_is_wave(regs_[7], r - 8))
            volume_trace = mixed(volume_trace ^ (static_cast<uint64_t>(r) << 8 | regs_[r]));
    }
}

}  // namespace vortil::emu
