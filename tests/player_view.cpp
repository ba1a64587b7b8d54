// SPDX-License-Identifier: GPL-3.0-or-later
#include "player_view.h"

#include <algorithm>

namespace view {

std::vector<SongView> song_views(const std::string& bytes, const ayread::AyFile& ay) {
    std::vector<SongView> views;
    for (const ayread::Song& song : ay.songs) {
        SongView v;
        v.hi_reg = song.hi_reg;
        v.lo_reg = song.lo_reg;
        v.sp = song.sp;
        v.inter = song.inter;
        v.init = song.init != 0 || song.blocks.empty() ? song.init : song.blocks[0].address;
        v.blocks = static_cast<unsigned>(song.blocks.size());
        v.memory.assign(0x10000, '\0');
        std::fill(v.memory.begin(), v.memory.begin() + 0x100, '\xC9');
        std::fill(v.memory.begin() + 0x100, v.memory.begin() + 0x4000, '\xFF');
        for (const ayread::Block& block : song.blocks) {
            if (block.data_at < 0) continue;
            long length = std::min<long>(block.length, 0x10000L - block.address);
            length = std::min<long>(length, static_cast<long>(bytes.size()) - block.data_at);
            if (length > 0)
                v.memory.replace(block.address, static_cast<size_t>(length), bytes, static_cast<size_t>(block.data_at),
                                 static_cast<size_t>(length));
        }
        views.push_back(v);
    }
    return views;
}

}  // namespace view
