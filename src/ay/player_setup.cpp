// SPDX-License-Identifier: GPL-3.0-or-later
#include "player_setup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vortil {

namespace {

constexpr uint8_t kReturn = 0xC9;
constexpr uint8_t kHalt = 0x76;

bool loads(const SongBlock& block, uint16_t address) {
    // The check address >= block.address comes first, so the unsigned difference cannot wrap. For
    // example, with block address 0x8000 and loaded 0x100, 0x80FF is loaded and 0x8100 is not. A
    // block with loaded 0 loads nothing.
    return address >= block.address && static_cast<uint32_t>(address - block.address) < block.loaded;
}

// What a block copies: what it loads, but never past the file's end nor
// past 0xFFFF, whatever the song says. A described song's block (no bytes
// in a file yet) copies nothing and loads what it says.
uint32_t copied(const SongBlock& block, const std::string& file, bool& from_file) {
    // This is the room left up to the end of the 64K space; address 0 gives 0x10000.
    const uint32_t room = 0x10000u - block.address;
    from_file = block.data_at != kNoBytes && !file.empty();
    if (!from_file) return std::min<uint32_t>(block.loaded, room);
    const size_t at = static_cast<size_t>(block.data_at);
    // When data_at is at or past the file's end, nothing is available and the block copies 0
    // bytes.
    const size_t available = file.size() > at ? file.size() - at : 0;
    return static_cast<uint32_t>(std::min({static_cast<size_t>(block.loaded), available, static_cast<size_t>(room)}));
}

// The driver's bytes for init and the interrupt routine.
std::vector<uint8_t> driver(uint16_t init, uint16_t inter) {
    const uint8_t init_lo = static_cast<uint8_t>(init & 0xFFu);
    const uint8_t init_hi = static_cast<uint8_t>(init >> 8);
    const uint8_t own_handler[] = {0xF3, 0xCD, init_lo, init_hi, 0xED, 0x5E, 0xFB, kHalt, 0x18, 0xFA};
    const uint8_t with_interrupt[] = {0xF3, 0xCD, init_lo, init_hi, 0xED, 0x56, 0xFB, kHalt,
                                      0xCD, static_cast<uint8_t>(inter & 0xFFu), static_cast<uint8_t>(inter >> 8),
                                      0x18, 0xF7};
    static_assert(sizeof with_interrupt == kDriverSize, "the driver's size");
    // A zero interrupt address picks the shorter driver. The static_assert checks only the longer
    // one against kDriverSize.
    if (inter == 0) return {std::begin(own_handler), std::end(own_handler)};
    return {std::begin(with_interrupt), std::end(with_interrupt)};
}

}  // namespace

uint8_t fill_byte(uint16_t address) {
    return address < kReturnPageEnd ? kReturn : address < kHighFillEnd ? 0xFF : 0x00;
}

AtAddress player_gives(const SongValues& song, uint16_t address) {
    AtAddress at;
    // Blocks are searched from the last one, because player_setup copies them in order and a later
    // block overwrites an earlier one at the same address.
    for (size_t k = song.blocks.size(); k-- > 0;) {
        if (!loads(song.blocks[k], address)) continue;
        at.given = Given::kBlock;
        at.block = static_cast<int>(k);
        return at;
    }
    at.given = address < kReturnPageEnd ? Given::kReturnPage : Given::kFill;
    at.fill = fill_byte(address);
    return at;
}

uint16_t init_called(const SongValues& song) {
    // A zero init with blocks calls the first block's address; a zero init with no blocks stays 0.
    return song.init != 0 || song.blocks.empty() ? song.init : song.blocks.front().address;
}

bool call_misses_the_song(const SongValues& song, uint16_t entry) {
    return player_gives(song, entry).given == Given::kFill;
}

uint16_t init_slides_to(const SongValues& song, uint16_t init) {
    // This gives the first block reached by running from init over 0x00 fill bytes. It gives 0 if
    // init is not plain fill, if it meets another byte first (the return page or 0xFF fill), if it
    // reaches the end of memory, or if the block found starts at inter.
    if (!call_misses_the_song(song, init)) return 0;
    for (uint32_t a = init; a < 0x10000; ++a) {
        const AtAddress at = player_gives(song, static_cast<uint16_t>(a));
        if (at.given == Given::kBlock) return a == song.inter ? 0 : static_cast<uint16_t>(a);
        if (at.given != Given::kFill || at.fill != 0x00) return 0;
    }
    return 0;
}

int block_under_first_push(const SongValues& song) {
    // It checks sp - 1 and then sp - 2, wrapping at 0 (sp 0 gives 0xFFFF and then 0xFFFE). It
    // gives the index of the block that loads either byte, else -1.
    for (const int below : {1, 2}) {
        const AtAddress at = player_gives(song, static_cast<uint16_t>(song.sp - below));
        if (at.given == Given::kBlock) return at.block;
    }
    return -1;
}

PlayerSetup player_setup(const SongValues& song, const std::string& file) {
    PlayerSetup s;
    s.memory.assign(0x10000, 0x00);
    std::fill(s.memory.begin(), s.memory.begin() + kReturnPageEnd, fill_byte(0));
    std::fill(s.memory.begin() + kReturnPageEnd, s.memory.begin() + kHighFillEnd, fill_byte(kReturnPageEnd));
    s.given.assign(0x10000, Given::kFill);
    std::fill(s.given.begin(), s.given.begin() + kReturnPageEnd, Given::kReturnPage);
    s.sp = song.sp;
    s.inter = song.inter;
    s.init = init_called(song);
    // For example, hi_reg 0x12 and lo_reg 0x34 put 0x1234 in every register pair.
    const uint16_t pair = static_cast<uint16_t>(song.hi_reg << 8 | song.lo_reg);
    s.af = s.bc = s.de = s.hl = s.ix = s.iy = pair;
    s.pc = 0;
    // A song with no blocks returns here: refused is left as it was, and no driver is placed.
    if (song.blocks.empty()) return s;
    s.refused = false;
    for (const SongBlock& b : song.blocks) {
        bool from_file = false;
        const uint32_t length = copied(b, file, from_file);
        if (from_file && length > 0)
            std::memcpy(s.memory.data() + b.address, file.data() + static_cast<size_t>(b.data_at), length);
        // These bytes are marked kBlock even for a described song's block, which copies nothing
        // into memory.
        std::fill_n(s.given.begin() + b.address, length, Given::kBlock);
    }
    const std::vector<uint8_t> code = driver(s.init, s.inter);
    // The driver is written after the blocks, so it overwrites any block bytes from address 0 on.
    std::copy(code.begin(), code.end(), s.memory.begin());
    std::fill_n(s.given.begin(), code.size(), Given::kDriver);
    s.memory[kInterruptEntry] = 0xFB;  // EI; the page's RET follows
    s.given[kInterruptEntry] = Given::kDriver;
    // The byte after kInterruptEntry is marked as the driver's too, though it is not written here.
    s.given[kInterruptEntry + 1] = Given::kDriver;
    return s;
}

}  // namespace vortil
