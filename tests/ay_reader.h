// SPDX-License-Identifier: GPL-3.0-or-later
// An AY file reader of the tests' own, written from the format and sharing
// no code with the writer: it follows every pointer, checks that it lands
// inside the file, and returns the file's content as plain values.
#ifndef VORTIL_TESTS_AY_READER_H
#define VORTIL_TESTS_AY_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace ayread {

struct Block {
    unsigned address = 0, length = 0;
    long data_at = -1;  // absolute position of the block's bytes, -1 for offset 0
};

struct Song {
    std::string name;
    unsigned channels[4] = {};
    unsigned song_length = 0, fade_length = 0;
    unsigned hi_reg = 0, lo_reg = 0;
    unsigned sp = 0, init = 0, inter = 0;
    std::vector<Block> blocks;
};

struct AyFile {
    std::vector<std::string> problems;  // empty when the file is sound
    unsigned version = 0, player_version = 0, special_player = 0;
    std::string author, misc;
    unsigned last_song = 0, first_song = 0;
    std::vector<Song> songs;
};

AyFile parse(const std::string& bytes);

}  // namespace ayread

#endif
