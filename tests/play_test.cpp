// SPDX-License-Identifier: GPL-3.0-or-later
// Files made by vortil, loaded and played by Game Music Emu: the track
// count and texts a player shows, and each song's tone at the pitch its
// tune data asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "gme_probe.h"
#include "test_support.h"

namespace {

constexpr double kAyClock = 1773400;

double pitch(unsigned period) { return kAyClock / (16.0 * period); }

struct Expected {
    std::string name;
    unsigned period;
    int length_ms = 0;  // the length the file gives the track, 0 for none
};

// Makes the AY file in a fresh directory and checks what the player sees.
void expect_plays(const std::string& description, const std::map<std::string, std::string>& files,
                  const std::string& author, const std::string& misc, const std::vector<Expected>& songs) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", description);
    for (const auto& [name, bytes] : files) support::write_file(dir / name, bytes);
    support::Run run = support::run_vortil(dir.path(), {"GAME1"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    probe::FileInfo info = probe::load_info(dir / "GAME1.ay");
    ASSERT_EQ(info.error, "");
    ASSERT_EQ(info.track_count, static_cast<int>(songs.size()));
    for (size_t t = 0; t < songs.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(info.tracks[t].song, songs[t].name);
        EXPECT_EQ(info.tracks[t].author, author);
        EXPECT_EQ(info.tracks[t].comment, misc);
        EXPECT_EQ(info.tracks[t].length_ms, songs[t].length_ms);
        probe::Tone tone = probe::measure(dir / "GAME1.ay", static_cast<int>(t), 0.1, 0.9);
        ASSERT_EQ(tone.error, "");
        EXPECT_GT(tone.level, 0.05);
        double want = pitch(songs[t].period);
        EXPECT_NEAR(tone.frequency, want, want * 0.02);
    }
}

std::string demo_file(const std::string& name) {
    return support::read_file(support::source_dir() + "/examples/" + name);
}

// Tune data in the demo player's format, loaded at 0xC000: the table of
// tune addresses, then per tune one long note and the end mark.
std::string tunes_with(const std::vector<unsigned>& periods) {
    std::string bytes;
    auto word = [&bytes](unsigned w) {  // Z80 words are little-endian
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    };
    const unsigned notes = 0xC000 + 2 * static_cast<unsigned>(periods.size());
    for (size_t i = 0; i < periods.size(); ++i) word(notes + 6 * static_cast<unsigned>(i));
    for (unsigned p : periods) {
        word(p);
        bytes.push_back(100);  // frames
        word(0);
        bytes.push_back(0);  // end: start again
    }
    return bytes;
}

TEST(Plays, TheDemo) {
    expect_plays(demo_file("demo.ini"), {{"player.bin", demo_file("player.bin")}, {"tunes.bin", demo_file("tunes.bin")}},
                 "VORTIL demo", "Three tunes, one player",
                 {{"Fanfare", 252, 2400}, {"Lullaby", 212, 2500}, {"Game over", 336, 3500}});
}

TEST(Plays, SeveralSongsHexFormsAndCrLf) {
    std::string text =
        "creator=\"Hex & CR LF\"\r\nmisc=all forms\r\n"
        "allcodename1=player.bin\r\nallcodestartaddr1=#8000\r\nallcodename2=tunes.bin\r\n"
        "allcodestartaddr2=$C000\r\nallstack=0xF000\r\nalljpaddr=0X8000\r\nallintaddr=$8006\r\n"
        "newsong=a\r\nsongname=One\r\nareg=#3\r\n"
        "newsong=b\r\nsongname=Two\r\nareg=$2\r\n"
        "newsong=c\r\nsongname=Three\r\nareg=0x1\r\n"
        "newsong=d\r\nsongname=Four\r\nareg=0\r\nstartsong=this\r\n";
    expect_plays(text, {{"player.bin", demo_file("player.bin")}, {"tunes.bin", tunes_with({400, 300, 200, 100})}},
                 "Hex & CR LF", "all forms", {{"One", 100}, {"Two", 200}, {"Three", 300}, {"Four", 400}});
}

TEST(Plays, SharedPlayerAndPerSongTuneFiles) {
    // The player comes from the defaults; each song loads its own tune file
    // as its second block.
    std::string text =
        "creator=Shared\nmisc=per-song tunes\nallcodename1=player.bin\nallcodestartaddr1=0x8000\n"
        "allstack=0xF000\nalljpaddr=0x8000\nallintaddr=0x8006\nallcodestartaddr2=0xC000\n"
        "newsong=1\nsongname=Low\ncodename2=low.bin\n"
        "newsong=2\nsongname=High\ncodename2=high.bin\n";
    expect_plays(text,
                 {{"player.bin", demo_file("player.bin")}, {"low.bin", tunes_with({500})},
                  {"high.bin", tunes_with({90})}},
                 "Shared", "per-song tunes", {{"Low", 500}, {"High", 90}});
}

TEST(Plays, TunesFirstPlayerSecondAndAThirdBlock) {
    // Block order differs from registry order; a third block loads data the
    // player never reads; the A register comes from the defaults.
    std::string text =
        "creator=Order\nmisc=blocks\nallareg=1\n"
        "newsong=1\nsongname=Only\ncodename1=tunes.bin\ncodestartaddr1=0xC000\n"
        "codename2=player.bin\ncodestartaddr2=0x8000\ncodename3=pad.bin\ncodestartaddr3=0x9000\n"
        "stack=0xF000\njpaddr=0x8000\nintaddr=0x8006\n";
    expect_plays(text,
                 {{"player.bin", demo_file("player.bin")}, {"tunes.bin", tunes_with({600, 150})},
                  {"pad.bin", std::string(333, '\0')}},
                 "Order", "blocks", {{"Only", 150}});
}

TEST(Plays, SongLengthReachesThePlayer) {
    std::string text =
        "creator=Len\nmisc=lengths\nallcodename1=player.bin\nallcodestartaddr1=0x8000\n"
        "allcodename2=tunes.bin\nallcodestartaddr2=0xC000\nallstack=0xF000\nalljpaddr=0x8000\n"
        "allintaddr=0x8006\nnewsong=1\nsongname=Twenty\nsonglen=0:20\nfadelen=0:02\n"
        "newsong=1\nsongname=Frames\nsonglen=1234\nnewsong=1\nsongname=Unknown\n";
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", text);
    support::write_file(dir / "player.bin", demo_file("player.bin"));
    support::write_file(dir / "tunes.bin", demo_file("tunes.bin"));
    support::Run run = support::run_vortil(dir.path(), {"GAME1"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    probe::FileInfo info = probe::load_info(dir / "GAME1.ay");
    ASSERT_EQ(info.error, "");
    ASSERT_EQ(info.track_count, 3);
    EXPECT_EQ(info.tracks[0].length_ms, 20000);
    EXPECT_EQ(info.tracks[0].play_ms, 20000);
    EXPECT_EQ(info.tracks[1].length_ms, 1234 * 20);
    EXPECT_EQ(info.tracks[2].length_ms, 0);         // no length given:
    EXPECT_EQ(info.tracks[2].play_ms, 150000);      // the player's own default
}

TEST(Plays, PlayerSplitOverSixBlocks) {
    // The demo player in five pieces at their own addresses, the tunes sixth.
    const std::string player = demo_file("player.bin");
    std::map<std::string, std::string> files = {{"tunes.bin", tunes_with({250})}};
    std::string text = "creator=Split\nmisc=six blocks\nnewsong=1\nsongname=Six\nstack=0xF000\n"
                       "jpaddr=0x8000\nintaddr=0x8006\ncodename6=tunes.bin\ncodestartaddr6=0xC000\n";
    const size_t cuts[] = {0, 5, 30, 31, 70, player.size()};
    for (int k = 0; k < 5; ++k) {
        std::string name = "part" + std::to_string(k + 1) + ".bin";
        files[name] = player.substr(cuts[k], cuts[k + 1] - cuts[k]);
        text += "codename" + std::to_string(k + 1) + "=" + name + "\ncodestartaddr" + std::to_string(k + 1) +
                "=" + std::to_string(0x8000 + cuts[k]) + "\n";
    }
    expect_plays(text, files, "Split", "six blocks", {{"Six", 250}});
}

TEST(Plays, LowRegisterSelectsTheTune) {
    // A stub at 0x9000 hands the low register (C) to the demo player as its
    // tune number: ld a,c; jp 0x8000.
    std::string text =
        "creator=Low\nmisc=register\nallcodename1=player.bin\nallcodestartaddr1=0x8000\n"
        "allcodename2=tunes.bin\nallcodestartaddr2=0xC000\nallcodename3=stub.bin\n"
        "allcodestartaddr3=0x9000\nallstack=0xF000\nalljpaddr=0x9000\nallintaddr=0x8006\nallareg=1\n"
        "newsong=1\nsongname=Zero\nloreg=0\nnewsong=1\nsongname=Two\nloreg=2\n";
    expect_plays(text,
                 {{"player.bin", demo_file("player.bin")}, {"tunes.bin", tunes_with({400, 300, 200})},
                  {"stub.bin", std::string("\x79\xC3\x00\x80", 4)}},
                 "Low", "register", {{"Zero", 400}, {"Two", 200}});
}

TEST(Demo, BinariesMatchTheirSources) {
    std::string pasmo = PASMO_PROGRAM;
    ASSERT_EQ(pasmo.find("NOTFOUND"), std::string::npos) << "pasmo is needed: run scripts/deps";
    support::TempDir dir;
    for (const char* name : {"player", "tunes"}) {
        std::string src = support::source_dir() + "/examples/" + name + ".asm";
        std::string bin = dir / (std::string(name) + ".bin");
        support::Run run = support::run_program(dir.path(), {pasmo, "--bin", src, bin});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(support::read_file(bin), demo_file(std::string(name) + ".bin")) << name;
    }
}

}  // namespace
