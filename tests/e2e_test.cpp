// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end: the built vortil run in a fresh directory, its standard
// output compared byte for byte, its standard error, exit status and
// output file checked.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <map>
#include <utility>

#include "command_line.h"
#include "player_view.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

const std::string kUsage =
    "VORTIL V0.0 By Tarrowby\n\nUsage:\nVORTIL GAME1\nWould read in GAME1.INI and make GAME1.AY\n"
    "\nOptions:\n/?     - This help.\n/debug - Debug Output to stdout.\n";

const std::string kGame1 = support::kFirstExample;
const std::string& kPlayer = support::first_player();
const std::string& kOld = support::earlier_ay();

const std::string kGame1Listing =
    "Song 000:32768,00600 : 00000,00000 : 00000,00000 : 00000,00000\n"
    "Name    :Tune (STARTSONG)\n"
    "A=005 : SP=61440 : INIT=32768 : INTER=32774\n"
    "000: 000 -> PLAYER.BIN\n001: NONE\n002: NONE\n003: NONE\n\n"
    "000:PLAYER.BIN - USED\n";

const std::string kGame1ListingMissing =  // lengths as the reader left them
    "Song 000:32768,00000 : 00000,00000 : 00000,00000 : 00000,00000\n"
    "Name    :Tune (STARTSONG)\n"
    "A=005 : SP=61440 : INIT=32768 : INTER=32774\n"
    "000: 000 -> PLAYER.BIN\n001: NONE\n002: NONE\n003: NONE\n\n"
    "000:PLAYER.BIN - USED\n";

// The first example with every LF replaced by the line ends given in turn.
std::string with_ends(const std::string& text, std::vector<std::string> ends) {
    std::string out;
    size_t k = 0;
    for (char c : text) {
        if (c == '\n')
            out += ends[k++ % ends.size()];
        else
            out += c;
    }
    return out;
}

// The first example with its line n (from 1) replaced by lines.
std::string with_line(size_t n, const std::string& lines) {
    std::string out;
    size_t line = 1, start = 0;
    for (size_t end; (end = kGame1.find('\n', start)) != std::string::npos; start = end + 1, ++line)
        out += line == n ? lines + "\n" : kGame1.substr(start, end - start + 1);
    return out;
}

std::string utf16le(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
}

const std::string kVersion = "VORTIL V0.0 By Tarrowby\n";
const std::string kHelp = support::stdout_of([] { vortil::show_full_help(support::console()); });

enum class Ay { kAbsent, kUnchanged, kWritten };

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::string out;
    std::string err;  // "" means standard error must be empty; else a part of it
    int status;
    Ay ay;
    size_t ay_size = 0;  // for kWritten
    std::string ay_path = "GAME1.ay";
    bool whole_err = false;  // err is the whole of standard error
};

// Rows of a description read without fault and a code file that is there.
Case read(const char* name, const std::string& ini, const std::string& out, const std::string& err,
          size_t ay_size, std::vector<std::string> args = {"GAME1"}) {
    return {name, args, {{"GAME1.ini", ini}, {"PLAYER.BIN", kPlayer}}, out, err, 0, Ay::kWritten, ay_size,
            "GAME1.ay", true};
}
Case faulty(const char* name, const std::string& ini, const std::string& err) {
    return {name, {"GAME1"}, {{"GAME1.ini", ini}, {"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}},
            "INI file error.\n", err, 2, Ay::kUnchanged, 0, "GAME1.ay", true};
}
Case option(const char* name, std::vector<std::string> args, const std::string& out, int status) {
    return {name, args, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, out, "", status, Ay::kAbsent};
}

const std::string kGame1ListingFirst =  // the listing with the song name First and A=2
    "Song 000:32768,00600 : 00000,00000 : 00000,00000 : 00000,00000\n"
    "Name    :First (STARTSONG)\n"
    "A=002 : SP=61440 : INIT=32768 : INTER=32774\n"
    "000: 000 -> PLAYER.BIN\n001: NONE\n002: NONE\n003: NONE\n\n"
    "000:PLAYER.BIN - USED\n";

const Case kCases[] = {
    // Nothing given: the usage text as it is, and on standard error the way on.
    {"no arguments", {}, {}, kUsage, "vortil: every mode and option: vortil --help; the manual: man vortil\n", 1,
     Ay::kAbsent, 0, "GAME1.ay", true},
    {"/?", {"/?"}, {}, kUsage, "", 1, Ay::kAbsent},
    {"-? after the file", {"GAME1", "-?"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, kUsage, "", 1,
     Ay::kAbsent},
    {"no description", {"nosuchfile"}, {},
     "\nFile nosuchfile.ini not present\nINI file error.\n", "vortil: nosuchfile.ini: no such file\n", 2,
     Ay::kAbsent, 0, "nosuchfile.ay", true},
    // A description named in another letter case or with another ending:
    // the one likely meant, and what makes it read. Never an AY file.
    // (Windows finds a name in any letter case.)
#ifndef _WIN32
    {"description in another letter case", {"game1"}, {{"GAME1.ini", kGame1}, {"game1.ay", kOld}},
     "\nFile game1.ini not present\nINI file error.\n",
     "vortil: game1.ini: no such file; did you mean GAME1.ini? That file is there (letter case counts): vortil GAME1\n",
     2, Ay::kUnchanged, 0, "game1.ay", true},
    {"description with another ending", {"sub/Game1"}, {{"sub/GAME1.INI", kGame1}, {"sub/game1.ini.txt", kGame1}},
     "\nFile sub/Game1.ini not present\nINI file error.\n",
     "vortil: sub/Game1.ini: no such file; did you mean sub/GAME1.INI? That file is there, but a build reads "
     "NAME.ini: rename it to sub/GAME1.ini\n",
     2, Ay::kAbsent, 0, "sub/Game1.ay", true},
#endif
    {"description saved as text", {"game1"}, {{"game1.ini.txt", kGame1}, {"game1.ay", kOld}},
     "\nFile game1.ini not present\nINI file error.\n",
     "vortil: game1.ini: no such file; did you mean game1.ini.txt? That file is there, but a build reads NAME.ini: "
     "rename it to game1.ini\n",
     2, Ay::kUnchanged, 0, "game1.ay", true},
    // No name: nothing to read, and an empty name is never printed as one.
    {"options only", {"/debug"}, {}, "",
     "vortil: a build needs the name of a description: vortil NAME (reads NAME.ini, makes NAME.ay)\n", 2,
     Ay::kAbsent, 0, ".ay", true},
    {"the first example", {"GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, "", "", 0, Ay::kWritten,
     666},
    {"extension given and replaced", {"GAME1.INI"},
     {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}}, "", "", 0, Ay::kWritten, 666},
    {"with the listing", {"/DEBUG", "GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, kGame1Listing,
     "", 0, Ay::kWritten, 666},
    {"unknown options ignored, with a warning", {"GAME1", "--debug", "/x", "-"},
     {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, "",
     "vortil: warning: unknown option --debug; did you mean -debug?\n"
     "vortil: warning: unknown option /x; it is ignored\n"
     "vortil: warning: unknown option -; it is ignored\n", 0, Ay::kWritten, 666, "GAME1.ay", true},
    {"last file argument decides", {"NONE", "GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, "", "", 0,
     Ay::kWritten, 666},
    {"faulty description", {"GAME1"}, {{"GAME1.ini", "songname=x\n"}, {"GAME1.ay", kOld}}, "INI file error.\n",
     "GAME1.ini:1: songname comes before the first newsong\n", 2, Ay::kUnchanged},
    {"faulty description, no listing", {"GAME1", "/debug"}, {{"GAME1.ini", "creator=x\n"}}, "INI file error.\n",
     "GAME1.ini:1: the description has no newsong line\n", 2, Ay::kAbsent},
    {"missing code file", {"GAME1"}, {{"GAME1.ini", kGame1}, {"GAME1.ay", kOld}},
     "File PLAYER.BIN not present\nCould not find one of the code files.\n", "PLAYER.BIN", 2, Ay::kUnchanged},
    {"missing code file with the listing", {"GAME1", "/debug"}, {{"GAME1.ini", kGame1}},
     "File PLAYER.BIN not present\n" + kGame1ListingMissing + "Could not find one of the code files.\n",
     "PLAYER.BIN", 2, Ay::kAbsent},
    {"code file too long", {"GAME1"},
     {{"GAME1.ini", kGame1}, {"PLAYER.BIN", std::string(65536, 'x')}, {"GAME1.ay", kOld}},
     "File PLAYER.BIN is longer than 65535 bytes\n", "", 2, Ay::kUnchanged},
    {"backslash directories", {"sub\\GAME1"},
     {{"sub/GAME1.ini", "newsong=1\ncodename1=sub\\P.BIN\ncodestartaddr1=0x8000\n"}, {"sub/P.BIN", "pp"}}, "", "",
     0, Ay::kWritten, 58, "sub/GAME1.ay"},
    {"CR LF description", {"GAME1"},
     {{"GAME1.ini", "newsong=1\r\ncodename1=P.BIN\r\ncodestartaddr1=0x8000\r\n"}, {"P.BIN", "pp"}}, "", "", 0,
     Ay::kWritten, 58},
    {"overstretched pointer", {"GAME1"},
     {{"GAME1.ini", "newsong=1\ncodename1=A\ncodestartaddr1=1\ncodename2=B\ncodestartaddr2=2\n"},
      {"A", std::string(40000, 'a')}, {"B", "b"}, {"GAME1.ay", kOld}},
     "VERY SERIOUS WARNING.\nRelative Pointer Overstretched\n", "not written", 2, Ay::kUnchanged},
    {"output is a directory", {"GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}, {"GAME1.ay/x", ""}},
     "Can't create file GAME1.ay\n", "GAME1.ay", 2, Ay::kAbsent, 0, "GAME1.ay/GAME1.ay"},

    // Line ends and encodings. A byte order mark glued to "creator" would
    // lose the author text and make the file 664 bytes.
    read("CR-only line ends", with_ends(kGame1, {"\r"}), "", "", 666),
    read("mixed line ends", with_ends(kGame1, {"\r", "\r\n", "\n"}), "", "", 666),
    read("CR inside a line ends it", with_line(10, "songname=First\rareg=2"), kGame1ListingFirst, "", 666,
         {"GAME1", "/debug"}),
    read("UTF-8 byte order mark", "\xEF\xBB\xBF" + kGame1, "", "", 666),
    faulty("UTF-8 byte order mark and a fault on line 1", "\xEF\xBB\xBFsongname=x\nnewsong=1\n",
           "GAME1.ini:1: songname comes before the first newsong\n"),
    faulty("UTF-16", utf16le(kGame1), "GAME1.ini:1: the description is UTF-16 text; save it as ASCII or UTF-8\n"),
    faulty("UTF-32", "\0\0\xFE\xFF\0\0\0c"s,
           "GAME1.ini:1: the description is UTF-32 text; save it as ASCII or UTF-8\n"),

    // Warnings: standard output and exit status as without them.
    read("unknown keyword near one", with_line(9, "sogname=Tune"), "",
         "GAME1.ini:9: warning: unknown keyword sogname; did you mean songname?\n", 662),
    // /strict: a build that warned ends with status 1, its AY file written.
    {"/strict and a warning", {"GAME1", "/strict"},
     {{"GAME1.ini", with_line(9, "sogname=Tune")}, {"PLAYER.BIN", kPlayer}}, "",
     "GAME1.ini:9: warning: unknown keyword sogname; did you mean songname?\n"
     "vortil: GAME1.ay was written with 1 warning(s); /strict makes that status 1\n",
     1, Ay::kWritten, 662, "GAME1.ay", true},
    {"/strict and no warning", {"GAME1", "/STRICT"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, "", "", 0,
     Ay::kWritten, 666, "GAME1.ay", true},
    read("unknown keyword, with the listing", kGame1 + "colour=red\n", kGame1Listing,
         "GAME1.ini:11: warning: unknown keyword colour; the line is ignored\n", 666, {"GAME1", "/debug"}),
    read("no block number", kGame1 + "codename17=X\n", "",
         "GAME1.ini:11: warning: codename17 is no keyword: 17 is no block number (1 to 16); the line is ignored\n",
         666),
    read("quote never closed", with_line(9, "songname=\"Tune"), "",
         "GAME1.ini:9: warning: songname value opens a quote that is never closed; the line is ignored\n", 662),
    read("capital 0X: a song without blocks", with_line(4, "allcodestartaddr1=0X8000"), "",
         "GAME1.ini:4: warning: allcodestartaddr1 value 0X8000 reads as 0: a capital 0X is no hexadecimal prefix "
         "(write 0x)\n"
         "GAME1.ini:8: warning: song 0 loads no block: block 1 has no load address\n", 60),
    read("text after a number", with_line(10, "areg=5abc"), "",
         "GAME1.ini:10: warning: areg value 5abc reads as 5: the text after the number is ignored\n", 666),
    read("a number too big for its field", with_line(10, "areg=256"), "",
         "GAME1.ini:10: warning: areg value 256 does not fit in a byte (0 to 255); 0 is kept\n", 666),
    read("not a number", with_line(5, "allstack=top"), "",
         "GAME1.ini:5: warning: allstack value top is not a number; it reads as 0\n", 666),
    read("block behind a gap", kGame1 + "codename3=PLAYER.BIN\ncodestartaddr3=0x9000\n", "",
         "GAME1.ini:8: warning: song 0: block 3 is never loaded, as block 2 before it has no load address\n",
         666),
    read("block past 65535", with_line(4, "allcodestartaddr1=0xFF00"), "",
         "GAME1.ini:8: warning: song 0: block 1 (600 bytes at 65280) runs past address 65535; players cut it\n"
         // Init, where nothing loads, slides through the 0x00 players give
         // up to the block: said at the line that set it.
         "GAME1.ini:6: warning: song 0: init (0x8000) lies where no block loads: the player's call runs on through "
         "the 0x00 (NOP) players give there into the song's code at 0xFF00\n"
         "GAME1.ini:8: warning: song 0: the interrupt routine (0x8006) lies where no block of the song loads: "
         "unless init puts code there, the player calls none of the song's code each frame\n",
         666),
    read("blocks that overlap", kGame1 + "codename2=PLAYER.BIN\ncodestartaddr2=0x8100\n", "",
         "GAME1.ini:8: warning: song 0: blocks 1 and 2 overlap in memory\n", 672),
#ifndef _WIN32  // Windows drops blanks at the end of a file name: the file is found
    {"code file name ending in blanks", {"GAME1"}, {{"GAME1.ini", with_line(3, "allcodename1=PLAYER.BIN  ")},
                                                   {"PLAYER.BIN", kPlayer}},
     "File PLAYER.BIN   not present\nCould not find one of the code files.\n",
     "GAME1.ini:3: warning: allcodename1 value \"PLAYER.BIN  \" ends in blanks, which are part of the file name\n",
     2, Ay::kAbsent},
#endif

    // Messages.
    faulty("startsong above 255", kGame1 + "startsong=256\n",
           "GAME1.ini:11: startsong names song 256, but the last song is 0\n"),
    faulty("startsong this before the first newsong", "startsong=this\n" + kGame1,
           "GAME1.ini:1: startsong=this comes before the first newsong\n"),
    faulty("a name too long, in bytes", with_line(9, "songname=" + std::string(100, 'x') + std::string(50, '\xE9')
                                                        + std::string(50, 'x')),
           "GAME1.ini:9: songname value is longer than 199 bytes\n"),

    // Options.
    option("-h", {"-h"}, kHelp, 0),
    option("--help", {"GAME1", "--help"}, kHelp, 0),
    option("/h", {"/h", "GAME1"}, kHelp, 0),
    option("/help", {"/HELP"}, kHelp, 0),
    option("--version", {"--version", "GAME1"}, kVersion, 0),
    option("/version", {"GAME1", "/version", "/?"}, kVersion, 0),
};

TEST(EndToEnd, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
            support::write_file(dir / name, bytes);
        }
        auto before = dir.entries();
        support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.out, c.out);
        if (c.err.empty() || c.whole_err)
            EXPECT_EQ(run.err, c.err);
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.status, c.status);
        std::string ay = dir / c.ay_path;
        switch (c.ay) {
        case Ay::kAbsent:
            EXPECT_FALSE(support::exists(ay));
            EXPECT_EQ(dir.entries(), before);
            break;
        case Ay::kUnchanged:
            EXPECT_EQ(support::read_file(ay), kOld);
            EXPECT_EQ(dir.entries(), before);
            break;
        case Ay::kWritten: {
            std::string bytes = support::read_file(ay);
            EXPECT_EQ(bytes.size(), c.ay_size);
            vortil::AyFile parsed;
            EXPECT_TRUE(view::problems_of(bytes, parsed).empty());
            break;
        }
        }
    }
}

#ifndef _WIN32
// POSIX only: FIFOs, ulimit and /usr/bin/time.

// Feeds a FIFO from a child process: head, count copies of filler, tail,
// made as they are written, so that a description of any size costs no
// disk. A reader that stops early breaks the pipe, which ends the writer.
class FifoFeed {
public:
    FifoFeed(const std::string& path, const std::string& head, const std::string& filler, size_t count,
             const std::string& tail) {
        if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
        pid_ = fork();
        if (pid_ != 0) return;
        std::signal(SIGPIPE, SIG_IGN);
        int fd = open(path.c_str(), O_WRONLY);
        bool ok = fd >= 0 && write_all(fd, head);
        for (size_t i = 0; ok && i < count; ++i) ok = write_all(fd, filler);
        _exit(ok && write_all(fd, tail) ? 0 : 1);
    }
    ~FifoFeed() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);  // blocked in open() when the reader never came
        waitpid(pid_, nullptr, 0);
    }
    FifoFeed(const FifoFeed&) = delete;
    FifoFeed& operator=(const FifoFeed&) = delete;

private:
    static bool write_all(int fd, const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    pid_t pid_ = -1;
};

// Memory must not grow with the description. The plain build runs vortil
// under a virtual memory limit of twice the target, so that holding a long
// line would end it, and checks the peak resident memory against the
// target. The sanitizers need terabytes of address space for their shadow
// memory, so that build checks only the peak, against a looser bound over
// what the program takes before it reads anything (`vortil --version`):
// that grows with the program's own size (its instrumented globals and
// their shadow), not with the description.
#if defined(__SANITIZE_ADDRESS__)
const char* const kVirtualLimit = "unlimited";
const long kPeakKib = 8 * 1024;
const bool kOverStart = true;
#else
const char* const kVirtualLimit = "4096";
const long kPeakKib = 4 * 1024;
const bool kOverStart = false;
#endif

// Runs vortil GAME1 in dir under the virtual memory limit; peak_kib is its
// peak resident memory as /usr/bin/time sees it (a child of the small time
// process, so that none of the test's own memory counts).
support::Run run_limited(const support::TempDir& dir, long& peak_kib, const std::string& argument = "GAME1") {
    const std::string peak_file = dir / "peak";
    support::Run run = support::run_program(
        dir.path(), {"/bin/sh", "-c",
                     std::string("ulimit -v ") + kVirtualLimit + " && exec /usr/bin/time -f %M -o \"$1\" \"$0\" \"$2\"",
                     support::vortil_binary(), peak_file, argument});
    // The figure is the last line; a failed run has a line before it.
    std::string report = support::read_file(peak_file);
    while (!report.empty() && report.back() == '\n') report.pop_back();
    peak_kib = std::atol(report.c_str() + (report.rfind('\n') + 1));
    std::filesystem::remove(peak_file);
    return run;
}

TEST(EndToEnd, BoundedMemory) {
    const size_t mib = size_t{1} << 20;
    std::string ten_lines_of_a_hundred = "creator=Me\r\n";
    for (int i = 0; i < 49; ++i) ten_lines_of_a_hundred += ";\n";
    ten_lines_of_a_hundred += std::string(50, '\r');
    std::string full_lines_warnings;
    for (int line = 11; line < 11 + 40; ++line)
        full_lines_warnings +=
            "GAME1.ini:" + std::to_string(line) + ": warning: unknown keyword x; the line is ignored\n";
    const struct {
        const char* name;
        std::string head, filler;
        size_t count;
        std::string tail;
        int status;
        std::string out, err;
    } cases[] = {
        {"1 GiB on one line", "newsong=1\n;", std::string(mib, 'r'), 1024, "\n", 2, "INI file error.\n",
         "GAME1.ini:2: the description is longer than 67108864 bytes\n"},
        {"60 MiB on one line", kGame1 + ";", std::string(mib, 'r'), 60, "\n", 0, "", ""},
        {"10 million lines", kGame1, ten_lines_of_a_hundred, 100'000, "sogname=x",
         0, "", "GAME1.ini:10000011: warning: unknown keyword sogname; did you mean songname?\n"},
        {"lines of 1 MiB with a key", kGame1, "x=" + std::string(mib - 3, 'v') + "\n", 40, "", 0, "",
         full_lines_warnings},
    };
    long start_kib = 0;  // what the program takes before it reads anything
    if (kOverStart) {
        const support::TempDir dir;
        ASSERT_EQ(run_limited(dir, start_kib, "--version").status, 0);
        ASSERT_GT(start_kib, 0);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        support::write_file(dir / "PLAYER.BIN", kPlayer);
        FifoFeed feed(dir / "GAME1.ini", c.head, c.filler, c.count, c.tail);
        long peak_kib = 0;
        support::Run run = run_limited(dir, peak_kib);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_GT(peak_kib, 0);
        EXPECT_LT(peak_kib - start_kib, kPeakKib);
        std::printf("  %-26s peak %ld KiB\n", c.name, peak_kib);
        EXPECT_EQ(support::exists(dir / "GAME1.ay"), c.status == 0);
    }

    // A device as the description ends at once: it is not even opened.
    support::TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir / "GAME1.ini");
    auto start = std::chrono::steady_clock::now();
    long peak_kib = 0;
    support::Run run = run_limited(dir, peak_kib);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "\nFile GAME1.ini not present\nINI file error.\n");
    EXPECT_EQ(run.err, "vortil: GAME1.ini: is a device or a socket, not a file\n");
}

#endif

// A user who runs vortil on a description in another folder: standard
// output as ever, and on standard error where the code file was looked for
// and the name that finds it.
TEST(EndToEnd, DescriptionInAnotherFolder) {
    support::TempDir dir;
    std::filesystem::create_directory(std::filesystem::u8path(dir / "w1"));
    support::write_file(dir / "w1/mygame.ini", kGame1);
    support::write_file(dir / "w1/PLAYER.BIN", kPlayer);
    support::Run run = support::run_vortil(dir.path(), {"w1/mygame"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "File PLAYER.BIN not present\nCould not find one of the code files.\n");
    const std::string cwd = std::filesystem::canonical(std::filesystem::u8path(dir.path())).u8string();
    EXPECT_EQ(run.err, "vortil: PLAYER.BIN: No such file or directory\n"
                       "w1/mygame.ini:3: note: PLAYER.BIN, named here, was looked for as " + cwd +
                           "/PLAYER.BIN: code file names are relative to the working directory (" + cwd +
                           "), not to the description's folder\n"
                           "w1/mygame.ini:3: note: did you mean w1/PLAYER.BIN? That file is there, beside the "
                           "description\n");
    EXPECT_FALSE(support::exists(dir / "w1/mygame.ay"));
}

#ifndef _WIN32
// A path from the root of the file system is the file argument when it
// names one; else it is an unknown option, as before, now with a warning.
TEST(EndToEnd, PathFromTheRoot) {
    support::TempDir dir, elsewhere;
    support::write_file(dir / "GAME1.ini", kGame1);
    support::write_file(elsewhere.path() + "/PLAYER.BIN", kPlayer);
    support::Run run = support::run_vortil(elsewhere.path(), {dir / "GAME1", "/debug"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kGame1Listing);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(support::read_file(dir / "GAME1.ay").size(), 666u);

    run = support::run_vortil(elsewhere.path(), {dir / "GAME2"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vortil: warning: " + (dir / "GAME2") + " is no option, and there is no description " +
                           (dir / "GAME2.ini") + "; it is ignored\n"
                           "vortil: a build needs the name of a description: vortil NAME (reads NAME.ini, makes NAME.ay)\n");
}
#endif

TEST(EndToEnd, CrLfAndLfGiveTheSameFile) {
    support::TempDir lf, crlf;
    std::string text = kGame1;
    std::string crlf_text;
    for (char ch : text) crlf_text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    support::write_file(lf / "GAME1.ini", text);
    support::write_file(crlf / "GAME1.ini", crlf_text);
    support::write_file(lf / "PLAYER.BIN", kPlayer);
    support::write_file(crlf / "PLAYER.BIN", kPlayer);
    ASSERT_EQ(support::run_vortil(lf.path(), {"GAME1"}).status, 0);
    ASSERT_EQ(support::run_vortil(crlf.path(), {"GAME1"}).status, 0);
    EXPECT_EQ(support::read_file(lf / "GAME1.ay"), support::read_file(crlf / "GAME1.ay"));
}

#ifdef _WIN32

// What a Windows user expects of vortil.exe: letter case of file names does
// not count, device names are no code files, and names in any script work
// on the command line (the manifest's UTF-8 code page) and in descriptions.
TEST(EndToEnd, WindowsConventions) {
    const std::string one_block = "newsong=1\ncodestartaddr1=0x8000\ncodename1=";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> files;
        std::string out;
        int status;
        std::string ay;  // read back under this name; "" : none may exist
        size_t ay_size;
    } cases[] = {
        {"letter case", {"game1"}, {{"GAME1.INI", one_block + "player.bin\n"}, {"PLAYER.BIN", "pp"}, {"GAME1.AY", kOld}},
         "", 0, "Game1.Ay", 58},
        {"device name", {"GAME1"}, {{"GAME1.ini", one_block + "nul.bin\n"}},
         "File nul.bin not present\nCould not find one of the code files.\n", 2, "", 0},
        {"device as the description", {"con"}, {}, "\nFile con.ini not present\nINI file error.\n", 2, "", 0},
        {"names in other scripts", {"Mélodie ✓"}, {{"Mélodie ✓.ini", one_block + "Lécteur♪/曲.bin\n"}, {"Lécteur♪/曲.bin", "pp"}},
         "", 0, "Mélodie ✓.ay", 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            std::filesystem::create_directories(std::filesystem::u8path(dir / name).parent_path());
            support::write_file(dir / name, bytes);
        }
        size_t entries = dir.entries().size() + (c.ay.empty() || c.files.count("GAME1.AY") > 0 ? 0 : 1);
        support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(dir.entries().size(), entries);  // no temporary, nothing else
        if (!c.ay.empty()) {
            std::string bytes = support::read_file(dir / c.ay);
            EXPECT_EQ(bytes.size(), c.ay_size);
            vortil::AyFile parsed;
            EXPECT_TRUE(view::problems_of(bytes, parsed).empty());
        }
    }
}

#else
// POSIX only: a shell's file-size limit, the umask and /dev/full have no
// counterpart on Windows.

TEST(EndToEnd, FileSizeLimitIsAFailedWrite) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", kGame1);
    support::write_file(dir / "PLAYER.BIN", kPlayer);
    support::write_file(dir / "GAME1.ay", kOld);
    // 1 block of 512 bytes: the 666-byte file cannot be written.
    support::Run run = support::run_program(
        dir.path(), {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" GAME1", support::vortil_binary()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "Can't write file GAME1.ay\n");
    EXPECT_EQ(support::read_file(dir / "GAME1.ay"), kOld);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GAME1.ay", "GAME1.ini", "PLAYER.BIN"}));
}

TEST(EndToEnd, NewFileModeFollowsTheUmask) {
    for (const auto& [umask, mode] : {std::pair{"022", 0644u}, std::pair{"027", 0640u}, std::pair{"002", 0664u}}) {
        support::TempDir dir;
        support::write_file(dir / "GAME1.ini", kGame1);
        support::write_file(dir / "PLAYER.BIN", kPlayer);
        support::Run run = support::run_program(
            dir.path(), {"/bin/sh", "-c", std::string("umask ") + umask + " && exec \"$0\" GAME1",
                         support::vortil_binary()});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        struct stat st;
        ASSERT_EQ(stat((dir / "GAME1.ay").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777u, mode) << "umask " << umask;
    }
}

TEST(EndToEnd, StandardOutputThatCannotBeWritten) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", kGame1);
    support::write_file(dir / "PLAYER.BIN", kPlayer);
    support::Run run = support::run_vortil(dir.path(), {"GAME1", "/debug"}, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: cannot write standard output: No space left on device\n");
    EXPECT_FALSE(support::exists(dir / "GAME1.ay"));  // the listing was lost: nothing written
    run = support::run_vortil(dir.path(), {}, "/dev/full");
    EXPECT_EQ(run.status, 2);

    // Unpacking with a listing that is lost takes back what it wrote, and
    // says why: the description itself was fine.
    ASSERT_EQ(support::run_vortil(dir.path(), {"GAME1"}).status, 0);
    std::filesystem::remove(dir / "GAME1.ini");
    std::filesystem::remove(dir / "PLAYER.BIN");
    run = support::run_vortil(dir.path(), {"/unpack", "GAME1", "/debug"}, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "vortil: GAME1.ini: its listing could not be written: nothing was unpacked\n"
              "vortil: cannot write standard output: No space left on device\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"GAME1.ay"});
}

#endif

}  // namespace
