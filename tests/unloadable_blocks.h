// SPDX-License-Identifier: GPL-3.0-or-later
// Block shapes in song 1 of the second worked example, each as the reader
// must take it: the shapes players cannot load drop the song with their
// reason, the others keep it. The reader's tests, the player client's and
// Game Music Emu's share the table.
//
// The example (second_example_for_shapes): song entries at 33 and 37, data
// records at 58 and 72 (song 1's block list pointer at 84), song 1's block
// list at 106 (block 1: length at 108, bytes pointer at 110; block 2:
// length at 114, bytes pointer at 116), 1720 bytes in all.
#ifndef VORTIL_TESTS_UNLOADABLE_BLOCKS_H
#define VORTIL_TESTS_UNLOADABLE_BLOCKS_H

#include <functional>
#include <string>
#include <vector>

#include "handmade_ay.h"
#include "unpack_fixture.h"

inline std::string second_example_for_shapes() {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini",
                        "allcodename1=PLAYER.BIN\nallcodestartaddr1=#8000\nnewsong=1\nsongname=Title\n"
                        "newsong=2\nsongname=\"Game over\"\ncodename2=TUNE2.BIN\ncodestartaddr2=0xC000\n"
                        "creator=Me\nmisc=\"Demo disk\"\n");
    support::write_file(dir / "PLAYER.BIN", support::pattern(600, 1));
    support::write_file(dir / "TUNE2.BIN", support::pattern(1000, 2));
    return unpacking::build_in(dir, "GAME1");
}

struct BlockShape {
    const char* name;
    std::function<void(Handmade&)> make;
    std::string why;         // why players cannot load song 1; "" when they can
    bool safe_in_gme;        // Game Music Emu can be handed song 1 without crashing
};

inline std::vector<BlockShape> block_shapes() {
    return {
        {"block 2 with a length and bytes pointer 0", [](Handmade& h) { h.word(116, 0); },
         "song 1, block 2 has a length but no bytes (its pointer is 0)", false},
        {"block 1 with a length and bytes pointer 0", [](Handmade& h) { h.word(110, 0); },
         "song 1, block 1 has a length but no bytes (its pointer is 0)", false},
        {"bytes pointer past the end", [](Handmade& h) { h.pointer(116, 1721); },
         "the pointer at byte 116 to song 1, block 2 leads outside the file", false},
        {"bytes pointer before the start", [](Handmade& h) { h.pointer(116, -2); },
         "the pointer at byte 116 to song 1, block 2 leads outside the file", false},
        {"block list pointer outside", [](Handmade& h) { h.pointer(84, 1800); },
         "the pointer at byte 84 to the block list of song 1 leads outside the file", true},
        {"block list past the end", [](Handmade& h) { h.pointer(84, 1716); },
         "the block list of song 1 at byte 1716 runs past the end of the file", false},
        // Shapes players load.
        {"block 2 of no length with bytes pointer 0", [](Handmade& h) { h.word(114, 0), h.word(116, 0); }, "",
         true},
        {"block 2 cut at the end of the file", [](Handmade& h) { h.pointer(116, 1700); }, "", true},
    };
}

#endif
