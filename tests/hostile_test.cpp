// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input, end to end: each case runs the built vortil in a fresh
// directory that already holds an AY file of an earlier run, and checks the
// messages, the exit status, and that nothing was lost: on failure the
// earlier file is byte-identical, on success it is replaced by a sound AY
// file, and no temporary is ever left behind.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <functional>

#include "player_view.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// The bytes of an AY file from an earlier run. Each case writes them as GAME1.ay before it runs,
// and a failing case must leave that file exactly equal to them.
const std::string& kOld = support::earlier_ay();
// The exact standard output that ends a run refused for a bad description. Cases append it after
// any "File ... not present" line the run prints first.
const std::string kFault = "INI file error.\n";
const std::string kMissing = "Could not find one of the code files.\n";

// One hostile input. setup runs after GAME1.ay is written, so it can add files next to it. out is
// compared whole, but err only as a substring unless it is empty.
struct Case {
    std::string name;
    std::function<void(const support::TempDir&)> setup;  // writes GAME1.ini and the code files
    // The expected exit status. The cases here use 0 for a written file and 2 for a refused run.
    int status;
    std::string out;
    std::string err;  // a part of standard error; "" means it must be empty
    std::string cwd = "";  // subdirectory to run in
};

// Writes the text exactly as given. The cases that build it from "..."s literals keep their
// embedded NULs, and pattern() bytes reach the file unchanged.
void ini(const support::TempDir& d, const std::string& text) { support::write_file(d / "GAME1.ini", text); }

// Builds the fixed cases first, then appends three generated cases for each keyword in the table
// below.
std::vector<Case> cases() {
    std::vector<Case> all = {
        {"random binary bytes", [](auto& d) { ini(d, support::pattern(65536, 9)); }, 2, kFault,
         "the description has no newsong line"},
        // The NUL ends the name at "P": the file that must be there is P.
        {"NUL bytes inside lines",
         [](auto& d) { ini(d, "newsong=1\ncode\0name1=X\ncodename1=P\0.BIN junk\ncodestartaddr1=1\n"s); }, 2,
         "File P not present\n" + kMissing, "P: No such file or directory"},
        {"10 MB single line value",
         [](auto& d) { ini(d, "newsong=1\nmisc=" + std::string(10'000'000, 'm') + "\n"); }, 2, kFault,
         "GAME1.ini:2: line is longer than 1048576 bytes"},
        {"10 MB single remark line",
         [](auto& d) { ini(d, ";" + std::string(10'000'000, 'r') + "\nnewsong=1\n"); }, 0, "",
         "GAME1.ini:2: warning: song 0 loads no block"},
        {"100,000 lines",
         [](auto& d) {
             std::string text;
             for (int i = 0; i < 100000; ++i) text += i % 400 == 0 ? "newsong=1\n" : "creator=c" + std::to_string(i) + "\n";
             ini(d, text);
         },
         0, "", "GAME1.ini:40001: warning: more than 100 warnings; the rest are not shown\n"},
        {"description is a directory", [](auto& d) { std::filesystem::create_directory(d / "GAME1.ini"); }, 2,
         "\nFile GAME1.ini not present\n" + kFault, "vortil: GAME1.ini: Is a directory\n"},
#ifndef _WIN32
        // A device is not even opened: /dev/zero would never end. (Windows
        // has none of these: its device names are tested end to end.)
        {"description is /dev/zero", [](auto& d) { std::filesystem::create_symlink("/dev/zero", d / "GAME1.ini"); },
         2, "\nFile GAME1.ini not present\n" + kFault, "vortil: GAME1.ini: is a device or a socket, not a file\n"},
        {"description is a socket",
         [](auto& d) {
             // Binds a Unix socket at the description's path, which leaves a socket entry in the
             // directory. close() ends the descriptor but does not remove that entry, so vortil
             // finds a socket, not a file.
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::string path = d / "GAME1.ini";
             // sun_path must also hold the terminating NUL that the memcpy below copies, so a path
             // of sun_path's size or longer would overflow it.
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
         },
         2, "\nFile GAME1.ini not present\n" + kFault, "vortil: GAME1.ini: is a device or a socket, not a file\n"},
#endif
        {"UTF-16 text", [](auto& d) { ini(d, "\xFF\xFEn\0e\0w\0s\0"s); }, 2, kFault,
         "GAME1.ini:1: the description is UTF-16 text"},
        {"binary bytes with CR line ends",
         [](auto& d) {
             std::string text = support::pattern(65536, 4);
             for (size_t i = 0; i < text.size(); i += 97) text[i] = '\r';
             ini(d, "newsong=1\ncodename1=P\ncodestartaddr1=1\r" + text + "\rsongname=end\r");
             // P exists, so the song loads a block and only the warning for the binary lines is
             // expected.
             support::write_file(d / "P", "p");
         },
         0, "", "GAME1.ini:5: warning: unknown keyword \\xE1uz*_\\xD8.\\x0C"},  // bytes escaped
        {"lines of 2 MiB that carry nothing",
         [](auto& d) {
             // 2 << 20 is 2097152 bytes, beyond the 1048576-byte limit. Yet a remark, a blank
             // line, a bare line and a misc line of that size must all pass with no message,
             // unlike the key after 2 MiB of spaces in the next case.
             const std::string big(2 << 20, 'x');
             ini(d, ";" + big + "\n" + std::string(2 << 20, ' ') + "\r" + big + "\rmisc=\"\"" + big +
                        "\nnewsong=1\ncodename1=P\ncodestartaddr1=1\n");
             support::write_file(d / "P", "p");
         },
         0, "", ""},
        {"a line of 2 MiB with a key",
         [](auto& d) { ini(d, "newsong=1\n" + std::string(2 << 20, ' ') + "codename1=P\n"); }, 2, kFault,
         "GAME1.ini:2: line is longer than 1048576 bytes\n"},
        {"code file is a directory",
         [](auto& d) {
             // Names a directory where a code file is expected, so the open fails with "Is a
             // directory" and the run is refused with kMissing.
             ini(d, "newsong=1\ncodename1=DIR\ncodestartaddr1=1\n");
             std::filesystem::create_directory(d / "DIR");
         },
         2, "File DIR not present\n" + kMissing, "DIR: Is a directory"},
        {"code file name with ..",
         [](auto& d) {
             // The case runs inside work, and the final check reads GAME1.ay from the run
             // directory. So work needs its own earlier GAME1.ay, while ../UP.BIN resolves to the
             // parent directory.
             std::filesystem::create_directory(d / "work");
             support::write_file(d / "work/GAME1.ini", "newsong=1\ncodename1=../UP.BIN\ncodestartaddr1=1\n");
             support::write_file(d / "work/GAME1.ay", kOld);
             support::write_file(d / "UP.BIN", "up");
         },
         0, "", "", "work"},
        {"absolute code file name",
         [](auto& d) {
             // TempDir's / yields a string here, so the absolute path is pasted straight into the
             // description.
             support::write_file(d / "ABS.BIN", "abs");
             ini(d, "newsong=1\ncodename1=" + (d / "ABS.BIN") + "\ncodestartaddr1=1\n");
         },
         0, "", ""},
        {"backslash code file name",
         [](auto& d) {
             // Only lib/P.BIN exists and success is expected, so lib\P.BIN must be read with the
             // backslash as a directory separator.
             std::filesystem::create_directory(d / "lib");
             support::write_file(d / "lib/P.BIN", "p");
             ini(d, "newsong=1\ncodename1=lib\\P.BIN\ncodestartaddr1=1\n");
         },
         0, "", ""},
        {"registry full: 256 songs of 4 code files",
         [](auto& d) {
             std::string text;
             for (int s = 0; s < 256; ++s) {
                 text += "newsong=1\n";
                 for (int b = 1; b <= 4; ++b)
                     text += "codename" + std::to_string(b) + "=F" + std::to_string(s * 4 + b) + "\n";
             }
             ini(d, text);
         },
         2, "EXTREMELY SERIOUS ERROR!!!!  Too many filenames!\n" + kFault,
         "GAME1.ini:162: more than 128 different code files"},
    };
    // None of the descriptions below gives its song a block.
    const std::string no_block = "GAME1.ini:1: warning: song 0 loads no block: block 1 has no load address\n";

    // Every keyword with an empty, a blank-only and an over-long value.
    const struct {
        const char* key;
        bool text;  // a text field: an over-long value does not fit
    } keywords[] = {
        {"creator", true},        {"misc", true},          {"newsong", false},     {"startsong", false},
        {"songname", true},       {"areg", false},         {"stack", false},       {"jpaddr", false},
        {"intaddr", false},       {"codestartaddr1", false}, {"codename1", true},  {"allsongname", true},
        {"allareg", false},       {"allstack", false},     {"alljpaddr", false},   {"allintaddr", false},
        {"allcodestartaddr1", false}, {"allcodename1", true},
        {"songlen", false},       {"fadelen", false},      {"loreg", false},       {"allsonglen", false},
        {"allfadelen", false},    {"allloreg", false},     {"fileversion", false}, {"playerversion", false},
        {"codename16", true},     {"codestartaddr16", false},
    };
    // For each keyword, an empty value and a blank-only value must both pass with only the
    // no_block warning.
    for (const auto& k : keywords) {
        const std::string key = k.key;
        for (const std::string value : {"", "   \t "}) {
            all.push_back({key + " with value '" + value + "'",
                           [key, value](auto& d) { ini(d, "newsong=1\n" + key + "=" + value + "\n"); }, 0, "",
                           no_block});
        }
        // 301 zeros: a number field reads 0, a text field refuses it.
        all.push_back({key + " with an over-long value",
                       [key](auto& d) { ini(d, "newsong=1\n" + key + "=" + std::string(301, '0') + "\n"); },
                       k.text ? 2 : 0, k.text ? kFault : "",
                       k.text ? "GAME1.ini:2: " + key + " value is longer than 199 bytes" : no_block});
    }
    return all;
}

// Each case gets a fresh directory holding the earlier GAME1.ay. The test checks status, output
// and the directory listing, then that GAME1.ay either parses without problems (success) or is
// unchanged (failure).
TEST(HostileInput, NothingIsLost) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", kOld);
        c.setup(dir);
        // The run directory is the temporary directory itself, or its subdirectory named by cwd.
        std::string run_dir = c.cwd.empty() ? dir.path() : dir / c.cwd;
        // The snapshot is taken after setup, so any entry vortil adds or removes, such as a
        // leftover temporary, makes the listing differ.
        std::vector<std::string> before = support::TempDir::entries_of(run_dir);
        support::Run run = support::run_vortil(run_dir, {"GAME1"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // An empty err means standard error must be empty. Otherwise the expected text may sit
        // anywhere in it, and the whole of it is printed on a mismatch.
        if (c.err.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(support::TempDir::entries_of(run_dir), before);  // no temporary left
        // GAME1.ay is read back whatever the status, because both outcomes make a claim about it.
        std::string ay = support::read_file(run_dir + "/GAME1.ay");
        if (c.status == 0) {
            vortil::AyFile parsed;
            EXPECT_TRUE(view::problems_of(ay, parsed).empty());
        } else {
            EXPECT_EQ(ay, kOld);
        }
    }
}

}  // namespace
