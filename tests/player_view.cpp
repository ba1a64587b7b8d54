// SPDX-License-Identifier: GPL-3.0-or-later
#include "player_view.h"

#include <algorithm>

namespace view {

std::vector<std::string> problems_of(const std::string& bytes, vortil::AyFile& ay) {
    // A refusal from the reader returns its reason alone, and no song is checked.
    if (const vortil::Outcome read = vortil::read_ay_file(bytes, ay); !read) return {read.reason()};
    std::vector<std::string> problems;
    for (size_t s = 0; s < ay.songs.size(); ++s) {
        const vortil::AySong& song = ay.songs[s];
        const std::string which = "song " + std::to_string(s);
        if (song.dropped) problems.push_back(which + ": players cannot load it");
        // A block whose bytes in the file fall short of its length runs past the end of the file.
        for (size_t k = 0; k < song.blocks.size(); ++k)
            if (song.blocks[k].in_file != song.blocks[k].length)
                problems.push_back(which + ", block " + std::to_string(k + 1) + ": its bytes leave the file");
        if (song.more_blocks) problems.push_back(which + ": block list without its end");
    }
    return problems;
}

std::vector<SongView> song_views(const std::string& bytes, const vortil::AyFile& ay) {
    std::vector<SongView> views;
    for (const vortil::AySong& song : ay.songs) {
        SongView v;
        v.hi_reg = song.hi_reg;
        v.lo_reg = song.lo_reg;
        v.sp = song.sp;
        v.inter = song.inter;
        // Init 0 becomes the first block's address; a song with no blocks keeps 0.
        v.init = song.init != 0 || song.blocks.empty() ? song.init : song.blocks[0].address;
        v.blocks = static_cast<unsigned>(song.blocks.size());
        // Addresses 0x0000–0x00FF hold 0xC9 (the return page), 0x0100–0x3FFF hold 0xFF, and the
        // rest stay zero until blocks load.
        v.memory.assign(vortil::kAddressSpace, '\0');
        std::fill(v.memory.begin(), v.memory.begin() + 0x100, '\xC9');
        std::fill(v.memory.begin() + 0x100, v.memory.begin() + 0x4000, '\xFF');
        for (const vortil::SongBlock& block : song.blocks) {
            // Blocks with no offset in the file or nothing loaded leave the fill as it is.
            if (block.data_at < 0 || block.loaded == 0) continue;
            // Blocks load in list order, so where two overlap the later one's bytes win, as at
            // 0x80F0 over a block from 0x8000.
            v.memory.replace(block.address, block.loaded, bytes, static_cast<size_t>(block.data_at), block.loaded);
        }
        views.push_back(v);
    }
    return views;
}

}  // namespace view
