// SPDX-License-Identifier: GPL-3.0-or-later
// Unpack on memory: descriptions vortil builds come back byte for byte,
// the description reads as a person would write it, and what it cannot
// carry is changed with one warning each.
#include "unpack.h"
#include "unpack_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "ay_input.h"
#include "ay_reader.h"
#include "failing_io.h"
#include "handmade_ay.h"
#include "player_view.h"
#include "unpack_fixture.h"

using namespace vortil;
using support::kSecondExample;
using support::pattern;
using unpacking::RoundTrip;

namespace {

// These are the code files any description case may name. The map is static and returned by
// reference, so it is built once. P and P2 hold the same bytes under two names, Z and Y hold none,
// BIG is 40000 bytes, and N opens with two zero bytes.
const std::map<std::string, std::string>& code_files() {
    static const std::map<std::string, std::string> files = {
        {"PLAYER.BIN", pattern(600, 1)}, {"TUNE2.BIN", pattern(1000, 2)}, {"P", pattern(100, 3)},
        {"P2", pattern(100, 3)},         {"Q", pattern(50, 4)},           {"Z", ""},
        {"Y", ""},                       {"BIG", pattern(40000, 5)},
        {"N", std::string("\0\0\1\2\3", 5)},  // opens with what looks like a zero word
    };
    return files;
}

// The shared defaults are written once, then count songs follow, each naming itself and setting
// areg to its own index. many_songs(256) gives songs 0 to 255, so the unpacked description holds
// newsong=255.
std::string many_songs(int count) {
    std::string text = "allcodename1=PLAYER.BIN\nallcodestartaddr1=0x8000\nallstack=0xFF00\n";
    for (int s = 0; s < count; ++s)
        text += "newsong=1\nsongname=S" + std::to_string(s) + "\nareg=" + std::to_string(s) + "\n";
    return text;
}

// This feeds the case that expects the first two code files both under codename1.
std::string sixteen_blocks() {
    // Q is registered before the list names P in block 1.
    std::string text = "newsong=1\ncodename2=Q\n";
    // Block b is at 0x8000 + 0x100 * b, so block 1 lands at 0x8100 and block 16 at 0x9000. Every
    // block but 2 names P, which fills all 16 slots of the list.
    for (int b = 1; b <= 16; ++b)
        text += "codename" + std::to_string(b) + "=" + (b == 2 ? "Q" : "P") + "\ncodestartaddr" +
                std::to_string(b) + "=" + std::to_string(0x8000 + 0x100 * b) + "\n";
    return text;
}

// Each case builds an AY file from a description, unpacks it and builds it again. The rebuilt
// bytes must equal the first build, so the unpacked description must carry everything the layout
// depends on.
TEST(Unpack, EveryFileVortilWritesComesBackByteForByte) {
    // The cases cover quoting, files registered through defaults, names without addresses, kept
    // files, files of no bytes, songs sharing defaults and a block running past 65535. In the
    // value case, fadelen=7 must come back as 0:00.14 and songlen=1 as 0:00.02, so a bare count
    // and a written-out time give the same bytes.
    const struct {
        const char* name;
        std::string description;
        std::vector<std::string> in_description;  // lines the description must hold
        // The expected warnings are listed in order; most cases expect none. The block at 0xFFC0
        // (65472) with 100 bytes warns because only 65536 - 65472 = 64 bytes fit, yet all 100
        // bytes are kept.
        std::vector<std::string> warnings;
    } cases[] = {
        {"first worked example", support::kFirstExample, {"songname=Tune\n", "codestartaddr1=0x8000\n"}, {}},
        {"second worked example", kSecondExample, {"allintaddr=0x001B\n", "startsong=1\n"}, {}},
        {"nothing in it", "newsong=1\n", {"newsong=0\n"}, {}},
        {"every value a song has",
         "fileversion=2\nplayerversion=#10\ncreator=Me\nnewsong=1\nareg=1\nloreg=2\nstack=3\njpaddr=4\n"
         "intaddr=5\nsonglen=3:05\nfadelen=7\ncodename1=P\ncodestartaddr1=0x4000\nnewsong=2\nsonglen=1\n"
         "newsong=3\nstartsong=2\n",
         {"fileversion=2\n", "playerversion=16\n", "loreg=2\n", "songlen=3:05\n", "fadelen=0:00.14\n",
          "songlen=0:00.02\n", "startsong=2\n"},
         {}},
        {"texts that need quotes",
         "creator=\"  lead\"\nmisc=\";not a remark\"\nnewsong=1\nsongname=\"\"quoted\"\"\nnewsong=2\n"
         "songname=\"tail \"\nnewsong=3\nsongname=a=b\t;c\nnewsong=4\nsongname=\"\t\"\n",
         {"creator=\"  lead\"\n", "misc=\";not a remark\"\n", "songname=\"\"quoted\"\"\n",
          "songname=\"tail \"\n", "songname=a=b\t;c\n", "songname=\"\t\"\n"},
         {}},
        {"a default registers a file the first song replaces",
         "allcodename1=P\nallcodestartaddr1=0x8000\nnewsong=1\ncodename1=Q\nnewsong=2\n",
         {"; Named here only so that the code files keep their order in the AY file.\n"
          "codename2=OUT/GAME1-1.bin\ncodename1=OUT/GAME1-2.bin\n"},
         {}},
        {"a name without an address registers it",
         "newsong=1\ncodename3=Q\ncodename1=P\ncodestartaddr1=0x8000\nnewsong=2\ncodename1=Q\n"
         "codestartaddr1=0x9000\n",
         {"codename2=OUT/GAME1-1.bin\ncodename1=OUT/GAME1-2.bin\n"},
         {}},
        {"a full list of 16 blocks registers on the block it names", sixteen_blocks(),
         {"codename1=OUT/GAME1-1.bin\ncodename1=OUT/GAME1-2.bin\ncodestartaddr1=0x8100\n",
          "codestartaddr16=0x9000\n"},
         {}},
        {"block 4 behind a gap, with and without a code file",
         "newsong=1\ncodename1=P\ncodestartaddr1=0x8000\ncodestartaddr4=0x9000\n"
         "newsong=2\ncodename1=P\ncodestartaddr1=0x8000\ncodename2=P\ncodename4=Q\ncodestartaddr4=0x9000\n",
         {"codestartaddr4=0x0001\n", "keepfile=OUT/GAME1-2.bin\n"},
         {}},
        {"keepfile before the defaults, among the songs and last",
         "allcodename1=P\nallcodestartaddr1=0x8000\nkeepfile=Q\nnewsong=1\nkeepfile=N\nnewsong=2\n"
         "codename2=TUNE2.BIN\ncodestartaddr2=0x9000\nkeepfile=Z\nkeepfile=BIG\nkeepfile=Q\n",
         {"allcodename1=OUT/GAME1-2.bin\nallcodestartaddr1=0x8000\n; 50 bytes at byte 94 of the AY file that no song "
          "loads, kept as they are.\nkeepfile=OUT/GAME1-1.bin\n",
          "keepfile=OUT/GAME1-3.bin\ncodename2=OUT/GAME1-4.bin\n", "keepfile=OUT/GAME1-5.bin\n"},
         {}},
        {"a kept file that a block loads too", "newsong=1\nkeepfile=P\ncodename1=P\ncodestartaddr1=0x8000\n",
         {"codename1=OUT/GAME1-1.bin\ncodestartaddr1=0x8000\n"},
         {}},
        {"files only blocks behind a list's end name",
         "newsong=1\ncodename1=P\ncodestartaddr1=0x8000\ncodename3=Q\ncodestartaddr3=0x9000\n"
         "codename6=Z\ncodestartaddr6=0xA000\ncodename7=Y\ncodestartaddr7=0xA000\n"
         "newsong=2\ncodename1=TUNE2.BIN\ncodestartaddr1=0x4000\ncodename9=P\ncodestartaddr9=1\n",
         {"keepfile=OUT/GAME1-2.bin\ncodename1=OUT/GAME1-3.bin\n"},
         {}},
        {"files of no bytes first, between and last",
         "newsong=1\ncodename1=Z\ncodestartaddr1=1\ncodename2=P\ncodestartaddr2=2\ncodename3=Y\n"
         "codestartaddr3=3\ncodename4=Q\ncodestartaddr4=4\nnewsong=2\ncodename1=Q\ncodestartaddr1=5\n"
         "codename6=Z\ncodestartaddr6=6\n",
         {},
         {}},
        {"a file of no bytes where a list ends, then unloaded bytes that open with a zero word",
         "newsong=1\ncodename1=Z\ncodestartaddr1=0x8000\ncodename3=N\ncodestartaddr3=0x9000\n",
         {"keepfile=OUT/GAME1-2.bin\n"},
         {}},
        {"a block past 65535 keeps all its bytes", "newsong=1\ncodename1=P\ncodestartaddr1=0xFFC0\n", {},
         {"song 0, block 1 (address 65472, 100 bytes) passes address 65535: players load its first 64 bytes"}},
        {"a block without a code file", "newsong=1\ncodestartaddr1=0x9000\ncodename2=Q\ncodestartaddr2=1\n",
         {"codestartaddr1=0x9000\ncodename2=OUT/GAME1-1.bin\n"},
         {}},
        {"the same bytes under two names stay two files",
         "newsong=1\ncodename1=P\ncodestartaddr1=1\ncodename2=P2\ncodestartaddr2=2\n",
         {"codename2=OUT/GAME1-2.bin\n"},
         {}},
        {"a big file last, where its pointer reaches it",
         "newsong=1\ncodename1=P\ncodestartaddr1=0x4000\ncodename2=BIG\ncodestartaddr2=0x5000\n", {}, {}},
        {"256 songs share their defaults", many_songs(256),
         {"allcodename1=OUT/GAME1-1.bin\nallcodestartaddr1=0x8000\n", "allstack=0xFF00\n", "newsong=255\n"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // RoundTrip builds the original from the description and the code files, unpacks it and
        // rebuilds it. why is checked to be empty before any result is used.
        RoundTrip rt(c.description, code_files());
        ASSERT_FALSE(rt.original.empty()) << rt.printed.out << rt.printed.err;
        ASSERT_EQ(rt.why, "");
        EXPECT_EQ(rt.unpacked.warnings, c.warnings);
        // On a mismatch, the unpacked description and both builds' output are printed, to show
        // what was lost.
        EXPECT_EQ(rt.rebuilt, rt.original) << rt.unpacked.description << rt.printed.out << rt.printed.err;
        // Lines are searched as substrings, so an expected string that joins neighbouring lines
        // also checks their order.
        for (const std::string& line : c.in_description)
            EXPECT_NE(rt.unpacked.description.find(line), std::string::npos) << line << rt.unpacked.description;
    }
}

// The whole text is fixed: the header remark, creator and misc, the shared defaults, one
// blank-separated paragraph per song, and startsong last.
TEST(Unpack, SecondWorkedExampleReadsAsAPersonWouldWriteIt) {
    RoundTrip rt(kSecondExample, code_files());
    EXPECT_EQ(rt.unpacked.description,
              "; Unpacked by vortil from GAME1.ay; \"vortil OUT/GAME1\" builds it again.\n"
              "creator=Me\n"
              "misc=Demo disk\n"
              "\n"
              "; What every song shares.\n"
              "allstack=0xF000\n"
              "alljpaddr=0x8000\n"
              "allintaddr=0x001B\n"
              "allcodename1=OUT/GAME1-1.bin\n"
              "allcodestartaddr1=0x8000\n"
              "\n"
              "newsong=0\n"
              "songname=Title\n"
              "areg=1\n"
              "\n"
              "newsong=1\n"
              "songname=Game over\n"
              "areg=0\n"
              "codename2=OUT/GAME1-2.bin\n"
              "codestartaddr2=0xC000\n"
              "\n"
              "startsong=1\n");
    // Code files are numbered in the order written: the shared player is file 1 and song 1's tune
    // is file 2.
    ASSERT_EQ(rt.unpacked.files.size(), 2u);
    EXPECT_EQ(rt.unpacked.files[0].name, "OUT/GAME1-1.bin");
    EXPECT_EQ(rt.unpacked.files[0].bytes, code_files().at("PLAYER.BIN"));
    EXPECT_EQ(rt.unpacked.files[1].bytes, code_files().at("TUNE2.BIN"));
}

// One song in a file laid out by hand: table at 20, data record at 24,
// points at 38, block list at 44, the name at 200 and code right after it
// (code bytes of the file's end, so that no byte is left that nothing loads).
Handmade one_song(const std::string& name, size_t code = 0) {
    // The file holds the name at 200, its terminating zero, then the code bytes. For example,
    // one_song("c", 3) gives 205 bytes: the name in 200 and 201, and code in 202 to 204. Callers
    // add blocks that point at 202 onward.
    Handmade h(200 + name.size() + 1 + code);
    h.songs(1);
    h.pointer(18, 20);
    h.entry(20, 0, 200, 24);
    h.data(24, 0, 0, 38, 44);
    h.points(38, 0xF000, 0x8000, 0);
    h.text(200, name);
    return h;
}

// Each case builds a file that unpack must change. It expects one warning per change, in a fixed
// order, a telltale line in the description, and a rebuild that succeeds.
TEST(Unpack, WhatADescriptionCannotCarryGetsOneWarning) {
    // After the line break and the 0x1A byte are handled, the name is cut to 199 bytes: "line
    // break" (10 bytes) plus 189 x's, as the expected songname shows.
    const std::string long_name = "line\r\nbreak\x1a" + std::string(250, 'x');
    const struct {
        const char* name;
        std::function<Handmade()> make;
        std::vector<std::string> warnings;
        std::string in_description;
    } cases[] = {
        {"name with line breaks, 0x1A and 261 bytes",
         [&] { return one_song(long_name); },
         {"the name of song 0 cannot be carried as it is: line breaks became blanks; 0x1A bytes were "
          "dropped; cut from 260 to 199 bytes"},
         "songname=line break" + std::string(189, 'x') + "\n"},
        {"channel bytes, special player, first song",
         [] {
             // Bytes 24 to 27, the start of song 0's data record, get the channel bytes 3, 2, 1,
             // 0. Word 10 gets 0x1234, which the warning reports as 4660. Byte 17 names song 5 as
             // the first song, though only song 0 exists.
             Handmade h = one_song("c");
             for (unsigned c = 0; c < 4; ++c) h.byte(24 + c, 3 - c);
             h.word(10, 0x1234);
             h.byte(17, 5);
             return h;
         },
         {"the special player pointer (4660) was dropped: a description cannot give one, and players ignore it",
          "the first song is 5, but the last song is 0: the description starts with song 0",
          "song 0 has the channel bytes 3, 2, 1, 0: a description gives 0, 1, 2, 3"},
         "songname=c\n"},
        {"seventeen blocks",
         [] {
             // Block k loads one byte at 0x8000 + k. The last address a description can give is
             // block 16's: 0x8000 + 15 = 0x800F.
             Handmade h = one_song("b", 16);  // block 17 is never read
             for (unsigned k = 0; k < 17; ++k) h.block(44, k, 0x8000 + k, 1, 202 + k);
             return h;
         },
         {"song 0 has more than 16 blocks: blocks 17 and later were dropped"},
         "codestartaddr16=0x800F\n"},
        {"more than 128 different code blocks",
         [] {
             // 9 songs of 16 blocks, each block its own byte: 144 code blocks
             // right after the last list.
             Handmade h(1198 + 144);
             // Data records are 14 bytes apart starting at 60, and block lists are 100 bytes apart
             // starting at 300. Every song shares the points record at 200 and has no name.
             h.songs(9);
             h.pointer(18, 20);
             for (unsigned s = 0; s < 9; ++s) {
                 const size_t data = 60 + 14 * s, list = 300 + 100 * s;
                 h.entry(20, s, 0, data);
                 h.word(20 + 4 * s, 0);
                 h.data(data, 0, 0, 200, list);
                 // The code of song s, block k is byte 1198 + 16 * s + k, ending at 1341, the
                 // file's last byte. The 128th block is song 7's block 16, so the last code file,
                 // GAME1-128.bin, appears as codename16.
                 for (unsigned k = 0; k < 16; ++k) h.block(list, k, 0x8000 + k, 1, 1198 + 16 * s + k);
             }
             return h;
         },
         {"more than 128 different code blocks: the bytes of 16 blocks past the 128th were dropped (those "
          "blocks now load nothing)"},
         "codename16=OUT/GAME1-128.bin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Here RoundTrip starts from bytes, not from a description. Since unpack changed
        // something, only a successful rebuild is checked, not equal bytes.
        RoundTrip rt(c.make().bytes);
        ASSERT_EQ(rt.why, "");
        EXPECT_EQ(rt.unpacked.warnings, c.warnings);
        EXPECT_NE(rt.unpacked.description.find(c.in_description), std::string::npos) << rt.unpacked.description;
        EXPECT_FALSE(rt.rebuilt.empty()) << rt.unpacked.description << rt.printed.out << rt.printed.err;
    }
}

// Every song of the rebuilt file starts as the song of the original that
// unpack says it is: registers, stack, entry points and memory.
void expect_player_equal(const RoundTrip& rt) {
    // rt.unpacked.songs maps each rebuilt song to the original song it came from, so dropped songs
    // leave no gap in the comparison.
    ASSERT_FALSE(rt.rebuilt.empty()) << rt.unpacked.description << rt.printed.out << rt.printed.err;
    AyFile original, rebuilt;
    // The original is only read, not checked with problems_of, because the damaged inputs have
    // problems on purpose. The rebuilt file must have none.
    const vortil::Outcome ay_read = read_ay_file(rt.original, original);
    ASSERT_TRUE(ay_read) << ay_read.reason();
    EXPECT_EQ(view::problems_of(rt.rebuilt, rebuilt), std::vector<std::string>{});
    const std::vector<view::SongView> before = view::song_views(rt.original, original);
    const std::vector<view::SongView> after = view::song_views(rt.rebuilt, rebuilt);
    // There is one view per kept song, so the count follows unpack's mapping, not the original's
    // song count.
    ASSERT_EQ(after.size(), rt.unpacked.songs.size());
    for (size_t s = 0; s < after.size(); ++s) {
        SCOPED_TRACE("song " + std::to_string(s));
        const size_t from = static_cast<size_t>(rt.unpacked.songs[s]);
        // No rebuilt song may map to a dropped one.
        EXPECT_FALSE(original.songs.at(from).dropped);
        EXPECT_TRUE(before.at(from) == after[s]);
        EXPECT_EQ(rebuilt.songs[s].song_length, original.songs[from].song_length);
    }
}

// songs songs, song s loading the one byte s at 0x8000, each byte's copy
// followed by a filler byte 0xEE that no block loads (but the last).
std::string one_byte_songs(unsigned songs) {
    // Layout: four-byte table entries from 20, 14-byte data records, one six-byte points record
    // that all songs share, eight-byte block lists, then two bytes per song. With 65 songs, the
    // code starts at 1716. Song s's byte is at 1716 + 2s and its filler at 1717 + 2s, and the file
    // is 1845 bytes.
    const size_t table = 20, data = table + 4 * songs, points = data + 14 * songs, lists = points + 6;
    const size_t code = lists + 8 * songs;
    Handmade h(code + 2 * songs - 1);
    h.songs(songs);
    h.pointer(18, static_cast<long>(table));
    h.points(points, 0xF000, 0x8000, 0x8000);
    for (unsigned s = 0; s < songs; ++s) {
        h.entry(table, s, 0, static_cast<long>(data + 14 * s));
        h.word(table + 4 * s, 0);  // no name
        h.data(data + 14 * s, s, 0, static_cast<long>(points), static_cast<long>(lists + 8 * s));
        h.block(lists + 8 * s, 0, 0x8000, 1, static_cast<long>(code + 2 * s));
        h.byte(code + 2 * s, s);
        // The last song has no filler, so the file ends on a loaded byte.
        if (s + 1 < songs) h.byte(code + 2 * s + 1, 0xEE);
    }
    return h.bytes;
}

// With 65 songs there are 65 loaded bytes and 64 fillers: 129 runs for 128 code files. The loaded
// blocks take 65 files and the fillers 63, so the last filler, at 1716 + 2 * 63 + 1 = 1843, is
// dropped. With 128 songs, the loaded bytes fill all 128 files and all 127 fillers are dropped,
// the first at 3355.
TEST(Unpack, LoadedBlocksComeFirstInThe128CodeFiles) {
    const struct {
        unsigned songs;
        std::vector<std::string> warnings;
    } cases[] = {
        {65,
         {"1 run of bytes that no block loads was dropped (1 byte at byte 1843): the 128 code files a description "
          "can name go to the blocks players load first"}},
        {128,
         {"127 runs of bytes that no block loads were dropped (127 bytes, the first at byte 3355): the 128 code "
          "files a description can name go to the blocks players load first"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.songs);
        RoundTrip rt(one_byte_songs(c.songs));
        ASSERT_EQ(rt.why, "");
        EXPECT_EQ(rt.unpacked.warnings, c.warnings);
        // Dropping unloaded bytes must not change what any block loads.
        EXPECT_FALSE(rt.unpacked.loads_changed);
        EXPECT_EQ(rt.unpacked.files.size(), 128u);
        expect_player_equal(rt);
    }
}

// Bytes that no block loads go into keepfile code files. The rebuilt file must still contain them
// and play the same.
TEST(Unpack, BytesNoSongLoadsAreKept) {
    const struct {
        const char* name;
        std::function<std::string()> make;
        std::string in_description;
        std::string kept;  // the bytes of the code file that keeps them
    } cases[] = {
        {"bytes after every block, where no block is free",
         [] {
             // There are 15 one-byte blocks at 202 to 216, then 183 bytes from 217; the file is
             // 200 + 2 + 198 = 400 bytes.
             Handmade h = one_song("u", 15 + 183);
             for (unsigned k = 0; k < 15; ++k) h.block(44, k, 0x8000 + k, 1, 202 + k);
             h.put(217, support::pattern(183, 7));
             return h.bytes;  // the list ends at block 16; bytes 217 to 399 are loaded by nothing
         },
         "; 183 bytes at byte 217 of the AY file that no song loads, kept as they are.\n"
         "keepfile=OUT/GAME1-16.bin\n",
         support::pattern(183, 7)},
        {"credits between the records",
         [] {
             // The 22 bytes at 100, ending in a zero, sit after the block list and before the
             // name. The single block loads the three code bytes at 202.
             Handmade h = one_song("c", 3);
             h.block(44, 0, 0x8000, 3, 202);
             h.put(100, std::string("Ripped by \"Someone\"\r\n\0", 22));
             return h.bytes;
         },
         "; 22 bytes at byte 100 of the AY file that no song loads, kept as they are: the text \"Ripped by "
         "\\\"Someone\\\"\\x0D\\x0A\"\nkeepfile=OUT/GAME1-2.bin\n",
         std::string("Ripped by \"Someone\"\r\n\0", 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoundTrip rt(c.make());
        ASSERT_EQ(rt.why, "");
        EXPECT_EQ(rt.unpacked.warnings, std::vector<std::string>{});
        EXPECT_NE(rt.unpacked.description.find(c.in_description), std::string::npos) << rt.unpacked.description;
        // The kept run is found by its content, because its file number depends on how many loaded
        // blocks come first: here it is GAME1-2, after the loaded block's GAME1-1.
        const auto kept = std::find_if(rt.unpacked.files.begin(), rt.unpacked.files.end(),
                                       [&c](const UnpackedFile& f) { return f.bytes == c.kept; });
        EXPECT_NE(kept, rt.unpacked.files.end());
        expect_player_equal(rt);
        // The kept bytes must appear in the rebuilt AY file itself, not only in a code file.
        EXPECT_NE(rt.rebuilt.find(c.kept), std::string::npos);
    }
}

TEST(Unpack, DamagedFilesKeepTheirWholeSongs) {
    // The second worked example (1720 bytes): song entries at 33 and 37,
    // song 1's second block (pointer at 116) loads the copy at 720.
    RoundTrip example(kSecondExample, code_files());
    // The size check anchors the byte offsets that the damage below relies on.
    ASSERT_EQ(example.original.size(), 1720u);
    // songs lists the original songs that are kept, in rebuilt order. Pointer targets of 1720 or
    // 1721 lie just past the file's last byte, and -5 lies before its first. Cutting to 700 leaves
    // block 1 (600 bytes at 120) with 700 - 120 = 580 bytes, and the copy at 720 that song 1's
    // block 2 loads falls off entirely.
    const struct {
        const char* name;
        std::function<void(Handmade&)> damage;
        std::vector<int> songs;
        std::vector<std::string> warnings;
    } cases[] = {
        {"song 0's data record outside", [](Handmade& h) { h.pointer(35, 1720); }, {1},
         {"song 0 \"Title\" was dropped, as players cannot load it: the pointer at byte 35 to the data record of "
          "song 0 leads outside the file"}},
        {"song 1's block bytes outside", [](Handmade& h) { h.pointer(116, 1721); }, {0},
         {"song 1 \"Game over\" was dropped, as players cannot load it: the pointer at byte 116 to song 1, block 2 "
          "leads outside the file",
          "the first song is 1, which was dropped: the description starts with song 0"}},
        {"song 1's name outside", [](Handmade& h) { h.pointer(37, -5); }, {0, 1},
         {"the name of song 1 was dropped, the song is kept: the pointer at byte 37 to the name of song 1 leads "
          "outside the file"}},
        {"cut to 700 bytes", [](Handmade& h) { h.bytes.resize(700); }, {0},
         {"song 0, block 1 (600 bytes at byte 120) runs past the end of the file: cut to 580 bytes",
          "song 1 \"Game over\" was dropped, as players cannot load it: the pointer at byte 116 to song 1, block 2 "
          "leads outside the file",
          "the first song is 1, which was dropped: the description starts with song 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Handmade starts empty and takes the example's bytes, so each damage edits a fresh copy.
        Handmade h(0);
        h.bytes = example.original;
        c.damage(h);
        RoundTrip rt(h.bytes);
        ASSERT_EQ(rt.why, "");
        EXPECT_EQ(rt.unpacked.songs, c.songs);
        EXPECT_EQ(rt.unpacked.warnings, c.warnings);
        expect_player_equal(rt);
    }
}

// Code files are named after the base; the first example has one code file, base-1.bin. A base of
// 193 characters gives 193 + 6 = 199 characters, the longest allowed, while 194 gives 200.
TEST(Unpack, NamesThatCannotNameCodeFiles) {
    RoundTrip rt(support::kFirstExample, {{"PLAYER.BIN", support::first_player()}});
    ASSERT_FALSE(rt.original.empty());
    struct Case {
        std::string bytes, base;
        Fault fault;
        const char* why;
    } const cases[] = {
        {rt.original, std::string(194, 'n'), Fault::kTooLong,
         "cannot be a code file name in a description (longer than 199 characters)"},
        {rt.original, std::string(193, 'n'), Fault::kNone, ""},
        {rt.original, "two\nlines", Fault::kRefused,
         "cannot be a code file name in a description (a line break or a 0x1A byte)"},
        {"ZXAYEMUL", "x", Fault::kRefused, "not an AY file: shorter than the 20-byte header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.substr(0, 20));
        Unpacked out;
        const Outcome done = unpack_ay_bytes(c.bytes, "x.ay", c.base, out);
        EXPECT_EQ(done.fault(), c.fault);
        EXPECT_EQ(done.reason(), c.why);
        // A description is produced exactly when unpack succeeds, never a partial one on failure.
        EXPECT_EQ(out.description.empty(), !done.ok());
    }
}

// An AY file opened as the commands open one: each way it can fail keeps
// its fault, and the reason is the words said after the file's name.
TEST(Unpack, AnAyFileThatCannotBeOpenedKeepsItsFault) {
    RoundTrip rt(support::kFirstExample, {{"PLAYER.BIN", support::first_player()}});
    ASSERT_FALSE(rt.original.empty());
    support::TempDir dir;
    const std::string good = dir / "good.ay", big = dir / "big.ay";
    const std::string short_one = dir / "short.ay", missing = dir / "missing.ay";
    support::write_file(good, rt.original);
    support::write_file(short_one, "ZXAYEMUL");
    support::write_file(big, "");
    // resize_file makes the file one byte longer than kAyMaxFileSize without writing its bytes.
    std::filesystem::resize_file(big, static_cast<uintmax_t>(kAyMaxFileSize) + 1);
    struct Case {
        std::string name;
        long fail_at;  // the file operation that fails, or 0
        Fault fault;
        int error;
        std::string why;
    } const cases[] = {
        {good, 0, Fault::kNone, 0, ""},
        {good, 1, Fault::kSystem, EIO, "cannot be read: " + std::string(std::strerror(EIO))},
        {missing, 0, Fault::kSystem, ENOENT, "cannot be read: " + std::string(std::strerror(ENOENT))},
        {big, 0, Fault::kTooLong, EFBIG, "not an AY file: longer than 16 MiB"},
        {short_one, 0, Fault::kRefused, 0, "not an AY file: shorter than the 20-byte header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " failing at " + std::to_string(c.fail_at));
        FailingIo io(c.fail_at);
        AyInput in;
        const Outcome opened = open_ay_file(io, c.name, in);
        EXPECT_EQ(opened.fault(), c.fault);
        // error carries the errno: EIO from the injected failure, ENOENT for the missing file,
        // EFBIG for the oversized one, and 0 for a refusal.
        EXPECT_EQ(opened.error(), c.error);
        EXPECT_EQ(opened.reason(), c.why);
        if (opened) {
            EXPECT_EQ(in.bytes, rt.original);
        }
        // A fresh FailingIo restarts the count, so load_ay_bytes meets the same failing operation.
        FailingIo io_again(c.fail_at);
        std::string bytes;
        const Outcome loaded = load_ay_bytes(io_again, c.name, bytes);
        // The bytes alone are not read by the AY reader: a short file loads.
        EXPECT_EQ(loaded.fault(), c.fault == Fault::kRefused ? Fault::kNone : c.fault);
    }
}

// Runs run_unpack on GAME1.ay in a temporary directory, with GAME1.ay and GAME1.ini as relative
// paths, and captures what it prints. status holds run_unpack's result.
struct UnpackRun {
    support::TempDir dir;
    int status = -1;
    support::Printed printed;

    UnpackRun(const std::string& ay, FileIo& io) {
        support::write_file(dir / "GAME1.ay", ay);
        RunSettings settings;
        settings.the_ay_path = "GAME1.ay";
        settings.the_ini_path = "GAME1.ini";
        support::InDir in(dir.path());
        printed = support::printed_by([&] { status = run_unpack(settings, support::console(), io); });
    }
};

// A counting run first learns how many file operations a clean unpack makes; then each operation
// is failed in turn. Every failure must leave only GAME1.ay behind.
TEST(Unpack, AllOrNothingWithEveryFileOperationFailingInTurn) {
    RoundTrip rt(kSecondExample, code_files());
    ASSERT_FALSE(rt.original.empty());
    // -1 fails nothing and only counts; counting.count is read below.
    FailingIo counting(-1);
    UnpackRun clean(rt.original, counting);
    ASSERT_EQ(clean.status, 0) << clean.printed.err;
    EXPECT_EQ(clean.printed.err, "");
    EXPECT_EQ(clean.dir.entries(), (std::vector<std::string>{"GAME1-1.bin", "GAME1-2.bin", "GAME1.ay", "GAME1.ini"}));
    EXPECT_EQ(support::read_file(clean.dir / "GAME1-2.bin"), code_files().at("TUNE2.BIN"));

    std::set<std::string> ops_failed;
    // n runs from 1 to the clean run's count, so each operation of an unpack is failed once.
    for (long n = 1; n <= counting.count; ++n) {
        FailingIo io(n);
        UnpackRun r(rt.original, io);
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + io.failed_op);
        ops_failed.insert(io.failed_op);
        if (io.failed_op == "code close") {  // a file that was only read: nothing is lost
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.dir.entries(), clean.dir.entries());
            continue;
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.dir.entries(), std::vector<std::string>{"GAME1.ay"});  // nothing written, no temporary
        const std::string& err = r.printed.err;
        // Operation 1 and the code size and code read operations belong to loading GAME1.ay, which
        // fails before anything is written.
        if (n == 1 || io.failed_op == "code size" || io.failed_op == "code read") {  // reading GAME1.ay
            EXPECT_EQ(err, "vortil: GAME1.ay: cannot be read: Input/output error\n");
            continue;
        }
        // A failed write is reported as no space left on the device; any other failed operation is
        // reported as an input/output error.
        const std::string reason = io.failed_op == "write" ? "No space left on device" : "Input/output error";
        // Which output file the message names depends on where the failure fell, so any of the
        // three is accepted.
        EXPECT_TRUE(err == "vortil: GAME1-1.bin: cannot be written (" + reason + "): nothing was unpacked\n" ||
                    err == "vortil: GAME1-2.bin: cannot be written (" + reason + "): nothing was unpacked\n" ||
                    err == "vortil: GAME1.ini: cannot be written (" + reason + "): nothing was unpacked\n")
            << err;
    }
    // The set shows that every kind of file operation was failed at least once.
    EXPECT_EQ(ops_failed, (std::set<std::string>{"code open", "code size", "code read", "code close", "create", "mode",
                                                 "write", "sync", "close", "rename"}));

    // run_unpack with no FileIo argument is checked here on a missing AY file: it ends with status
    // 2 and the system's message.
    support::TempDir empty;
    RunSettings settings;
    settings.the_ay_path = empty / "GAME1.ay";
    support::Printed p = support::printed_by([&] { EXPECT_EQ(run_unpack(settings, support::console()), 2); });
    EXPECT_EQ(p.err, "vortil: " + (empty / "GAME1.ay") + ": cannot be read: No such file or directory\n");
}

}  // namespace
