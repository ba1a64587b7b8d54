// SPDX-License-Identifier: GPL-3.0-or-later
// The AY reader subsystem: files vortil wrote, layouts it never writes,
// blocks cut as players cut them, and damaged bytes refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ay_reader.h"
#include "handmade_ay.h"
#include "unloadable_blocks.h"
#include "unpack_fixture.h"

#ifdef VORTIL_HAVE_GME
#include "gme_probe.h"
#endif

using namespace vortil;

namespace {

const std::string& first_example() {
    static const std::string bytes = [] {
        support::TempDir dir;
        support::write_file(dir / "GAME1.ini", support::kFirstExample);
        support::write_file(dir / "PLAYER.BIN", support::first_player());
        return unpacking::build_in(dir, "GAME1");
    }();
    return bytes;
}

struct Read {
    AyFile ay;
    std::string why;
    bool ok;
    explicit Read(const std::string& bytes) {
        const Outcome read = read_ay_file(bytes, ay);
        ok = read.ok();
        why = read.reason();
    }
};

TEST(AyReader, ReadsTheSecondWorkedExample) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini",
                        "creator=Me\nmisc=\"Demo disk\"\nallcodename1=PLAYER.BIN\nallcodestartaddr1=#8000\n"
                        "allstack=$F000\nalljpaddr=0x8000\nallintaddr=dummy\nnewsong=1\nsongname=Title\n"
                        "areg=1\nnewsong=2\nsongname=\"Game over\"\ncodename2=TUNE2.BIN\n"
                        "codestartaddr2=0xC000\nstartsong=this\nloreg=7\nsonglen=100\nfadelen=3\n"
                        "fileversion=2\nplayerversion=9\n");
    support::write_file(dir / "PLAYER.BIN", support::pattern(600, 1));
    support::write_file(dir / "TUNE2.BIN", support::pattern(1000, 2));
    const std::string bytes = unpacking::build_in(dir, "GAME1");
    ASSERT_EQ(bytes.size(), 1720u);
    Read r(bytes);
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(r.ay.warnings, std::vector<std::string>{});
    EXPECT_EQ(r.ay.version, 2);
    EXPECT_EQ(r.ay.player_version, 9);
    EXPECT_EQ(ay_text(bytes, r.ay.author), "Me");
    EXPECT_EQ(ay_text(bytes, r.ay.misc), "Demo disk");
    EXPECT_EQ(r.ay.first_song, 1);
    ASSERT_EQ(r.ay.songs.size(), 2u);
    const AySong& title = r.ay.songs[0];
    const AySong& over = r.ay.songs[1];
    EXPECT_EQ(ay_text(bytes, title.name), "Title");
    EXPECT_EQ(ay_text(bytes, over.name), "Game over");
    EXPECT_EQ(title.hi_reg, 1);
    EXPECT_EQ(title.lo_reg, 0);
    EXPECT_EQ(over.lo_reg, 7);
    EXPECT_EQ(over.song_length, 100);
    EXPECT_EQ(over.fade_length, 3);
    EXPECT_EQ(over.sp, 0xF000);
    EXPECT_EQ(over.init, 0x8000);
    EXPECT_EQ(over.inter, 0x1B);
    ASSERT_EQ(title.blocks.size(), 1u);
    ASSERT_EQ(over.blocks.size(), 2u);
    EXPECT_EQ(title.blocks[0].data_at, 120);
    EXPECT_EQ(over.blocks[0].data_at, 120);  // one copy, shared
    EXPECT_EQ(over.blocks[1].address, 0xC000);
    EXPECT_EQ(over.blocks[1].length, 1000);
    EXPECT_EQ(over.blocks[1].loaded, 1000);
    EXPECT_EQ(over.blocks[1].data_at, 720);
    EXPECT_EQ(title.list_end, 100);
    EXPECT_EQ(over.list_end, 120);
    int32_t records_end = 0;
    for (const AyExtent& e : r.ay.records) records_end = std::max(records_end, e.end);
    EXPECT_EQ(records_end, 120);  // everything before the copies is a record or the pad byte
}

TEST(AyReader, EveryTruncationBeforeTheCodeIsRefused) {
    const std::string& full = first_example();
    ASSERT_EQ(full.size(), 666u);
    for (size_t size = 0; size < 66; ++size) {
        SCOPED_TRACE(size);
        Read r(full.substr(0, size));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.why.rfind("not an AY file: ", 0), 0u) << r.why;
        EXPECT_TRUE(r.ay.songs.empty());
    }
    // From 66 on only the code is short: the block is cut where the file ends.
    for (size_t size : {66u, 67u, 400u, 665u}) {
        Read r(full.substr(0, size));
        ASSERT_TRUE(r.ok) << r.why;
        const SongBlock& block = r.ay.songs.at(0).blocks.at(0);
        EXPECT_EQ(block.length, 600);
        EXPECT_EQ(block.in_file, size - 66);
        EXPECT_EQ(block.loaded, size - 66);
        EXPECT_EQ(r.ay.warnings,
                  std::vector<std::string>{"song 0, block 1 (600 bytes at byte 66) runs past the end of the "
                                           "file: cut to " + std::to_string(size - 66) + " bytes"});
    }
}

TEST(AyReader, DamagedFilesAreRefusedWithTheirReason) {
    // Each case damages the first worked example (666 bytes: texts at 20
    // and 23, song table at 28, name at 32, data record at 38, points at
    // 52, block list at 58, code at 66).
    using Damage = std::function<void(Handmade&)>;
    const struct {
        const char* name;
        Damage damage;
        std::string why;
    } cases[] = {
        {"no magic", [](Handmade& h) { h.byte(7, 'X'); }, "not an AY file: it does not begin with ZXAYEMUL"},
        {"song table pointer 0", [](Handmade& h) { h.word(18, 0); }, "not an AY file: the song table pointer is 0"},
        {"song table past the end", [](Handmade& h) { h.word(18, 0x7FFF); },
         "not an AY file: the pointer at byte 18 to the song table leads outside the file"},
        {"song table before the start", [](Handmade& h) { h.word(18, 0x8000); },
         "not an AY file: the pointer at byte 18 to the song table leads outside the file"},
        {"256 songs in a table for one", [](Handmade& h) { h.songs(256); },
         "not an AY file: the song table at byte 28 runs past the end of the file"},
        {"author text outside", [](Handmade& h) { h.pointer(12, 666); },
         "not an AY file: the pointer at byte 12 to the author text leads outside the file"},
        {"misc text without its end", [](Handmade& h) { h.pointer(14, 665); h.byte(665, 'x'); },
         "not an AY file: the misc text at byte 665 has no closing zero byte"},
        // The name comes first in the file, but the song is dropped for its data record.
        {"name and data record outside", [](Handmade& h) { h.pointer(28, -1); h.pointer(30, 700); },
         "not an AY file: the pointer at byte 30 to the data record of song 0 leads outside the file"},
        {"name without its end, points record past the end", [](Handmade& h) {
             h.pointer(28, 665);
             h.byte(665, 'x');
             h.pointer(48, 662);
         },
         "not an AY file: the points record of song 0 at byte 662 runs past the end of the file"},
        {"data record outside", [](Handmade& h) { h.pointer(30, 700); },
         "not an AY file: the pointer at byte 30 to the data record of song 0 leads outside the file"},
        {"data record past the end", [](Handmade& h) { h.pointer(30, 660); },
         "not an AY file: the data record of song 0 at byte 660 runs past the end of the file"},
        {"points record past the end", [](Handmade& h) { h.pointer(48, 662); },
         "not an AY file: the points record of song 0 at byte 662 runs past the end of the file"},
        {"block list outside", [](Handmade& h) { h.word(50, 0x8000); },
         "not an AY file: the pointer at byte 50 to the block list of song 0 leads outside the file"},
        {"block list without its end", [](Handmade& h) { h.pointer(50, 664); h.word(664, 0x4000); },
         "not an AY file: the block list of song 0 at byte 664 runs past the end of the file"},
        {"block bytes outside", [](Handmade& h) { h.pointer(62, 667); },
         "not an AY file: the pointer at byte 62 to song 0, block 1 leads outside the file"},
        {"block bytes before the start", [](Handmade& h) { h.pointer(62, -2); },
         "not an AY file: the pointer at byte 62 to song 0, block 1 leads outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handmade h(0);
        h.bytes = first_example();
        c.damage(h);
        Read r(h.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.why, c.why);
    }
    EXPECT_EQ(Read(std::string(19, 'Z')).why, "not an AY file: shorter than the 20-byte header");
    EXPECT_EQ(Read(std::string(kAyMaxFileSize + 1, '\0')).why, "not an AY file: longer than 16 MiB");
}

// Players play a song whose name they cannot read: a file whose only song
// has a broken name is no less playable than one with a name.
TEST(AyReader, ASongWhoseOnlyFaultIsItsNameKeepsPlaying) {
    const struct {
        const char* name;
        std::function<void(Handmade&)> damage;
        std::string warning;
    } cases[] = {
        {"name outside", [](Handmade& h) { h.pointer(28, -1); },
         "the name of song 0 was dropped, the song is kept: the pointer at byte 28 to the name of song 0 leads "
         "outside the file"},
        {"name past the end", [](Handmade& h) { h.word(28, 0x7FFF); },
         "the name of song 0 was dropped, the song is kept: the pointer at byte 28 to the name of song 0 leads "
         "outside the file"},
        {"name without its end", [](Handmade& h) { h.pointer(28, 665); h.byte(665, 'x'); },
         "the name of song 0 was dropped, the song is kept: the name of song 0 at byte 665 has no closing zero "
         "byte"},
    };
    const Read whole(first_example());
    ASSERT_TRUE(whole.ok) << whole.why;
    const AySong& intact = whole.ay.songs.at(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handmade h(0);
        h.bytes = first_example();
        c.damage(h);
        Read r(h.bytes);
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_EQ(r.ay.warnings, std::vector<std::string>{c.warning});
        ASSERT_EQ(r.ay.songs.size(), 1u);
        const AySong& song = r.ay.songs[0];
        EXPECT_FALSE(song.dropped);
        EXPECT_EQ(song.name.at, -1);
        EXPECT_EQ(ay_text(h.bytes, song.name), "");
        // Everything a player loads is as in the undamaged file.
        EXPECT_EQ(song.init, intact.init);
        EXPECT_EQ(song.inter, intact.inter);
        EXPECT_EQ(song.sp, intact.sp);
        ASSERT_EQ(song.blocks.size(), intact.blocks.size());
        EXPECT_EQ(song.blocks[0].data_at, intact.blocks[0].data_at);
        EXPECT_EQ(song.blocks[0].loaded, intact.blocks[0].loaded);
    }
}

// Two songs of the second worked example (song entries at 33 and 37, names
// at 41 and 47, data records at 58 and 72, song 1's block list at 106 with
// its second block's pointer at 116).
std::string second_example() {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini",
                        "allcodename1=PLAYER.BIN\nallcodestartaddr1=#8000\nnewsong=1\nsongname=Title\n"
                        "newsong=2\nsongname=\"Game over\"\ncodename2=TUNE2.BIN\ncodestartaddr2=0xC000\n"
                        "creator=Me\nmisc=\"Demo disk\"\n");
    support::write_file(dir / "PLAYER.BIN", support::pattern(600, 1));
    support::write_file(dir / "TUNE2.BIN", support::pattern(1000, 2));
    return unpacking::build_in(dir, "GAME1");
}

TEST(AyReader, DamagedSongsAreDroppedOrCutAndTheWholeOnesKept) {
    const std::string whole = second_example();
    ASSERT_EQ(whole.size(), 1720u);
    const struct {
        const char* name;
        std::function<void(Handmade&)> damage;
        std::vector<bool> dropped;
        std::vector<std::string> names;
        std::vector<std::string> warnings;
    } cases[] = {
        {"a data record outside", [](Handmade& h) { h.pointer(35, 2000); }, {true, false}, {"Title", "Game over"},
         {"song 0 \"Title\" was dropped, as players cannot load it: the pointer at byte 35 to the data record of "
          "song 0 leads outside the file"}},
        {"block bytes outside, after a block that is cut", [](Handmade& h) {
             h.pointer(110, 1700);  // block 1: 600 bytes, 20 of them in the file
             h.pointer(116, 1721);
         },
         {false, true}, {"Title", "Game over"},
         {"song 1 \"Game over\" was dropped, as players cannot load it: the pointer at byte 116 to song 1, block 2 "
          "leads outside the file"}},
        {"a block list past the end", [](Handmade& h) { h.pointer(84, 1716); }, {false, true}, {"Title", "Game over"},
         {"song 1 \"Game over\" was dropped, as players cannot load it: the block list of song 1 at byte 1716 runs "
          "past the end of the file"}},
        {"a name without its end, and no data record", [](Handmade& h) {
             h.pointer(37, 1719);
             h.byte(1719, 'x');
             h.word(39, 0);
         },
         {false, false}, {"Title", ""},
         {"the name of song 1 was dropped, the song is kept: the name of song 1 at byte 1719 has no closing zero byte",
          "song 1 has no data record (its pointer is 0): it gets zero registers and no blocks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handmade h(0);
        h.bytes = whole;
        c.damage(h);
        Read r(h.bytes);
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_EQ(r.ay.warnings, c.warnings);
        ASSERT_EQ(r.ay.songs.size(), 2u);
        for (size_t s = 0; s < 2; ++s) {
            const AySong& song = r.ay.songs[s];
            EXPECT_EQ(song.dropped, c.dropped[s]);
            EXPECT_EQ(ay_text(h.bytes, song.name), c.names[s]);
            if (!song.dropped) continue;
            EXPECT_TRUE(song.blocks.empty());
            // Its reason is the one its warning gives.
            ASSERT_FALSE(song.dropped_why.empty());
            const std::string said = "as players cannot load it: " + song.dropped_why;
            EXPECT_TRUE(std::any_of(c.warnings.begin(), c.warnings.end(), [&said](const std::string& w) {
                return w.size() > said.size() && w.compare(w.size() - said.size(), said.size(), said) == 0;
            }));
            // Of a dropped song only the name is a record: its data record is not.
            const int32_t data = s == 0 ? 58 : 72;
            EXPECT_TRUE(std::none_of(r.ay.records.begin(), r.ay.records.end(),
                                     [data](const AyExtent& e) { return e.start == data; }));
            EXPECT_TRUE(std::any_of(r.ay.records.begin(), r.ay.records.end(),
                                    [&song](const AyExtent& e) { return e.start == song.name.at; }));
        }
    }
}

// A file whose records come in an order vortil never writes: texts last,
// pointers backwards, one data record and one block list shared by two
// songs, code at odd positions before the records.
TEST(AyReader, LayoutsVortilNeverWrites) {
    Handmade h(120);
    h.put(21, "ABCDEFG");          // block bytes at 21 (odd), 7 bytes
    h.songs(2, 1);
    h.pointer(18, 60);              // song table
    h.entry(60, 0, 100, 40);
    h.entry(60, 1, 106, 40);        // same data record
    h.data(40, 0x12, 0x34, 30, 68, 1000, 50);
    h.points(30, 0xF000, 0, 0x38);
    h.block(68, 0, 0xFFFC, 7, 21);  // passes 65535: players load 4 bytes
    h.block(68, 1, 0x9000, 0, 28);  // no bytes, at the end of the code
    h.word(80, 0);
    h.text(100, "one");
    h.text(106, "two");
    h.pointer(12, 110);
    h.text(110, "Author");
    h.pointer(14, 117);             // an empty misc text
    Read r(h.bytes);
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(ay_text(h.bytes, r.ay.author), "Author");
    EXPECT_EQ(ay_text(h.bytes, r.ay.misc), "");
    ASSERT_EQ(r.ay.songs.size(), 2u);
    for (const AySong& song : r.ay.songs) {
        EXPECT_EQ(song.hi_reg, 0x12);
        EXPECT_EQ(song.lo_reg, 0x34);
        EXPECT_EQ(song.song_length, 1000);
        EXPECT_EQ(song.fade_length, 50);
        EXPECT_EQ(song.sp, 0xF000);
        EXPECT_EQ(song.inter, 0x38);
        ASSERT_EQ(song.blocks.size(), 2u);
        EXPECT_EQ(song.blocks[0].data_at, 21);
        EXPECT_EQ(song.blocks[0].in_file, 7);
        EXPECT_EQ(song.blocks[0].loaded, 4);
        EXPECT_EQ(song.blocks[1].data_at, 28);
        EXPECT_EQ(song.blocks[1].loaded, 0);
        EXPECT_EQ(song.list_end, 82);
    }
    EXPECT_EQ(ay_text(h.bytes, r.ay.songs[1].name), "two");
    EXPECT_EQ(r.ay.warnings.size(), 2u);  // the cut block, once per song
    EXPECT_EQ(r.ay.warnings.at(0),
              "song 0, block 1 (address 65532, 7 bytes) passes address 65535: players load its first 4 bytes");
}

TEST(AyReader, ZeroPointersMeanNone) {
    Handmade h(0);
    h.bytes = first_example();
    h.word(12, 0);  // author
    h.word(28, 0);  // name
    Read texts(h.bytes);
    ASSERT_TRUE(texts.ok) << texts.why;
    EXPECT_EQ(texts.ay.author.at, -1);
    EXPECT_EQ(ay_text(h.bytes, texts.ay.songs[0].name), "");
    EXPECT_EQ(texts.ay.warnings, std::vector<std::string>{});

    const struct {
        size_t field;
        std::string warning;
        size_t blocks;
    } cases[] = {
        {30, "song 0 has no data record (its pointer is 0): it gets zero registers and no blocks", 0},
        {48, "song 0 has no points record (its pointer is 0): stack, init and interrupt address 0", 1},
        {50, "song 0 has no block list (its pointer is 0): it loads nothing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Handmade z(0);
        z.bytes = first_example();
        z.word(c.field, 0);
        Read r(z.bytes);
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_EQ(r.ay.warnings, std::vector<std::string>{c.warning});
        ASSERT_EQ(r.ay.songs.size(), 1u);
        EXPECT_EQ(r.ay.songs[0].blocks.size(), c.blocks);
    }
    // A block with a length and no bytes is no record left out: players
    // copy that length from nowhere, so the file's only song is dropped.
    Handmade z(0);
    z.bytes = first_example();
    z.word(62, 0);
    Read r(z.bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.why, "not an AY file: song 0, block 1 has a length but no bytes (its pointer is 0)");
}

// Every block shape of the table, in song 1: a shape players cannot load
// drops the song with its reason and keeps song 0; the others keep both.
// Game Music Emu is handed the song where that is safe: it refuses the
// songs the reader drops and plays the ones it keeps.
TEST(AyReader, BlockShapesPlayersCannotLoadDropTheirSong) {
    const std::string whole = second_example_for_shapes();
    ASSERT_EQ(whole.size(), 1720u);
#ifdef VORTIL_HAVE_GME
    support::TempDir dir;
#endif
    for (const BlockShape& shape : block_shapes()) {
        SCOPED_TRACE(shape.name);
        Handmade h(0);
        h.bytes = whole;
        shape.make(h);
        Read r(h.bytes);
        ASSERT_TRUE(r.ok) << r.why;
        ASSERT_EQ(r.ay.songs.size(), 2u);
        EXPECT_FALSE(r.ay.songs[0].dropped);
        const AySong& song = r.ay.songs[1];
        EXPECT_EQ(song.dropped, !shape.why.empty());
        EXPECT_EQ(song.dropped_why, shape.why);
        if (song.dropped) {
            EXPECT_TRUE(song.blocks.empty());
            EXPECT_EQ(r.ay.warnings.back(),
                      "song 1 \"Game over\" was dropped, as players cannot load it: " + shape.why);
        } else {
            ASSERT_EQ(song.blocks.size(), 2u);
            // What a kept block loads never comes from nowhere.
            for (const SongBlock& block : song.blocks) EXPECT_TRUE(block.data_at >= 0 || block.loaded == 0);
        }
        // Unpack follows the reader: a dropped song is left out.
        Unpacked unpacked;
        const Outcome made = unpack_ay_bytes(h.bytes, "shape.ay", "shape", unpacked);
        ASSERT_TRUE(made) << made.reason();
        EXPECT_EQ(unpacked.songs, song.dropped ? std::vector<int>{0} : (std::vector<int>{0, 1}));
#ifdef VORTIL_HAVE_GME
        if (!shape.safe_in_gme) continue;
        const std::string path = dir / "shape.ay";
        support::write_file(path, h.bytes);
        EXPECT_EQ(probe::measure(path, 0, 0.1, 0.3).error, "");
        EXPECT_EQ(probe::measure(path, 1, 0.1, 0.3).error.empty(), !song.dropped)
            << probe::measure(path, 1, 0.1, 0.3).error;
#endif
    }
}

// One song whose block list holds entries blocks at 0x8000, 0x8001, ...,
// each of length 0 and pointer 0, the list's end after them.
Handmade long_block_list(unsigned entries) {
    Handmade h(220);
    h.songs(1);
    h.pointer(18, 20);
    h.entry(20, 0, 0, 24);  // no name
    h.word(20, 0);
    h.data(24, 0, 0, 38, 44);
    h.points(38, 0, 0, 0);
    for (unsigned k = 0; k < entries; ++k) h.word(44 + 6 * k, 0x8000 + k);
    return h;
}

TEST(AyReader, SeventeenBlocksAreMarkedNotKept) {
    Read r(long_block_list(17).bytes);
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(r.ay.songs[0].blocks.size(), 16u);
    EXPECT_TRUE(r.ay.songs[0].more_blocks);
    EXPECT_EQ(r.ay.songs[0].blocks[15].address, 0x800F);
}

// Past the sixteenth block players still read the list to its end: an
// entry there they cannot load drops the song as one before it would (Game
// Music Emu follows such a pointer out of the file and crashes); here it is
// the file's only song, so the file is refused.
TEST(AyReader, BlocksPastTheSixteenthAreStillChecked) {
    const struct {
        const char* name;
        uint16_t length, pointer;  // of the eighteenth entry
        std::string why;           // "" : kept
    } cases[] = {
        {"kept", 0, 0, ""},
        {"a length and no bytes", 5, 0, "song 0, block 18 has a length but no bytes (its pointer is 0)"},
        {"bytes before the file", 5, 0x8000, "the pointer at byte 150 to song 0, block 18 leads outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handmade h = long_block_list(18);
        h.word(44 + 6 * 17 + 2, c.length);
        h.word(44 + 6 * 17 + 4, c.pointer);
        Read r(h.bytes);
        if (!c.why.empty()) {  // its only song: the file has none to play
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.why, "not an AY file: " + c.why);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_FALSE(r.ay.songs[0].dropped);
        EXPECT_TRUE(r.ay.songs[0].more_blocks);
    }
}

}  // namespace
