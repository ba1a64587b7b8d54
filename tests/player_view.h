// SPDX-License-Identifier: GPL-3.0-or-later
// What a player sets up when a song of an AY file starts, computed from
// what vortil's AY reader read, the way Game Music Emu does it: the
// registers, the stack, the entry points and the 64 KiB memory image the
// blocks load into. Two files that give every song the same view play the
// same.
#ifndef VORTIL_TESTS_PLAYER_VIEW_H
#define VORTIL_TESTS_PLAYER_VIEW_H

#include <string>
#include <vector>

#include "ay_reader.h"

namespace view {

struct SongView {
    unsigned hi_reg = 0, lo_reg = 0, sp = 0, init = 0, inter = 0;
    unsigned blocks = 0;
    std::string memory;  // 65536 bytes

    bool operator==(const SongView& o) const {
        return hi_reg == o.hi_reg && lo_reg == o.lo_reg && sp == o.sp && init == o.init &&
               inter == o.inter && blocks == o.blocks && memory == o.memory;
    }
};

// Reads bytes into ay with vortil's reader and says what keeps them from
// being a whole AY file: the reader's refusal, a song it dropped, a block
// whose bytes run past the end of the file, a block list longer than a
// description can give.
// Empty when there is nothing.
std::vector<std::string> problems_of(const std::string& bytes, vortil::AyFile& ay);

// One view per song. Each block loads what the reader says a player loads
// (SongBlock.loaded); init 0 means the first block's address.
std::vector<SongView> song_views(const std::string& bytes, const vortil::AyFile& ay);

}  // namespace view

#endif
