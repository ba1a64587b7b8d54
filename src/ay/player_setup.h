// SPDX-License-Identifier: GPL-3.0-or-later
// What AY players give a song before its first instruction runs (memory,
// driver, registers) and the frame timing they run it with, written once
// for the machine, the song checks and /check's messages. Surprising: the
// driver's CALL of init is the song's first push, which writes over
// whatever a block loaded at sp-1 and sp-2.
#ifndef VORTIL_PLAYER_SETUP_H
#define VORTIL_PLAYER_SETUP_H

#include <cstdint>
#include <string>
#include <vector>

#include "song_values.h"

namespace vortil {

// A Spectrum's frame as players run songs: the interrupt starts each one.
// Players:
// - fill 0x0000-0x00FF with 0xC9 (RET: a routine there returns at once,
//   which is what dummy, 0x001B, means), 0x0100-0x3FFF with 0xFF and the
//   rest with 0;
// - copy the blocks in list order, so a later block overwrites an earlier
//   one; a song without blocks is refused;
// - write their driver (below) at 0x0000 and EI at 0x0038, followed by the
//   page's RET, and start the CPU at 0x0000 with interrupts off, I 0, IM 0;
// - give A, B, D, H and their alternates the high register byte, F, C, E,
//   L and their alternates the low one, IX and IY the value of HL, SP the
//   stack;
// - call init (0: the first block's address) and, once it returns, the
//   interrupt routine once a frame; interrupt 0 means the song installs
//   its own handler (IM 2).
struct Timings {
    int32_t frame_tstates = 69888;    // one 50 Hz frame of a 3.5 MHz Spectrum
    int32_t interrupt_tstates = 32;   // how long the ULA holds the interrupt line
    int32_t frames_per_second = 50;
};
constexpr Timings kSpectrumTimings{};

// What players fill memory with, by address.
constexpr uint32_t kReturnPageEnd = 0x0100;  // below: 0xC9
constexpr uint32_t kHighFillEnd = 0x4000;    // below (from kReturnPageEnd): 0xFF; above: 0

// The driver at 0x0000, as bytes. With an interrupt address:
//   0000 F3        DI
//   0001 CD ii ii  CALL init
//   0004 ED 56     IM 1           <- init returns here
//   0006 FB        EI
//   0007 76        HALT           the interrupt: RST 38h, whose EI; RET comes back
//   0008 CD jj jj  CALL interrupt
//   000B 18 F7     JR 0004h
// With interrupt address 0 the song installs its own handler (IM 2):
//   0004 ED 5E     IM 2
//   0006 FB        EI
//   0007 76        HALT
//   0008 18 FA     JR 0004h
constexpr uint16_t kDriverInitCall = 0x0001;  // the CALL of init
constexpr uint16_t kDriverAfterInit = 0x0004; // where init returns to
constexpr uint16_t kDriverInterruptCall = 0x0008;
constexpr uint16_t kDriverSize = 0x000D;
constexpr uint16_t kInterruptEntry = 0x0038;  // EI, then the page's RET at 0x0039

// What players give at an address before the song runs.
enum class Given : uint8_t {
    kFill,        // the fill: 0xFF or 0, nothing of the song
    kReturnPage,  // 0xC9 below 0x0100: a call there returns at once
    kBlock,       // a block's byte
    kDriver,      // the driver's (only in a PlayerSetup's memory)
};
struct AtAddress {
    Given given = Given::kFill;
    int block = -1;     // for kBlock: the list index of the block whose byte it is (the last that loads it)
    uint8_t fill = 0;   // for kFill and kReturnPage: the byte
};
AtAddress player_gives(const SongValues& song, uint16_t address);

// The byte players fill address with where no block loads it.
uint8_t fill_byte(uint16_t address);

// The address the driver calls as init: init, or for 0 the first block's.
uint16_t init_called(const SongValues& song);

// Whether a player's call of an entry point runs none of the song's code:
// no block loads it and it lies above the return page.
bool call_misses_the_song(const SongValues& song, uint16_t entry);

// The block (list index) whose bytes the driver's call of init overwrites
// with its return address at sp-1 and sp-2, or -1: the one of sp-1 first.
int block_under_first_push(const SongValues& song);

// The memory and the registers a song starts with; file is the bytes of
// the AY file its blocks' data_at point into ("" for a described song, whose
// bytes are not known: its blocks then mark where they load and copy
// nothing). A block never copies more than the file holds from its data_at
// on, whatever the song says. memory and given have 0x10000 entries each.
struct PlayerSetup {
    bool refused = true;  // the song has no blocks: players do not start it
    std::vector<uint8_t> memory;
    std::vector<Given> given;
    uint16_t af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0;  // and their alternates the same
    uint16_t sp = 0, pc = 0;
    uint16_t init = 0;   // the address the driver calls
    uint16_t inter = 0;  // 0: the song's own handler
};
PlayerSetup player_setup(const SongValues& song, const std::string& file = std::string());

}  // namespace vortil

#endif
