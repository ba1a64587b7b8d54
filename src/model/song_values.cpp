// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_values.h"

#include <algorithm>

namespace vortil {

SongValues song_values(const SONG_struct& song) {
    SongValues values;
    const uint8_t channels[kChannelCount] = {song.C0, song.C1, song.C2, song.C3};
    std::copy(std::begin(channels), std::end(channels), values.channels);
    values.song_length = song.songlen;
    values.fade_length = song.fadelen;
    // Only the low byte of areg is kept: 0x1234 gives 0x34.
    values.hi_reg = static_cast<uint8_t>(song.areg & 0xFFu);
    values.lo_reg = song.loreg;
    values.sp = song.sp;
    values.init = song.init;
    values.inter = song.inter;
    const int loaded = loaded_blocks(song);
    for (int y = 0; y < loaded; ++y) {
        SongBlock block;
        block.address = song.addr[y];
        // The whole length counts as in the file here; data_at stays kNoBytes until the bytes are
        // placed.
        block.length = block.in_file = song.len[y];
        // Cut at the top of memory: address 0xFF00 with length 0x200 loads 0x100 bytes.
        block.loaded = static_cast<uint16_t>(std::min<uint32_t>(song.len[y], 0x10000u - song.addr[y]));
        values.blocks.push_back(block);
    }
    return values;
}

}  // namespace vortil
