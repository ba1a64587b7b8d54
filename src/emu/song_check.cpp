// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_check.h"

#include "player_setup.h"

namespace vortil::emu {

namespace {

constexpr uint8_t kReturn = 0xC9;

}  // namespace

SongCheck check_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps) {
    SongCheck result;
    SongMachine machine(bytes, ay, song, caps.init_frames);
    if (!machine.loaded()) {
        result.refused = true;
        return result;
    }
    const SongValues& start = ay.songs[static_cast<size_t>(song)];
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
    for (const Event& e : result.events) {
        if (e.kind != EventKind::kStackOverSong) continue;
        const AtAddress at = player_gives(start, e.address);
        if (at.given == Given::kBlock) result.stack_block = start.blocks[static_cast<size_t>(at.block)].address;
        break;
    }
    return result;
}

}  // namespace vortil::emu
