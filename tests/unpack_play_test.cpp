// SPDX-License-Identifier: GPL-3.0-or-later
// AY files laid out by hand (assembled with pasmo: texts after the songs,
// backward pointers, records and blocks shared between songs, odd
// alignment, six blocks, lengths and fades), unpacked by the built program
// and built again: Game Music Emu and a player's memory see the same.
#include <gtest/gtest.h>

#include "gme_probe.h"
#include "player_view.h"
#include "test_support.h"
#include "unpack_fixture.h"

namespace {

using unpacking::example;
using unpacking::unpack_and_build;

// Assembles a crafted AY source with pasmo; its code is the demo's.
std::string assemble(const std::string& source) {
    // The build puts the assembler's path here; a path holding NOTFOUND means it was not found,
    // and the message says how to get it. The check is EXPECT, not ASSERT, because gtest's ASSERT
    // macros can only be used in functions that return void.
    std::string pasmo = PASMO_PROGRAM;
    EXPECT_EQ(pasmo.find("NOTFOUND"), std::string::npos) << "pasmo is needed: run scripts/deps";
    // Each call assembles in a fresh directory, so the output of an earlier case cannot leak into
    // a later one.
    support::TempDir dir;
    const std::string fixtures = support::source_dir() + "/tests/fixtures/unpack/";
    // Every crafted source, the shared macro file and the two example binaries are copied side by
    // side, because the assembler runs in this directory and is given names relative to it.
    for (const char* name : {"ay_macros.inc", "foreign.asm", "shared.asm", "salvage.asm"})
        support::write_file(dir / name, support::read_file(fixtures + name));
    support::write_file(dir / "player.bin", example("player.bin"));
    support::write_file(dir / "tunes.bin", example("tunes.bin"));
    // --bin makes the assembler write plain bytes, with no loader format around them, to out.ay.
    support::Run run = support::run_program(dir.path(), {pasmo, "--bin", source, "out.ay"});
    // Both output streams are printed, so a failed assembly shows why.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return support::read_file(dir / "out.ay");
}

// Each case is a crafted file that is unpacked and built again. The bytes differ, so sameness is
// judged by what the probe reports for each track and by the start-up state and memory each song
// gives a player.
TEST(UnpackPlay, FilesLaidOutByHandPlayTheSame) {
    // source is the crafted file, tracks is the count the probe must find, and warnings is the
    // exact text unpack prints to stderr. In shared.asm, block 4 starts at 65520 with 32 bytes,
    // and 65536 - 65520 = 16 bytes fit below the top of memory. Both songs use that block, so each
    // song gets its own warning.
    const struct {
        const char* source;
        int tracks;
        std::string warnings;
    } cases[] = {
        {"foreign.asm", 3, ""},
        {"shared.asm", 2,
         "vortil: GAME1.ay: warning: song 0, block 4 (address 65520, 32 bytes) passes address 65535: players load "
         "its first 16 bytes\n"
         "vortil: GAME1.ay: warning: song 1, block 4 (address 65520, 32 bytes) passes address 65535: players load "
         "its first 16 bytes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A case that fails to assemble stops here, before unpack is run on an empty file.
        const std::string original = assemble(c.source);
        ASSERT_FALSE(original.empty());
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", original);
        support::Run run;
        // unpack_and_build leaves the input as original.ay and the rebuilt file as GAME1.ay in
        // dir, which is why the probe reads those two names below. run receives the unpack run's
        // output.
        const std::string rebuilt = unpack_and_build(dir, {"/unpack", "GAME1"}, &run);
        // Warnings are compared whole, so an extra or reworded warning fails the case.
        EXPECT_EQ(run.err, c.warnings);
        ASSERT_FALSE(rebuilt.empty()) << run.err;
        // Without this check, an unpack that copied the file through unchanged would pass every
        // comparison below.
        EXPECT_NE(rebuilt, original);  // vortil lays it out its own way

        // The probe loads each file as a music player would; an empty error means the load
        // succeeded.
        probe::FileInfo before = probe::load_info(dir / "original.ay");
        probe::FileInfo after = probe::load_info(dir / "GAME1.ay");
        ASSERT_EQ(before.error, "");
        ASSERT_EQ(after.error, "");
        // The original's count is checked first, so a crafted file that lost songs while
        // assembling cannot match an equally short rebuild.
        EXPECT_EQ(before.track_count, c.tracks);
        ASSERT_EQ(after.track_count, before.track_count);
        // Texts and both times must survive for every track, in the same track order.
        for (int t = 0; t < before.track_count; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(after.tracks[t].song, before.tracks[t].song);
            EXPECT_EQ(after.tracks[t].author, before.tracks[t].author);
            EXPECT_EQ(after.tracks[t].comment, before.tracks[t].comment);
            EXPECT_EQ(after.tracks[t].length_ms, before.tracks[t].length_ms);
            EXPECT_EQ(after.tracks[t].play_ms, before.tracks[t].play_ms);
        }

        // problems_of fills the AyFile it is given and returns the problems it finds. The crafted
        // file must have none either, so every one of its songs is compared below.
        vortil::AyFile a, b;
        EXPECT_EQ(view::problems_of(original, a), std::vector<std::string>{});
        EXPECT_EQ(view::problems_of(rebuilt, b), std::vector<std::string>{});
        // Header values travel through the description, so they must come back unchanged.
        EXPECT_EQ(b.version, a.version);
        EXPECT_EQ(b.player_version, a.player_version);
        EXPECT_EQ(b.first_song, a.first_song);
        // song_views gives, for each song, the registers, stack, entry points and memory a player
        // starts it with. The sizes are checked as equal before the loop, so va[s] and vb[s] are
        // both valid.
        const std::vector<view::SongView> va = view::song_views(original, a), vb = view::song_views(rebuilt, b);
        ASSERT_EQ(va.size(), vb.size());
        for (size_t s = 0; s < va.size(); ++s) {
            SCOPED_TRACE("song " + std::to_string(s));
            EXPECT_EQ(a.songs[s].song_length, b.songs[s].song_length);
            EXPECT_EQ(a.songs[s].fade_length, b.songs[s].fade_length);
            // Equal views mean the song starts the same way, wherever its blocks now lie in the
            // file.
            EXPECT_TRUE(va[s] == vb[s]);
            // A song that loads no block would make two views trivially equal; the crafted files
            // give every song at least one block.
            EXPECT_GT(va[s].blocks, 0u);
        }
    }
}

// A file with a song players cannot load, credits and filler bytes that no
// block loads, whole and cut short: unpacked and built again, every song
// kept plays as the song it was, the bytes no song loads are kept, and the
// rebuilt file warns about nothing.
TEST(UnpackPlay, SalvagedFilesPlayTheSameForEveryKeptSong) {
    const std::string whole = assemble("salvage.asm");
    ASSERT_EQ(whole.size(), 429u);  // the tunes at 321 and, song 3's own, at 375
    const std::string dropped2 =
        "vortil: GAME1.ay: warning: song 2 \"Lost\" was dropped, as players cannot load it: the pointer at byte 30 "
        "to the data record of song 2 leads outside the file\n";
    const struct {
        const char* name;
        std::string ay;
        std::vector<int> kept;  // the tracks of the original that the rebuilt file has, in order
        std::string warnings;
        std::vector<std::string> in_description;
    } cases[] = {
        {"whole", whole, {0, 1, 3}, dropped2,
         {"; 37 bytes at byte 160 of the AY file that no song loads, kept as they are: the text \"Ripped & converted "
          "by Nobody, 2026\\x0D\\x0A\"\nkeepfile=GAME1-1.bin\n",
          "; 16 bytes at byte 305 of the AY file that no song loads, kept as they are.\nkeepfile=GAME1-3.bin\n",
          "; Song 3 of the AY file (the songs players cannot load were dropped).\nnewsong=2\n", "startsong=2\n"}},
        {"cut in the tunes", whole.substr(0, 370), {0, 1},
         "vortil: GAME1.ay: warning: song 0, block 2 (54 bytes at byte 321) runs past the end of the file: cut to 49 "
         "bytes\n"
         "vortil: GAME1.ay: warning: song 1, block 2 (54 bytes at byte 321) runs past the end of the file: cut to 49 "
         "bytes\n" +
             dropped2 +
             "vortil: GAME1.ay: warning: song 3 \"Game over\" was dropped, as players cannot load it: the pointer at "
             "byte 156 to song 3, block 2 leads outside the file\n"
             "vortil: GAME1.ay: warning: the first song is 3, which was dropped: the description starts with song 0\n",
         // Song 3's records, dropped, stay apart from the credits beside them.
         {"; 12 bytes at byte 146 of the AY file that no song loads, kept as they are.\nkeepfile=GAME1-4.bin\n",
          "the text \"Ripped & converted by Nobody, 2026\\x0D\\x0A\"\nkeepfile=GAME1-5.bin\n",
          "; 16 bytes at byte 305 of the AY file that no song loads, kept as they are.\nkeepfile=GAME1-6.bin\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", c.ay);
        const support::Run unpacked = support::run_vortil(dir.path(), {"/unpack", "GAME1"});
        ASSERT_EQ(unpacked.status, 0) << unpacked.err;
        EXPECT_EQ(unpacked.err, c.warnings);
        const std::string description = support::read_file(dir / "GAME1.ini");
        for (const std::string& line : c.in_description)
            EXPECT_NE(description.find(line), std::string::npos) << line << description;
        std::filesystem::rename(dir / "GAME1.ay", dir / "original.ay");
        const support::Run built = support::run_vortil(dir.path(), {"GAME1"});
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        EXPECT_EQ(built.out, "");
        EXPECT_EQ(built.err, "");
        const std::string rebuilt = support::read_file(dir / "GAME1.ay");

        const probe::FileInfo before = probe::load_info(dir / "original.ay");
        const probe::FileInfo after = probe::load_info(dir / "GAME1.ay");
        ASSERT_EQ(before.error, "");
        ASSERT_EQ(after.error, "");
        EXPECT_EQ(before.track_count, 4);
        ASSERT_EQ(after.track_count, static_cast<int>(c.kept.size()));
        vortil::AyFile a, b;
        const vortil::Outcome ay_read = vortil::read_ay_file(c.ay, a);
        ASSERT_TRUE(ay_read) << ay_read.reason();
        EXPECT_EQ(view::problems_of(rebuilt, b), std::vector<std::string>{});
        const std::vector<view::SongView> va = view::song_views(c.ay, a), vb = view::song_views(rebuilt, b);
        for (size_t t = 0; t < c.kept.size(); ++t) {
            const int from = c.kept[t];
            SCOPED_TRACE("track " + std::to_string(from) + " now " + std::to_string(t));
            EXPECT_EQ(after.tracks[t].song, before.tracks[static_cast<size_t>(from)].song);
            EXPECT_EQ(after.tracks[t].length_ms, before.tracks[static_cast<size_t>(from)].length_ms);
            EXPECT_TRUE(vb[t] == va[static_cast<size_t>(from)]);
            const probe::Tone heard_before = probe::measure(dir / "original.ay", from, 0.1, 0.5);
            const probe::Tone heard_after = probe::measure(dir / "GAME1.ay", static_cast<int>(t), 0.1, 0.5);
            ASSERT_EQ(heard_before.error, "");
            EXPECT_GT(heard_before.level, 0.01);
            EXPECT_EQ(heard_after.level, heard_before.level);
            EXPECT_EQ(heard_after.frequency, heard_before.frequency);
        }
    }
}

}  // namespace
