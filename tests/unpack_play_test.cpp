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
    std::string pasmo = PASMO_PROGRAM;
    EXPECT_EQ(pasmo.find("NOTFOUND"), std::string::npos) << "pasmo is needed: run scripts/deps";
    support::TempDir dir;
    const std::string fixtures = support::source_dir() + "/tests/fixtures/unpack/";
    for (const char* name : {"ay_macros.inc", "foreign.asm", "shared.asm"})
        support::write_file(dir / name, support::read_file(fixtures + name));
    support::write_file(dir / "player.bin", example("player.bin"));
    support::write_file(dir / "tunes.bin", example("tunes.bin"));
    support::Run run = support::run_program(dir.path(), {pasmo, "--bin", source, "out.ay"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return support::read_file(dir / "out.ay");
}

TEST(UnpackProgram, FilesLaidOutByHandPlayTheSame) {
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
        const std::string original = assemble(c.source);
        ASSERT_FALSE(original.empty());
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", original);
        support::Run run;
        const std::string rebuilt = unpack_and_build(dir, {"/unpack", "GAME1"}, &run);
        EXPECT_EQ(run.err, c.warnings);
        ASSERT_FALSE(rebuilt.empty()) << run.err;
        EXPECT_NE(rebuilt, original);  // vortil lays it out its own way

        probe::FileInfo before = probe::load_info(dir / "original.ay");
        probe::FileInfo after = probe::load_info(dir / "GAME1.ay");
        ASSERT_EQ(before.error, "");
        ASSERT_EQ(after.error, "");
        EXPECT_EQ(before.track_count, c.tracks);
        ASSERT_EQ(after.track_count, before.track_count);
        for (int t = 0; t < before.track_count; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(after.tracks[t].song, before.tracks[t].song);
            EXPECT_EQ(after.tracks[t].author, before.tracks[t].author);
            EXPECT_EQ(after.tracks[t].comment, before.tracks[t].comment);
            EXPECT_EQ(after.tracks[t].length_ms, before.tracks[t].length_ms);
            EXPECT_EQ(after.tracks[t].play_ms, before.tracks[t].play_ms);
        }

        vortil::AyFile a, b;
        EXPECT_EQ(view::problems_of(original, a), std::vector<std::string>{});
        EXPECT_EQ(view::problems_of(rebuilt, b), std::vector<std::string>{});
        EXPECT_EQ(b.version, a.version);
        EXPECT_EQ(b.player_version, a.player_version);
        EXPECT_EQ(b.first_song, a.first_song);
        const std::vector<view::SongView> va = view::song_views(original, a), vb = view::song_views(rebuilt, b);
        ASSERT_EQ(va.size(), vb.size());
        for (size_t s = 0; s < va.size(); ++s) {
            SCOPED_TRACE("song " + std::to_string(s));
            EXPECT_EQ(a.songs[s].song_length, b.songs[s].song_length);
            EXPECT_EQ(a.songs[s].fade_length, b.songs[s].fade_length);
            EXPECT_TRUE(va[s] == vb[s]);
            EXPECT_GT(va[s].blocks, 0u);
        }
    }
}

}  // namespace
