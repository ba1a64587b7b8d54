// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_writer.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>

#include "ay_reader.h"
#include "failing_io.h"
#include "built_fixture.h"
#include "code_files.h"
#include "player_view.h"
#ifdef VORTIL_HAVE_GME
#include "gme_probe.h"
#endif

using namespace vortil;
using support::bytes_of;
using support::pattern;

namespace {

using support::kFirstExample;
const std::string& kPlayer = support::first_player();
const std::string& kOld = support::earlier_ay();

TEST(AyWriter, FirstWorkedExampleByteForByte) {
    Built b(kFirstExample, {{"PLAYER.BIN", kPlayer}});
    ASSERT_EQ(b.written, 0) << b.printed.out << b.printed.err;
    EXPECT_EQ(b.printed.out, "");
    const std::string expected = bytes_of({
        0x5A, 0x58, 0x41, 0x59, 0x45, 0x4D, 0x55, 0x4C,  //  0: "ZXAYEMUL"
        0x00, 0x00,                                      //  8: version, player version
        0x00, 0x00,                                      // 10: special player word
        0x00, 0x08,                                      // 12: author pointer -> 20
        0x00, 0x09,                                      // 14: misc pointer -> 23
        0x00, 0x00,                                      // 16: last song, first song
        0x00, 0x0A,                                      // 18: song structure -> 28
        0x4D, 0x65, 0x00,                                // 20: "Me"
        0x44, 0x65, 0x6D, 0x6F, 0x00,                    // 23: "Demo"
        0x00, 0x04,                                      // 28: name pointer -> 32
        0x00, 0x08,                                      // 30: data pointer -> 38
        0x54, 0x75, 0x6E, 0x65, 0x00,                    // 32: "Tune"
        0x00,                                            // 37: pad to even
        0x00, 0x01, 0x02, 0x03,                          // 38: channel bytes
        0x00, 0x00, 0x00, 0x00,                          // 42: song length, fade length
        0x05, 0x00,                                      // 46: A register << 8
        0x00, 0x04,                                      // 48: points pointer -> 52
        0x00, 0x08,                                      // 50: addresses pointer -> 58
        0xF0, 0x00, 0x80, 0x00, 0x80, 0x06,              // 52: sp, init, inter
        0x80, 0x00, 0x02, 0x58, 0x00, 0x04,              // 58: block 0x8000, 600 bytes, -> 66
        0x00, 0x00,                                      // 64: end of the block list
    }) + kPlayer;                                        // 66: the code file
    EXPECT_EQ(b.ay.size(), 666u);
    EXPECT_EQ(b.ay, expected);
}

std::map<std::string, std::string> worked_files() {
    return {{"PLAYER.BIN", pattern(600, 1)}, {"TUNE2.BIN", pattern(1000, 2)}};
}

TEST(AyWriter, SecondWorkedExampleSharesOneCopy) {
    Built b(
        "; remark\ncreator=Me\nmisc=\"Demo disk\"\nallcodename1=PLAYER.BIN\nallcodestartaddr1=#8000\n"
        "allstack=$F000\nalljpaddr=0x8000\nallintaddr=dummy\nnewsong=1\nsongname=Title\nareg=1\n"
        "newsong=2\nsongname=\"Game over\"\ncodename2=TUNE2.BIN\ncodestartaddr2=0xC000\nstartsong=this\n",
        worked_files());
    ASSERT_EQ(b.written, 0);
    const std::string expected = bytes_of({
        0x5A, 0x58, 0x41, 0x59, 0x45, 0x4D, 0x55, 0x4C,  //   0: "ZXAYEMUL"
        0x00, 0x00, 0x00, 0x00,                          //   8: versions, special player
        0x00, 0x08, 0x00, 0x09,                          //  12: author -> 20, misc -> 23
        0x01, 0x01,                                      //  16: last song 1, first song 1
        0x00, 0x0F,                                      //  18: song structure -> 33
        0x4D, 0x65, 0x00,                                //  20: "Me"
        0x44, 0x65, 0x6D, 0x6F, 0x20, 0x64, 0x69, 0x73, 0x6B, 0x00,  // 23: "Demo disk"
        0x00, 0x08, 0x00, 0x17,                          //  33: song 0: name -> 41, data -> 58
        0x00, 0x0A, 0x00, 0x21,                          //  37: song 1: name -> 47, data -> 72
        0x54, 0x69, 0x74, 0x6C, 0x65, 0x00,              //  41: "Title"
        0x47, 0x61, 0x6D, 0x65, 0x20, 0x6F, 0x76, 0x65, 0x72, 0x00,  // 47: "Game over"
        0x00,                                            //  57: pad
        0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00,  //  58: song 0 data record
        0x01, 0x00, 0x00, 0x12, 0x00, 0x16,              //      A=1, points -> 86, list -> 92
        0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00,  //  72: song 1 data record
        0x00, 0x00, 0x00, 0x12, 0x00, 0x16,              //      A=0, points -> 100, list -> 106
        0xF0, 0x00, 0x80, 0x00, 0x00, 0x1B,              //  86: song 0 points
        0x80, 0x00, 0x02, 0x58, 0x00, 0x18,              //  92: 0x8000, 600 bytes, -> 120
        0x00, 0x00,                                      //  98: end of list
        0xF0, 0x00, 0x80, 0x00, 0x00, 0x1B,              // 100: song 1 points
        0x80, 0x00, 0x02, 0x58, 0x00, 0x0A,              // 106: 0x8000, 600 bytes, -> 120
        0xC0, 0x00, 0x03, 0xE8, 0x02, 0x5C,              // 112: 0xC000, 1000 bytes, -> 720
        0x00, 0x00,                                      // 118: end of list
    }) + worked_files()["PLAYER.BIN"]                    // 120: the one copy of file 0
       + worked_files()["TUNE2.BIN"];                    // 720: file 1
    EXPECT_EQ(b.ay.size(), 1720u);
    EXPECT_EQ(b.ay, expected);
}

TEST(AyWriter, FiftyByteFileWithNothingInIt) {
    Built b("newsong=1\n", {});
    ASSERT_EQ(b.written, 0);
    EXPECT_EQ(b.ay, bytes_of({
                        0x5A, 0x58, 0x41, 0x59, 0x45, 0x4D, 0x55, 0x4C,  // magic
                        0x00, 0x00, 0x00, 0x00,                          // versions, special player
                        0x00, 0x08, 0x00, 0x07,                          // author -> 20, misc -> 21
                        0x00, 0x00, 0x00, 0x04,                          // songs, structure -> 22
                        0x00, 0x00,                                      // 20: two empty texts
                        0x00, 0x04, 0x00, 0x04,                          // 22: name -> 26, data -> 28
                        0x00, 0x00,                                      // 26: empty name, pad
                        0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00,  // 28: data record
                        0x00, 0x00, 0x00, 0x04, 0x00, 0x08,              //     points -> 42, list -> 48
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 42: points record
                        0x00, 0x00,                                      // 48: empty block list
                    }));
}

TEST(AyWriter, BlockListShapes) {
    const std::string four_slots =
        "allcodename1=PLAYER.BIN\nallcodestartaddr1=0x8000\nallstack=0xF000\nalljpaddr=0x8000\n"
        "allintaddr=0x8006\ncreator=Me\nmisc=Demo\nnewsong=1\nsongname=Tune\nareg=5\n";
    // All four slots load the same file: four entries, one copy at 84.
    Built all(four_slots +
                  "codename2=PLAYER.BIN\ncodestartaddr2=0x8000\ncodename3=PLAYER.BIN\n"
                  "codestartaddr3=0x8000\ncodename4=PLAYER.BIN\ncodestartaddr4=0x8000\n",
              {{"PLAYER.BIN", kPlayer}});
    ASSERT_EQ(all.written, 0);
    EXPECT_EQ(all.ay.size(), 684u);
    EXPECT_EQ(word_at(all.ay, 82), 0u);
    const unsigned offsets[][2] = {{62, 22}, {68, 16}, {74, 10}, {80, 4}};
    for (const auto& o : offsets) EXPECT_EQ(word_at(all.ay, o[0]), o[1]) << "at " << o[0];
    EXPECT_EQ(all.ay.substr(84), kPlayer);

    // A gap before slot 4: the list ends at the gap, one more zero word follows.
    Built gap(four_slots + "codename4=PLAYER.BIN\ncodestartaddr4=0x9000\n", {{"PLAYER.BIN", kPlayer}});
    ASSERT_EQ(gap.written, 0);
    EXPECT_EQ(gap.ay.size(), 668u);
    EXPECT_EQ(gap.ay.substr(58, 10), bytes_of({0x80, 0x00, 0x02, 0x58, 0x00, 0x06, 0, 0, 0, 0}));
    EXPECT_EQ(gap.ay.substr(68), kPlayer);
}

TEST(AyWriter, LengthsLowRegisterVersionsAndSixBlocks) {
    // Six blocks; block 5 loads the same file as block 1.
    Built b("fileversion=3\nplayerversion=1\nnewsong=1\nsongname=Six\nareg=5\nloreg=0x21\n"
            "songlen=0:20\nfadelen=0:01\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8006\n"
            "codename1=A\ncodestartaddr1=0x8000\ncodename2=B\ncodestartaddr2=0x8100\n"
            "codename3=C\ncodestartaddr3=0x8200\ncodename4=D\ncodestartaddr4=0x8300\n"
            "codename5=A\ncodestartaddr5=0x8400\ncodename6=E\ncodestartaddr6=0x8500\n",
            {{"A", "\xA1\xA2"}, {"B", "\xB1\xB2\xB3"}, {"C", "\xC1"}, {"D", "\xD1\xD2"}, {"E", "\xE1"}});
    ASSERT_EQ(b.written, 0) << b.printed.out << b.printed.err;
    EXPECT_EQ(b.ay, bytes_of({
                        0x5A, 0x58, 0x41, 0x59, 0x45, 0x4D, 0x55, 0x4C,  //  0: magic
                        0x03, 0x01,                                      //  8: file version 3, player version 1
                        0x00, 0x00,                                      // 10: special player word
                        0x00, 0x08, 0x00, 0x07,                          // 12: author -> 20, misc -> 21
                        0x00, 0x00, 0x00, 0x04,                          // 16: one song, structure -> 22
                        0x00, 0x00,                                      // 20: two empty texts
                        0x00, 0x04, 0x00, 0x06,                          // 22: name -> 26, data -> 30
                        0x53, 0x69, 0x78, 0x00,                          // 26: "Six", even: no pad
                        0x00, 0x01, 0x02, 0x03,                          // 30: channels
                        0x03, 0xE8, 0x00, 0x32,                          // 34: length 1000, fade 50 frames
                        0x05, 0x21,                                      // 38: areg high, loreg low
                        0x00, 0x04, 0x00, 0x08,                          // 40: points -> 44, list -> 50
                        0xF0, 0x00, 0x80, 0x00, 0x80, 0x06,              // 44: stack, init, interrupt
                        0x80, 0x00, 0x00, 0x02, 0x00, 0x22,              // 50: block 1, A at 88
                        0x81, 0x00, 0x00, 0x03, 0x00, 0x1E,              // 56: block 2, B at 90
                        0x82, 0x00, 0x00, 0x01, 0x00, 0x1B,              // 62: block 3, C at 93
                        0x83, 0x00, 0x00, 0x02, 0x00, 0x16,              // 68: block 4, D at 94
                        0x84, 0x00, 0x00, 0x02, 0x00, 0x0A,              // 74: block 5, A again
                        0x85, 0x00, 0x00, 0x01, 0x00, 0x0C,              // 80: block 6, E at 96
                        0x00, 0x00,                                      // 86: end of the list
                        0xA1, 0xA2, 0xB1, 0xB2, 0xB3, 0xC1, 0xD1, 0xD2,  // 88: copies A, B, C, D
                        0xE1,                                            // 96: copy of E
                    }));
}

TEST(AyWriter, SixteenBlocksEndWithAZeroWord) {
    std::string text = "newsong=1\n";
    for (int k = 1; k <= 16; ++k)
        text += "codename" + std::to_string(k) + "=F\ncodestartaddr" + std::to_string(k) + "=" +
                std::to_string(0x8000 + k) + "\n";
    Built b(text, {{"F", "xy"}});
    ASSERT_EQ(b.written, 0) << b.printed.out << b.printed.err;
    AyFile ay;
    ASSERT_TRUE(view::problems_of(b.ay, ay).empty());
    ASSERT_EQ(ay.songs[0].blocks.size(), 16u);
    // Empty texts and name: the list starts at 48, 16 entries, then the zero word.
    EXPECT_EQ(word_at(b.ay, 48 + 16 * 6), 0u);
    EXPECT_EQ(b.ay.size(), 48u + 16 * 6 + 2 + 2);
    for (const SongBlock& block : ay.songs[0].blocks) EXPECT_EQ(block.data_at, 146);

    // Blocks behind a gap beyond block 4 are not loaded, and no word follows.
    Built gap("newsong=1\ncodename1=F\ncodestartaddr1=0x8000\ncodename7=F\ncodestartaddr7=0x9000\n",
              {{"F", "xy"}});
    ASSERT_EQ(gap.written, 0);
    EXPECT_EQ(gap.ay.substr(48), bytes_of({0x80, 0x00, 0x00, 0x02, 0x00, 0x04, 0, 0, 'x', 'y'}));
}

TEST(AyWriter, NoPadWhenNamesEndEven) {
    // "Tun" and its NUL fill 32 to 35: the data record starts at 36, no pad.
    Built b(std::string(kFirstExample) + "songname=Tun\n", {{"PLAYER.BIN", kPlayer}});
    ASSERT_EQ(b.written, 0);
    EXPECT_EQ(b.ay.size(), 664u);
    EXPECT_EQ(word_at(b.ay, 30), 6u);  // data record right after the name, at 36
}

TEST(AyWriter, CopiesInRegistryOrderOnceEach) {
    // Song 0 names B first, so B is copied before A although song 1 loads A first.
    Built b("newsong=1\ncodename1=B\ncodestartaddr1=1\nnewsong=1\ncodename1=A\ncodestartaddr1=2\n"
            "codename2=B\ncodestartaddr2=3\ncodename3=UNUSED\n",
            {{"A", "aaaa"}, {"B", "bbb"}});
    ASSERT_EQ(b.written, 0);
    AyFile ay;
    const std::vector<std::string> problems = view::problems_of(b.ay, ay);
    ASSERT_TRUE(problems.empty()) << problems[0];
    EXPECT_EQ(b.ay.substr(b.ay.size() - 7), "bbbaaaa");
    ASSERT_EQ(ay.songs.size(), 2u);
    EXPECT_EQ(ay.songs[0].blocks[0].data_at, ay.songs[1].blocks[1].data_at);
    EXPECT_EQ(b.ay.substr(static_cast<size_t>(ay.songs[1].blocks[0].data_at), 4), "aaaa");
}

TEST(AyWriter, PieceSizesOfCopies) {
    for (size_t size : {0u, 1u, 511u, 512u, 513u, 1024u, 65535u}) {
        std::string code = pattern(size, static_cast<unsigned>(size));
        Built b("newsong=1\ncodename1=C\ncodestartaddr1=0x4000\n", {{"C", code}});
        ASSERT_EQ(b.written, 0) << size;
        EXPECT_EQ(b.ay.size(), 56 + size);
        EXPECT_EQ(b.ay.substr(56), code) << size;
    }
}

TEST(AyWriter, TwoHundredFiftySixSongs) {
    std::string text = "allcodename1=P\nallcodestartaddr1=0x8000\n";
    for (int i = 0; i < 256; ++i) text += "newsong=1\nsongname=S" + std::to_string(i) + "\n";
    Built b(text, {{"P", "code"}});
    ASSERT_EQ(b.written, 0);
    AyFile ay;
    const std::vector<std::string> problems = view::problems_of(b.ay, ay);
    ASSERT_TRUE(problems.empty()) << problems[0];
    ASSERT_EQ(ay.songs.size(), 256u);
    EXPECT_EQ(ay_text(b.ay, ay.songs[255].name), "S255");
    EXPECT_EQ(b.ay.substr(static_cast<size_t>(ay.songs[255].blocks[0].data_at)), "code");
}

// Found by fuzzing: a code file of 0 bytes copied last has its copy at the
// very end of the file, and its blocks point there.
TEST(AyWriter, ZeroByteFileCopiedLastPointsAtTheEnd) {
    Built b("newsong=1\ncodename1=P\ncodestartaddr1=1\ncodename2=Z\ncodestartaddr2=2\n", {{"P", "ppp"}, {"Z", ""}});
    ASSERT_EQ(b.written, 0);
    AyFile ay;
    const std::vector<std::string> problems = view::problems_of(b.ay, ay);
    ASSERT_TRUE(problems.empty()) << problems[0];
    ASSERT_EQ(ay.songs.at(0).blocks.size(), 2u);
    EXPECT_EQ(ay.songs[0].blocks[1].length, 0u);
    EXPECT_EQ(ay.songs[0].blocks[1].data_at, static_cast<long>(b.ay.size()));
#ifdef VORTIL_HAVE_GME
    EXPECT_EQ(probe::load_info(b.dir / "GAME1.ay").track_count, 1);
#endif
}

TEST(AyWriter, BlockWithoutCodeFileKeepsOffsetZero) {
    Built b("newsong=1\ncodestartaddr1=0x8000\n", {});
    ASSERT_EQ(b.written, 0);
    AyFile ay;
    const vortil::Outcome ay_read = read_ay_file(b.ay, ay);
    ASSERT_TRUE(ay_read) << ay_read.reason();
    ASSERT_EQ(ay.songs.at(0).blocks.size(), 1u);
    EXPECT_EQ(ay.songs[0].blocks[0].length, 0u);
    EXPECT_EQ(ay.songs[0].blocks[0].data_at, -1);
}

// Runs a change to the files at the first operation of the write phase,
// after the sizing pass.
class ChangingIo : public FileIo {
public:
    explicit ChangingIo(std::function<void()> change) : change_(std::move(change)) {}
    int create_exclusive(const char* path) override {
        if (change_) change_();
        change_ = nullptr;
        return FileIo::create_exclusive(path);
    }

private:
    std::function<void()> change_;
};

// The AY file carries the bytes the sizing pass read, whatever becomes of
// the code file before the file is written: nothing opens it again.
TEST(AyWriter, CodeFileChangedAfterSizingIsWrittenAsSized) {
    const std::string player = "PLAYER.BIN";
    const struct {
        const char* name;
        std::function<void()> change;  // in the run's directory
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(player); }},
#ifndef _WIN32
        // Windows replaces no file that is open, and has no FIFOs.
        {"swapped for a FIFO", [&] { rename(player.c_str(), "OLD.BIN"), mkfifo(player.c_str(), 0644); }},
        {"replaced by another file", [&] { support::write_file("NEW.BIN", "new"), rename("NEW.BIN", player.c_str()); }},
#endif
        {"shortened", [&] { support::write_file(player, "short"); }},
        {"emptied", [&] { std::filesystem::resize_file(player, 0); }},
        {"one byte shorter", [&] { std::filesystem::resize_file(player, 599); }},
        {"one byte longer", [&] { std::filesystem::resize_file(player, 601); }},
        {"grown", [&] { std::ofstream(player, std::ios::app) << std::string(70000, 'x'); }},
        {"same length, other bytes", [&] { support::write_file(player, std::string(600, 'o')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}});
        Sizing sized = static_cast<Sizing>(0xFF);  // until the pass has run
        int written = -1;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
        ASSERT_EQ(sized, Sizing::kOk);
        ChangingIo io(c.change);
#ifndef _WIN32
        alarm(20);  // a FIFO opened again by its name would block for ever
#endif
        d.run([&] { written = construct_ay_file(*d.model, d.held, d.ay_path, support::console(), io); });
#ifndef _WIN32
        alarm(0);
#endif
        EXPECT_EQ(d.printed.out, "");
        EXPECT_EQ(d.printed.err, "");
        for (const std::string& name : d.dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_EQ(written, 0);
        const std::string ay = support::read_file(d.dir / "GAME1.ay");
        EXPECT_EQ(ay.size(), 666u);
        EXPECT_EQ(ay.substr(66), kPlayer);
    }
}

// ---- failures -------------------------------------------------------------

// Leaves an earlier AY file, then checks after a failed write that it is
// untouched and that no temporary is left.
void expect_nothing_lost(const Built& b, const std::vector<std::string>& inputs) {
    EXPECT_EQ(b.written, 1);
    EXPECT_EQ(support::read_file(b.dir / "GAME1.ay"), kOld);
    std::vector<std::string> expected = inputs;
    expected.push_back("GAME1.ay");
    expected.push_back("GAME1.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(b.dir.entries(), expected);
}

TEST(AyWriterFailures, OutputThatCannotBeMade) {
    const struct {
        const char* name;
        std::string ay_path;
        std::function<void(const std::string& dir)> prepare;
        std::string out;
    } cases[] = {
        {"output is a directory", "OUT.ay",
         [](const std::string& d) { std::filesystem::create_directory(d + "/OUT.ay"); },
         "Can't create file OUT.ay\n"},
        {"no such directory", "nodir/OUT.ay", [](const std::string&) {}, "Can't create file nodir/OUT.ay\n"},
#ifndef _WIN32
        {"inside /proc", "/proc/version.ay", [](const std::string&) {},
         "Can't create file /proc/version.ay\n"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}});
        c.prepare(d.dir.path());
        auto before = d.dir.entries();
        d.ay_path = c.ay_path;
        int written = -1;
        d.run([&] {
            find_all_lengths(*d.model, d.held, support::console());
            written = construct_ay_file(*d.model, d.held, d.ay_path, support::console());
        });
        EXPECT_EQ(written, 1);
        EXPECT_EQ(d.printed.out, c.out);
        EXPECT_NE(d.printed.err, "");
        EXPECT_EQ(d.dir.entries(), before);
    }
}

#ifndef _WIN32
// POSIX only: a directory's permission bits, checked for an unprivileged user.
TEST(AyWriterFailures, ReadOnlyDirectory) {
    Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}});
    for (const std::string& name : d.dir.entries()) chmod((d.dir / name).c_str(), 0644);
    chmod(d.dir.path().c_str(), 0555);
    int written = -1;
    d.run([&] {
        written = support::as_unprivileged([&] {
            find_all_lengths(*d.model, d.held, support::console());
            return construct_ay_file(*d.model, d.held, d.ay_path, support::console());
        });
    });
    chmod(d.dir.path().c_str(), 0755);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(d.printed.out, "Can't create file GAME1.ay\n");
    EXPECT_EQ(d.printed.err, "vortil: GAME1.ay: Permission denied\n");
    EXPECT_EQ(support::read_file(d.dir / "GAME1.ay"), kOld);
}
#endif

TEST(AyWriterFailures, OverstretchedPointerWritesNothing) {
    // Two 40000-byte files: the second copy lies beyond the reach of the
    // offset fields that point at it.
    Described d("newsong=1\ncodename1=A\ncodestartaddr1=0x4000\ncodename2=B\ncodestartaddr2=0x8000\n"
                "newsong=1\ncodename1=B\ncodestartaddr1=0x8000\n",
                {{"A", std::string(40000, 'a')}, {"B", std::string(100, 'b')}, {"GAME1.ay", kOld}});
    int written = -1;
    d.run([&] {
        find_all_lengths(*d.model, d.held, support::console());
        written = construct_ay_file(*d.model, d.held, d.ay_path, support::console());
    });
    EXPECT_EQ(written, 1);
    const std::string warning = "VERY SERIOUS WARNING.\nRelative Pointer Overstretched\n";
    EXPECT_EQ(d.printed.out, warning + warning);  // once per pointer: two fields reach B
    EXPECT_EQ(support::read_file(d.dir / "GAME1.ay"), kOld);
    EXPECT_EQ(d.dir.entries(), (std::vector<std::string>{"A", "B", "GAME1.ay", "GAME1.ini"}));
}

// Counts the files a run creates.
class CreateCountingIo : public FileIo {
public:
    int creates = 0;
    int create_exclusive(const char* path) override {
        ++creates;
        return FileIo::create_exclusive(path);
    }
};

TEST(AyWriterFailures, OverstretchedPlanCreatesNoFile) {
    // Long song names push the last songs' data records beyond the reach of
    // their entries in the song table: known before any byte is written.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "newsong=1\nsongname=" + std::string(190, 'n') + "\n";
    Described d(text);
    ASSERT_EQ(d.result, 0);
    CreateCountingIo io;
    Sizing sized = static_cast<Sizing>(0xFF);  // until the pass has run
    int written = -1;
    d.run([&] {
        sized = find_all_lengths(*d.model, d.held, support::console(), io);
        written = construct_ay_file(*d.model, d.held, d.ay_path, support::console(), io);
    });
    EXPECT_EQ(sized, Sizing::kOk);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(io.creates, 0);
    EXPECT_EQ(d.printed.out.substr(0, 53), "VERY SERIOUS WARNING.\nRelative Pointer Overstretched\n");
    EXPECT_EQ(d.printed.err, "vortil: GAME1.ay: not written: a relative pointer does not reach its target\n");
    EXPECT_EQ(d.dir.entries(), (std::vector<std::string>{"GAME1.ini"}));
}

TEST(AyWriterFailures, EveryFileOperationFailingInTurn) {
    std::string text = "allcodename1=P\nallcodestartaddr1=0x8000\nallcodename2=T\nallcodestartaddr2=0xC000\n";
    for (int i = 0; i < 40; ++i) text += "newsong=1\nsongname=Song " + std::to_string(i) + "\n";
    // Bigger than the stream's 64 KiB buffer, so that the file is written
    // in several pieces; several reads of each file.
    const std::map<std::string, std::string> files = {{"P", pattern(20000, 3)}, {"T", pattern(60000, 4)},
                                                      {"GAME1.ay", kOld}};
    FailingIo counting(-1);
    Built clean(text, files, counting);
    ASSERT_EQ(clean.written, 0);
    const std::string good = clean.ay;
    std::set<std::string> ops_failed;
    for (long n = 1; n <= counting.count; ++n) {
        FailingIo io(n);
        Built b(text, files, io);
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + io.failed_op);
        ops_failed.insert(io.failed_op);
        if (io.failed_op == "code close") {  // reading is done: nothing is lost
            EXPECT_EQ(b.written, 0);
            EXPECT_EQ(b.ay, good);
            continue;
        }
        const std::string& out = b.printed.out;
        // The sizing pass stops: the files are read there, whole.
        if (io.failed_op == "code open" || io.failed_op == "code size" || io.failed_op == "code read") {
            EXPECT_EQ(b.sized, Sizing::kMissing);
            EXPECT_EQ(b.written, -1);
            EXPECT_EQ(support::read_file(b.dir / "GAME1.ay"), kOld);
            EXPECT_TRUE(out == "File P not present\n" || out == "File T not present\n") << out;
            EXPECT_NE(b.printed.err, "");
            continue;
        }
        expect_nothing_lost(b, {"P", "T"});
        if (io.failed_op == "create" || io.failed_op == "mode" || io.failed_op == "rename")
            EXPECT_EQ(out, "Can't create file GAME1.ay\n");
        else
            EXPECT_EQ(out, "Can't write file GAME1.ay\n");
        EXPECT_NE(b.printed.err, "");
    }
    EXPECT_EQ(ops_failed, (std::set<std::string>{"create", "mode", "write", "sync", "close", "rename",
                                                 "code open", "code size", "code read", "code close"}));
}

#ifndef _WIN32
// POSIX signals; the Windows console guard is tested by
// tests/windows/ctrl_c.sh under Wine.

// Stops the process with a signal in the middle of its first write.
class InterruptingIo : public FileIo {
public:
    explicit InterruptingIo(int sig) : sig_(sig) {}
    ssize_t write(int, const void*, size_t) override {
        raise(sig_);
        errno = EIO;  // reached only when the signal is ignored
        return -1;
    }

private:
    int sig_;
};

// Runs the first example in a child process with io, the signal sig at its
// default action and no core dump; the child's wait status.
int run_in_child(const Described& d, FileIo& io, int sig) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        const struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(sig, SIG_DFL);  // the sanitizers catch some of them
        support::InDir in(d.dir.path());
        CodeFiles held;
        find_all_lengths(*d.model, held, support::console());
        _exit(construct_ay_file(*d.model, held, d.ay_path, support::console(), io));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(AyWriterFailures, InterruptedRunRemovesItsTemporary) {
    std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                               SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGILL, SIGTRAP, SIGABRT,
                               SIGBUS,  SIGFPE,  SIGSEGV, SIGSYS,  SIGSTKFLT, SIGIO, SIGPWR,
                               SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
    for (int sig : ending) {
        SCOPED_TRACE(strsignal(sig));
        Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}});
        InterruptingIo io(sig);
        int status = run_in_child(d, io, sig);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(d.dir.entries(), (std::vector<std::string>{"GAME1.ay", "GAME1.ini", "PLAYER.BIN"}));
        EXPECT_EQ(support::read_file(d.dir / "GAME1.ay"), kOld);
    }
}

// Raises a signal just before the rename that puts the new file in place.
class SignalAtRenameIo : public FileIo {
public:
    int rename(const char* from, const char* to) override {
        raise(SIGTERM);
        return FileIo::rename(from, to);
    }
};

TEST(AyWriterFailures, SignalHeldBackAcrossTheRename) {
    Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}});
    SignalAtRenameIo io;
    int status = run_in_child(d, io, SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by " << strsignal(WTERMSIG(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // the new file is in place: the run succeeded
    EXPECT_EQ(support::read_file(d.dir / "GAME1.ay").size(), 666u);
    EXPECT_EQ(d.dir.entries(), (std::vector<std::string>{"GAME1.ay", "GAME1.ini", "PLAYER.BIN"}));
}

TEST(AyWriterFailures, SignalActionsAndMaskRestoredAfterTheRun) {
    const int watched[] = {SIGINT, SIGTERM, SIGPIPE, SIGUSR1, SIGXCPU, SIGXFSZ, SIGRTMIN};
    auto snapshot = [&] {
        std::vector<uintptr_t> actions;
        for (int sig : watched) {
            struct sigaction a {};
            sigaction(sig, nullptr, &a);
            actions.push_back(reinterpret_cast<uintptr_t>(a.sa_handler));
        }
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        for (int sig : watched) actions.push_back(static_cast<uintptr_t>(sigismember(&mask, sig)));
        return actions;
    };
    const auto before = snapshot();
    // A run that succeeds, one that fails while writing, one that never creates a file.
    Built ok(kFirstExample, {{"PLAYER.BIN", kPlayer}});
    EXPECT_EQ(ok.written, 0);
    EXPECT_EQ(snapshot(), before);
    FailingIo failing(8);  // open, size, two reads, close, create, mode, then the first write
    Built failed(kFirstExample, {{"PLAYER.BIN", kPlayer}}, failing);
    EXPECT_EQ(failing.failed_op, "write");
    EXPECT_EQ(failed.written, 1);
    EXPECT_EQ(snapshot(), before);
    Built none(kFirstExample, {});
    EXPECT_EQ(none.sized, Sizing::kMissing);
    EXPECT_EQ(snapshot(), before);
}

TEST(AyWriterFailures, IgnoredSignalsStayIgnored) {
    Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}});
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGHUP, SIG_IGN);  // as under nohup
        support::InDir in(d.dir.path());
        find_all_lengths(*d.model, d.held, support::console());
        InterruptingIo io(SIGHUP);  // raises SIGHUP in the middle of the run
        _exit(construct_ay_file(*d.model, d.held, d.ay_path, support::console(), io) == 1 ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);  // the run went on and reported its failed write
    EXPECT_EQ(d.dir.entries(), (std::vector<std::string>{"GAME1.ini", "PLAYER.BIN"}));
}

#endif

}  // namespace
