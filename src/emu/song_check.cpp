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
uint16_t slides_to(const SongValues& start, uint16_t entry) {
    if (!call_misses_the_song(start, entry)) return 0;
    for (uint32_t a = entry; a < 0x10000; ++a) {
        const AtAddress at = player_gives(start, static_cast<uint16_t>(a));
        if (at.given == Given::kBlock) return static_cast<uint16_t>(a);
        if (at.given != Given::kFill || at.fill != kNop) return 0;
    }
    return 0;
}

}  // namespace

CheckWatch::CheckWatch(const AyFile& ay, int song, const Caps& caps)
    : ay_(ay), song_(song), frames_wanted_(caps.check_frames) {}

void CheckWatch::frame(const SongMachine&, const Frame& f) {
    if (!f.silent() && !result_.sound) {
        result_.sound = true;
        result_.first_sound = result_.frames_run;
    }
    ++result_.frames_run;
}

void CheckWatch::end(const SongMachine& machine, bool) {
    if (!machine.loaded()) {
        result_.refused = true;
        return;
    }
    // What the machine holds after the frames run: it runs no further for
    // this watch (the run ends it as soon as it has its frames).
    const SongValues& start = ay_.songs[static_cast<size_t>(song_)];
    result_.init = machine.init_address();
    result_.inter = start.inter;
    // Unless the song put code of its own there.
    result_.interrupt_does_nothing = start.inter != 0 &&
                                     player_gives(start, start.inter).given == Given::kReturnPage &&
                                     machine.peek(start.inter) == kReturn;
    result_.init_returned = machine.init_returned();
    result_.stack = start.sp;
    result_.events = machine.events();
    result_.lost = machine.lost_reads();
    if (result_.lost.addresses > 0) {
        for (size_t k = 0; k < start.blocks.size(); ++k) {
            const SongBlock& b = start.blocks[k];
            const uint32_t end = b.address + b.length;
            if (b.length == 0 || end > result_.lost.lowest) continue;
            if (result_.lost_block < 0 || end > result_.lost_block_end) {
                result_.lost_block = static_cast<int32_t>(k);
                result_.lost_block_address = b.address;
                result_.lost_block_end = end;
            }
        }
    }
    result_.init_slides_to = slides_to(start, result_.init);
    for (const Event& e : result_.events) {
        if (e.kind != EventKind::kStackOverSong) continue;
        const AtAddress at = player_gives(start, e.address);
        if (at.given == Given::kBlock) result_.stack_block = start.blocks[static_cast<size_t>(at.block)].address;
        break;
    }
}

SongCheck check_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps) {
    CheckWatch check(ay, song, caps);
    run_song(bytes, ay, song, caps, {&check});
    return check.result();
}

}  // namespace vortil::emu
