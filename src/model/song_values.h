// SPDX-License-Identifier: GPL-3.0-or-later
// A song's values as players read them (data record, points record, block
// list): the one record every stage after the description carries. It is
// made from the model here and from an AY file by the AY reader.
#ifndef VORTIL_SONG_VALUES_H
#define VORTIL_SONG_VALUES_H

#include <cstdint>
#include <vector>

#include "model.h"

namespace vortil {

constexpr int kChannelCount = 4;
constexpr int32_t kNoBytes = -1;  // a block's data_at: no bytes in a file

struct SongBlock {
    uint16_t address = 0;
    uint16_t length = 0;   // as the block list gives it
    uint16_t in_file = 0;  // the part of it inside the file
    uint16_t loaded = 0;   // what a player copies: cut at the file's end and at 65535
    int32_t data_at = kNoBytes;  // where its bytes are in the AY file
};

struct SongValues {
    uint8_t channels[kChannelCount] = {0, 1, 2, 3};
    uint16_t song_length = 0;  // in frames of 1/50 s; 0: players use their default
    uint16_t fade_length = 0;
    uint8_t hi_reg = 0;  // the register bytes: A, B, D, H and their alternates get hi_reg
    uint8_t lo_reg = 0;
    uint16_t sp = 0;
    uint16_t init = 0;   // 0: the first block's address
    uint16_t inter = 0;  // 0: the song installs its own handler
    std::vector<SongBlock> blocks;  // in list order
};

// The values a described song gives its AY file: the blocks it loads
// (loaded_blocks), each whole in the file and cut at 65535 as players cut
// it, their bytes not known yet. A length written by the build (measured
// later) is the model's as it stands.
SongValues song_values(const SONG_struct& song);

}  // namespace vortil

#endif
