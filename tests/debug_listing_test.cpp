// SPDX-License-Identifier: GPL-3.0-or-later
#include "debug_listing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code_files.h"
#include "reader_fixture.h"

using namespace vortil;

namespace {

// Captures what debug_output prints to standard output for a model, so each test can compare the
// whole listing as one string.
std::string listing(const Model& m) {
    return support::stdout_of([&] { debug_output(m, support::console()); });
}

// Each block is shown as address,length padded to five digits: PLAYER.BIN at 32768 with its 512
// bytes gives 32768,00512, and unused blocks read 00000,00000.
TEST(DebugListing, ExampleListing) {
    Described d(
        "newsong=1\nsongname=Main tune\nstack=65280\njpaddr=49152\nintaddr=32768\n"
        "codename1=PLAYER.BIN\ncodestartaddr1=32768\ncodename2=TUNE1.BIN\ncodestartaddr2=49152\n",
        {{"PLAYER.BIN", std::string(512, 'p')}, {"TUNE1.BIN", std::string(4095, 't')}});
    // ASSERT stops the test here if the description was not read with result 0, so nothing below
    // runs against it.
    ASSERT_EQ(d.result, 0);
    // Lengths come from find_all_lengths over the held files; without this call the listing's
    // lengths would not reflect the file sizes.
    d.run([&] { find_all_lengths(*d.model, d.held, support::console()); });
    EXPECT_EQ(listing(*d.model),
              "Song 000:32768,00512 : 49152,04095 : 00000,00000 : 00000,00000\n"
              "Name    :Main tune (STARTSONG)\n"
              "A=000 : SP=65280 : INIT=49152 : INTER=32768\n"
              "000: 000 -> PLAYER.BIN\n"
              "001: 001 -> TUNE1.BIN\n"
              "002: NONE\n"
              "003: NONE\n"
              "\n"
              "000:PLAYER.BIN - USED\n"
              "001:TUNE1.BIN - USED\n");
}

// The kept file takes index 0 in the file table, ahead of PLAYER.BIN. It is listed twice, once
// USED and once KEPT, and the song's block therefore points to file 001.
TEST(DebugListing, KeptFilesGetALineOfTheirOwn) {
    Described d("keepfile=CREDITS.TXT\nnewsong=1\ncodename1=PLAYER.BIN\ncodestartaddr1=32768\n",
                {{"PLAYER.BIN", std::string(512, 'p')}, {"CREDITS.TXT", "Ripped"}});
    ASSERT_EQ(d.result, 0);
    d.run([&] { find_all_lengths(*d.model, d.held, support::console()); });
    EXPECT_EQ(listing(*d.model),
              "Song 000:32768,00512 : 00000,00000 : 00000,00000 : 00000,00000\n"
              "Name    : (STARTSONG)\n"
              "A=000 : SP=00000 : INIT=00000 : INTER=00000\n"
              "000: 001 -> PLAYER.BIN\n"
              "001: NONE\n"
              "002: NONE\n"
              "003: NONE\n"
              "\n"
              "000:CREDITS.TXT - USED\n"
              "000:CREDITS.TXT - KEPT\n"
              "001:PLAYER.BIN - USED\n");
}

// With first_song 7 beyond the last song, no block carries STARTSONG. An areg of 65535 prints as
// A=-01. A block with an address and length but no file leaves its line as NONE, and a file never
// marked used reads NOT USED.
TEST(DebugListing, Edges) {
    auto m = std::make_unique<Model>();
    reset_model(*m);
    m->AYhead.no_of_songs = 1;
    m->AYhead.first_song = 7;  // beyond the last song: no mark
    m->SONG[1].areg = 65535;
    m->SONG[1].addr[3] = 5;
    m->SONG[1].len[3] = 6;
    m->top_file = 1;
    std::strcpy(m->filename_list[0], "LOST.BIN");
    EXPECT_EQ(listing(*m),
              "Song 000:00000,00000 : 00000,00000 : 00000,00000 : 00000,00000\n"
              "Name    :\n"
              "A=000 : SP=00000 : INIT=00000 : INTER=00000\n"
              "000: NONE\n001: NONE\n002: NONE\n003: NONE\n"
              "\n"
              "Song 001:00000,00000 : 00000,00000 : 00000,00000 : 00005,00006\n"
              "Name    :\n"
              "A=-01 : SP=00000 : INIT=00000 : INTER=00000\n"
              "000: NONE\n001: NONE\n002: NONE\n003: NONE\n"
              "\n"
              "000:LOST.BIN - NOT USED\n");
    // no_of_songs counts from zero: 1 gave songs 000 and 001, and 255 gives 256 blocks. With
    // top_file 0 the file table is empty, so the text ends with the last song's blank line.
    m->AYhead.no_of_songs = 255;
    m->AYhead.first_song = 255;
    m->top_file = 0;
    std::string all = listing(*m);
    size_t blocks = 0;
    for (size_t at = all.find("Song "); at != std::string::npos; at = all.find("Song ", at + 1)) ++blocks;
    EXPECT_EQ(blocks, 256u);
    EXPECT_NE(all.find("Song 255:00000"), std::string::npos);
    EXPECT_NE(all.find("Name    : (STARTSONG)\n"), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 11), "003: NONE\n\n");
}

// A nonzero version adds a header line. LO, LEN and FADE show only for a song that sets one of
// them. A song line runs out to its highest block with an address or length.
TEST(DebugListing, LinesForLengthsRegistersVersionsAndBlocksBeyondFour) {
    auto m = std::make_unique<Model>();
    reset_model(*m);
    m->AYhead.no_of_songs = 2;
    m->AYhead.version = 3;
    // Song 0: low register and a fade only; blocks up to 6, block 5 empty.
    m->SONG[0].loreg = 7;
    m->SONG[0].fadelen = 100;
    // 0x8000 prints as 32768 and 0x9000 as 36864.
    m->SONG[0].addr[0] = 0x8000;
    m->SONG[0].len[0] = 10;
    m->SONG[0].addr[5] = 0x9000;
    m->SONG[0].len[5] = 20;
    // code_name_poi[5] = 0 ties block 5 to file 0, so its map line names SIX.BIN.
    m->SONG[0].code_name_poi[5] = 0;
    // Song 1: a length only; block 16.
    m->SONG[1].songlen = 9250;
    // An address of 1 in block 15 stretches song 1's line to sixteen blocks and its map to 015.
    m->SONG[1].addr[15] = 1;
    // Song 2: nothing new, so its lines stay as they always were.
    m->top_file = 1;
    std::strcpy(m->filename_list[0], "SIX.BIN");
    m->filename_used[0] = 1;
    const std::string classic = "000: NONE\n001: NONE\n002: NONE\n003: NONE\n";
    std::string twelve_none;
    // Pads to three digits (4 gives 004, 10 gives 010) and covers 004 through 014; 015 is added
    // separately.
    for (int y = 4; y < 15; ++y) twelve_none += (y < 10 ? "00" : "0") + std::to_string(y) + ": NONE\n";
    EXPECT_EQ(listing(*m),
              "FILE VERSION=003 : PLAYER VERSION=000\n\n"
              "Song 000:32768,00010 : 00000,00000 : 00000,00000 : 00000,00000 : 00000,00000 : 36864,00020\n"
              "Name    : (STARTSONG)\n"
              "A=000 : SP=00000 : INIT=00000 : INTER=00000 : LO=007 : LEN=00000 : FADE=00100\n"
              "000: NONE\n001: NONE\n002: NONE\n003: NONE\n004: NONE\n005: 000 -> SIX.BIN\n"
              "\n"
              "Song 001:00000,00000 : 00000,00000 : 00000,00000 : 00000,00000"
              " : 00000,00000 : 00000,00000 : 00000,00000 : 00000,00000 : 00000,00000 : 00000,00000"
              " : 00000,00000 : 00000,00000 : 00000,00000 : 00000,00000 : 00000,00000 : 00001,00000\n"
              "Name    :\n"
              "A=000 : SP=00000 : INIT=00000 : INTER=00000 : LO=000 : LEN=09250 : FADE=00000\n" +
                  classic + twelve_none + "015: NONE\n"
              "\n"
              "Song 002:00000,00000 : 00000,00000 : 00000,00000 : 00000,00000\n"
              "Name    :\n"
              "A=000 : SP=00000 : INIT=00000 : INTER=00000\n" +
                  classic +
              "\n"
              "000:SIX.BIN - USED\n");
    // The header still appears when only req_version is nonzero. Its 39 characters take both
    // versions and the blank line after them.
    m->AYhead.version = 0;
    m->AYhead.req_version = 255;
    EXPECT_EQ(listing(*m).substr(0, 39), "FILE VERSION=000 : PLAYER VERSION=255\n\n");
}

}  // namespace
