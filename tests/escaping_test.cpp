// SPDX-License-Identifier: GPL-3.0-or-later
// Control bytes from inputs, end to end: names and texts that hold them
// (from a description, a foreign AY file, the command line) reach a
// terminal escaped as \xHH, on standard output as on standard error, while
// printable and UTF-8 bytes stay as they are. Through a pipe standard
// output carries the bytes as they are (the listing byte for byte as its
// layout gives it); standard error is escaped all the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

using namespace std::string_literals;

namespace {

// The demo player's one-song description with what the case puts in.
std::string one_song(const std::string& more) {
    return "newsong=1\ncodename1=PLAYER.BIN\ncodestartaddr1=0x8000\n" + more;
}

// Whether text holds a byte a terminal takes as a control, line ends and
// tabs aside.
bool has_control(const std::string& text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\n' && c != '\t') || b == 0x7F || (b >= 0x80 && b <= 0x9F)) return true;
    }
    return false;
}

struct Case {
    const char* name;
    std::function<void(const support::TempDir&)> setup;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out_has, err_has;  // parts of standard output (a terminal) and standard error
    std::vector<std::string> piped_out_has;      // parts of standard output through a pipe
};

std::vector<Case> cases() {
    const auto files = [](const std::string& ini) {
        return [ini](const support::TempDir& d) {
            support::write_file(d / "GAME1.ini", ini);
            support::write_file(d / "PLAYER.BIN", support::first_player());
        };
    };
    std::vector<Case> all = {
        {"a song name in the listing", files(one_song("songname=\x1B[2Jcleared\t\xC3\xBC\x9B\n")), {"GAME1", "/debug"}, 0,
         {"Name    :\\x1B[2Jcleared\t\xC3\xBC\\x9B (STARTSONG)\n"}, {},
         {"Name    :\x1B[2Jcleared\t\xC3\xBC\x9B (STARTSONG)\n"}},
        {"an unpacked song name in the read-back listing",
         [](const support::TempDir& d) {
             support::write_file(d / "GAME1.ini", one_song("songname=\x1B]0;owned\x07\n"));
             support::write_file(d / "PLAYER.BIN", support::first_player());
             ASSERT_EQ(support::run_vortil(d.path(), {"GAME1"}).status, 0);
             std::filesystem::remove(d / "GAME1.ini");
         },
         {"/unpack", "GAME1", "/debug"}, 0, {"Name    :\\x1B]0;owned\\x07 (STARTSONG)\n"}, {},
         {"Name    :\x1B]0;owned\x07 (STARTSONG)\n"}},
#ifndef _WIN32
        // Windows takes no control bytes in file names.
        {"a missing code file",
         [](const support::TempDir& d) { support::write_file(d / "GAME1.ini", "newsong=1\ncodename1=P\x1B[31m\ncodestartaddr1=1\n"); },
         {"GAME1"}, 2, {"File P\\x1B[31m not present\nCould not find one of the code files.\n"},
         {"vortil: P\\x1B[31m: No such file or directory\n"},
         {"File P\x1B[31m not present\nCould not find one of the code files.\n"}},
        {"code file names in the listing",
         [](const support::TempDir& d) {
             support::write_file(d / "GAME1.ini", "newsong=1\ncodename1=P\x7F\xC3\xA9\ncodestartaddr1=1\n");
             support::write_file(d / "P\x7F\xC3\xA9", "p");
         },
         {"GAME1", "/debug"}, 0, {"000: 000 -> P\\x7F\xC3\xA9\n", "000:P\\x7F\xC3\xA9 - USED\n"}, {},
         {"000: 000 -> P\x7F\xC3\xA9\n", "000:P\x7F\xC3\xA9 - USED\n"}},
        {"a description named with a control byte", [](const support::TempDir&) {}, {"G\x1B" "1"}, 2,
         {"\nFile G\\x1B1.ini not present\n"}, {}, {"\nFile G\x1B" "1.ini not present\n"}},
        {"an AY file named with a control byte",
         [](const support::TempDir& d) { support::write_file(d / "G\x07.ay", "short"); }, {"/unpack", "G\x07"}, 2, {},
         {"vortil: G\\x07.ay: not an AY file: shorter than the 20-byte header\n"}, {}},
        {"an AY file named with a control byte, listed",
         [](const support::TempDir& d) {
             support::write_file(d / "GAME1.ini", one_song(""));
             support::write_file(d / "PLAYER.BIN", support::first_player());
             ASSERT_EQ(support::run_vortil(d.path(), {"GAME1"}).status, 0);
             std::filesystem::rename(d / "GAME1.ay", d / "T\x1B]0;x\x07.ay");
         },
         {"/info", "T\x1B]0;x\x07.ay"}, 0, {"T\\x1B]0;x\\x07.ay\n"}, {}, {"T\x1B]0;x\x07.ay\n"}},
#endif
    };
    return all;
}

#ifndef _WIN32
TEST(Escaping, ControlBytesNeverReachTheTerminal) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        c.setup(dir);
        const support::Run run = support::run_vortil_on_terminal(dir.path(), c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const std::string& part : c.out_has) EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
        for (const std::string& part : c.err_has) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        EXPECT_FALSE(has_control(run.out)) << run.out;
        EXPECT_FALSE(has_control(run.err)) << run.err;
    }
}
#endif

// Through a pipe standard output is the bytes of the names; standard
// error stays escaped.
TEST(Escaping, APipeGetsTheBytes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        c.setup(dir);
        const support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const std::string& part : c.piped_out_has) EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
        for (const std::string& part : c.err_has) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        EXPECT_EQ(c.piped_out_has.empty(), !has_control(run.out)) << run.out;
        EXPECT_FALSE(has_control(run.err)) << run.err;
    }
}

// The listing of a one-song description as its layout defines it: the
// song's line, its name (start song), registers, the code file of each
// of the four slots, an empty line, then each registered file with its
// mark. The song loads PLAYER.BIN at 32768 and second at 49152.
std::string layout_listing(const std::string& name, const std::string& second, size_t second_length) {
    char song_line[80];
    std::snprintf(song_line, sizeof song_line, "Song 000:32768,%05u : 49152,%05u : 00000,00000 : 00000,00000\n",
                  static_cast<unsigned>(support::first_player().size()), static_cast<unsigned>(second_length));
    return std::string(song_line) + "Name    :" + name + " (STARTSONG)\n" +
           "A=000 : SP=00000 : INIT=00000 : INTER=00000\n" + "000: 000 -> PLAYER.BIN\n" + "001: 001 -> " + second +
           "\n" + "002: NONE\n" + "003: NONE\n" + "\n" + "000:PLAYER.BIN - USED\n" + "001:" + second + " - USED\n";
}

TEST(Escaping, ThroughAPipeTheListingIsByteForByteItsLayout) {
    struct Listed {
        const char* what;
        std::string name, second;  // the song's name, the second code file's
    };
    std::vector<Listed> table = {
        {"a tab in the song name", "Title\tby me", "TUNE.BIN"},
        {"C0 and C1 controls in the song name", "a\x1B[2J\x9B\xC2\x9B\x7F\xC3\xBC", "TUNE.BIN"},
#ifndef _WIN32
        // Windows takes no control bytes in file names.
        {"a tab in a code file name", "Tune", "TUNE\t1.BIN"},
        {"C0 and C1 controls in a code file name", "Tune", "T\x1B]0;x\x07\x9B\xC2\x85.BIN"},
#endif
    };
    for (const Listed& l : table) {
        SCOPED_TRACE(l.what);
        support::TempDir dir;
        support::write_file(dir / "GAME1.ini", "newsong=1\nsongname=" + l.name + "\ncodename1=PLAYER.BIN\ncodestartaddr1=0x8000\n"
                                               "codename2=" + l.second + "\ncodestartaddr2=0xC000\n");
        support::write_file(dir / "PLAYER.BIN", support::first_player());
        support::write_file(dir / l.second, "tune");
        const support::Run run = support::run_vortil(dir.path(), {"GAME1", "/debug"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, layout_listing(l.name, l.second, 4));
    }
}

}  // namespace
