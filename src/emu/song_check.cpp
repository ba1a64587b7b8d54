// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_check.h"

#include "player_setup.h"

namespace vortil::emu {

namespace {

constexpr uint8_t kReturn = 0xC9;
constexpr uint8_t kNop = 0x00;

// Where a call of entry, into memory players fill with 0x00 (NOP), runs on
// into a block's code: the first address a block loads after it; 0 when
// it is no such call, or runs off the end of memory.
uint16_t slides_to(const SongStart& start, uint16_t entry) {
    if (!call_misses_the_song(start, entry)) return 0;
    for (uint32_t a = entry; a < 0x10000; ++a) {
        const AtAddress at = player_gives(start, static_cast<uint16_t>(a));
        if (at.given == Given::kBlock) return static_cast<uint16_t>(a);
        if (at.given != Given::kFill || at.fill != kNop) return 0;
    }
    return 0;
}

}  // namespace

SongCheck check_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps) {
    SongCheck result;
    SongMachine machine(bytes, ay, song, caps.init_frames);
    if (!machine.loaded()) {
        result.refused = true;
        return result;
    }
    const SongStart start = song_start(bytes, ay.songs[static_cast<size_t>(song)]);
    result.init = machine.init_address();
    result.inter = start.inter;
    for (int32_t frame = 0; frame < caps.check_frames; ++frame) {
        if (!machine.run_frame().silent() && !result.sound) {
            result.sound = true;
            result.first_sound = frame;
        }
        result.frames_run = frame + 1;
    }
    // Unless the song put code of its own there.
    result.interrupt_does_nothing = start.inter != 0 &&
                                    player_gives(start, start.inter).given == Given::kReturnPage &&
                                    machine.peek(start.inter) == kReturn;
    result.init_returned = machine.init_returned();
    result.stack = start.sp;
    result.events = machine.events();
    result.lost = machine.lost_reads();
    if (result.lost.addresses > 0) {
        for (size_t k = 0; k < start.blocks.size(); ++k) {
            const LoadedBlock& b = start.blocks[k];
            const uint32_t end = b.address + b.length;
            if (b.length == 0 || end > result.lost.lowest) continue;
            if (result.lost_block < 0 || end > result.lost_block_end) {
                result.lost_block = static_cast<int32_t>(k);
                result.lost_block_address = b.address;
                result.lost_block_end = end;
            }
        }
    }
    result.init_slides_to = slides_to(start, result.init);
    for (const Event& e : result.events) {
        if (e.kind != EventKind::kStackOverSong) continue;
        const AtAddress at = player_gives(start, e.address);
        if (at.given == Given::kBlock) result.stack_block = start.blocks[static_cast<size_t>(at.block)].address;
        break;
    }
    return result;
}

}  // namespace vortil::emu
