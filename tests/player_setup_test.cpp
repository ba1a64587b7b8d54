// SPDX-License-Identifier: GPL-3.0-or-later
// What players give a song before it runs: the answer at every address,
// the stack's first push, the entry points, and the song of an AY file
// as far as players load it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "ay_reader.h"
#include "player_setup.h"

namespace {

using namespace vortil;

// Blocks at 0x8000 (0x100 bytes), 0x80F0 (0x20 bytes, over the first's
// end) and 0xFFF0 (to the last address); the bytes are not known.
SongValues three_blocks(uint16_t sp = 0xF000) {
    SongValues song;
    song.sp = sp;
    for (const auto& [address, loaded] : {std::pair<uint16_t, uint16_t>{0x8000, 0x100}, {0x80F0, 0x20}, {0xFFF0, 0x10}}) {
        SongBlock block;
        block.address = address;
        block.loaded = loaded;
        song.blocks.push_back(block);
    }
    return song;
}

TEST(PlayerSetup, WhatPlayersGiveAtAnAddress) {
    const SongValues song = three_blocks();
    const struct {
        uint16_t address;
        Given given;
        int block;
        uint8_t fill;
    } cases[] = {
        {0x0000, Given::kReturnPage, -1, 0xC9}, {0x001B, Given::kReturnPage, -1, 0xC9},
        {0x00FF, Given::kReturnPage, -1, 0xC9}, {0x0100, Given::kFill, -1, 0xFF},
        {0x3FFF, Given::kFill, -1, 0xFF},       {0x4000, Given::kFill, -1, 0x00},
        {0x7FFF, Given::kFill, -1, 0x00},       {0x8000, Given::kBlock, 0, 0},
        {0x80EF, Given::kBlock, 0, 0},          {0x80F0, Given::kBlock, 1, 0},  // the later block's byte
        {0x80FF, Given::kBlock, 1, 0},          {0x810F, Given::kBlock, 1, 0},
        {0x8110, Given::kFill, -1, 0x00},       {0xFFFF, Given::kBlock, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const AtAddress at = player_gives(song, c.address);
        EXPECT_EQ(at.given, c.given);
        EXPECT_EQ(at.block, c.block);
        if (c.given != Given::kBlock) {
            EXPECT_EQ(at.fill, c.fill);
        }
    }
}

// The driver's CALL of init writes its return address at sp-1 and sp-2.
TEST(PlayerSetup, TheStacksFirstPush) {
    const struct {
        uint16_t sp;
        int block;
    } cases[] = {
        {0xF000, -1},  // nothing loaded below
        {0x8000, -1},  // right below the first block
        {0x8001, 0},   // sp-1 is its first byte
        {0x8111, 1},   // sp-2 only: the second block's last byte
        {0x8112, -1},
        {0x0000, 2},   // from 0 the stack wraps to 0xFFFF
        {0x0001, 2},   // sp-1 in the RET page, sp-2 the third block's last byte
    };
    for (const auto& c : cases) EXPECT_EQ(block_under_first_push(three_blocks(c.sp)), c.block) << c.sp;
}

// A call of an entry point runs song code when a block loads it, and does
// nothing harmful in the RET page (dummy); elsewhere it runs into the fill.
TEST(PlayerSetup, EntryPoints) {
    SongValues song = three_blocks();
    const struct {
        uint16_t entry;
        bool misses;
    } cases[] = {{0x001B, false}, {0x0000, false}, {0x00FF, false}, {0x0100, true},
                 {0x8000, false}, {0x8110, true},  {0xFFFF, false}};
    for (const auto& c : cases) EXPECT_EQ(call_misses_the_song(song, c.entry), c.misses) << c.entry;
    EXPECT_EQ(init_called(song), 0x8000);  // init 0: the first block's address
    song.init = 0x001B;
    EXPECT_EQ(init_called(song), 0x001B);
}

// A song of an AY file: each block as far as the reader says players load
// it, never past the file's end; the memory and registers players start
// it with.
TEST(PlayerSetup, ASongOfAnAyFile) {
    const std::string bytes = "..ABCDEF";
    AySong song;
    song.hi_reg = 0x12;
    song.lo_reg = 0x34;
    song.sp = 0xF000;
    song.inter = 0x001B;
    SongBlock a;
    a.address = 0x8000;
    a.loaded = 4;
    a.data_at = 2;  // ABCD
    SongBlock b;
    b.address = 0x8002;
    b.loaded = 100;  // claims more than the file has: EF only
    b.data_at = 6;
    SongBlock none;  // no bytes: loads nothing
    none.address = 0x9000;
    none.loaded = 0;
    song.blocks = {a, b, none};
    const PlayerSetup setup = player_setup(song, bytes);
    // Block 2 loads the 2 bytes the file has, block 3 nothing.
    EXPECT_EQ(std::count(setup.given.begin() + 0x8002, setup.given.begin() + 0x8064, Given::kBlock), 2);
    EXPECT_EQ(std::count(setup.given.begin() + 0x9000, setup.given.begin() + 0x9100, Given::kBlock), 0);
    ASSERT_FALSE(setup.refused);
    EXPECT_EQ(setup.init, 0x8000);
    EXPECT_EQ(setup.af, 0x1234);
    EXPECT_EQ(setup.ix, 0x1234);
    EXPECT_EQ(setup.sp, 0xF000);
    const std::string loaded(setup.memory.begin() + 0x8000, setup.memory.begin() + 0x8005);
    EXPECT_EQ(loaded, std::string("ABEF") + '\0');
    EXPECT_EQ(setup.given[0x8003], Given::kBlock);
    EXPECT_EQ(setup.given[0x8004], Given::kFill);
    EXPECT_EQ(setup.given[0x9000], Given::kFill);
    EXPECT_EQ(setup.given[0x0001], Given::kDriver);
    EXPECT_EQ(setup.memory[0x0009], 0x1B);  // the driver calls the interrupt routine at 0x001B
    EXPECT_EQ(setup.given[0x001B], Given::kReturnPage);
    EXPECT_EQ(setup.memory[0x001B], 0xC9);
    song.blocks.clear();
    EXPECT_TRUE(player_setup(song, bytes).refused);
}

}  // namespace
