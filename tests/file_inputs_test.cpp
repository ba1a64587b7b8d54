// SPDX-License-Identifier: GPL-3.0-or-later
// The files named to /info, /unpack, /measure and /check, end to end: a
// name is opened as given, and the inputs of a long list are read one
// after another, not all at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

// AddressSanitizer's builds: GCC says so with a macro, Clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VORTIL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORTIL_TEST_ASAN 1
#endif
#endif

namespace {

#ifndef _WIN32  // names with "\\" in them, and limits of address space, are POSIX matters

// A song that sets channel A to a steady tone at full volume in init and
// does nothing each frame: quick to run, and sound for /check.
const std::string& tone_code() {
    static const std::string code = support::bytes_of({
        0x01, 0xFD, 0xFF,  // ld bc,0xFFFD
        0x3E, 0x08, 0xED, 0x79, 0x06, 0xBF, 0x3E, 0x0F, 0xED, 0x79,  // volume A 15
        0x06, 0xFF, 0x3E, 0x07, 0xED, 0x79, 0x06, 0xBF, 0x3E, 0x3E, 0xED, 0x79,  // mixer: tone A
        0x06, 0xFF, 0xAF, 0xED, 0x79, 0x06, 0xBF, 0x3E, 0x64, 0xED, 0x79,  // tone A period 100
        0xC9,  // ret
        0xC9,  // the interrupt routine, at 0x8025: ret
    });
    return code;
}

// The AY file of songs named name (one per entry), built by vortil in dir.
std::string built(const support::TempDir& dir, const std::string& base, const std::vector<std::string>& names) {
    support::write_file(dir / "tone.bin", tone_code());
    std::string ini = "creator=Tests\nallcodename1=tone.bin\nallcodestartaddr1=0x8000\n";
    for (const std::string& name : names)
        ini += "newsong=1\nsongname=" + name + "\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8025\n";
    support::write_file(dir / (base + ".ini"), ini);
    const support::Run run = support::run_vortil(dir.path(), {base});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string bytes = support::read_file(dir / (base + ".ay"));
    fs::remove(dir / (base + ".ini"));
    fs::remove(dir / (base + ".ay"));
    return bytes;
}

// On POSIX hosts "\" is a character of a file name: a name given to a
// mode that reads an AY file is that file, never back/slash.ay (the
// build's NAME is another matter: there "\" separates directories).
TEST(FileInputs, ABackslashIsPartOfTheName) {
    struct Mode {
        const char* name;
        std::vector<std::string> args;  // "@" is the file's name, "@@" its absolute path
        int status;
        const char* in_out;  // in standard output (for /unpack: in back/slash.ini)
    };
    const Mode modes[] = {
        {"/info", {"/info", "@"}, 0, "\"literal\""},
        {"/info, a path from the root", {"/info", "@@"}, 0, "\"literal\""},
        {"/unpack", {"/unpack", "@"}, 0, "songname=literal"},
        {"/measure", {"/measure", "@"}, 0, "back\\slash.ay: song 0 \"literal\": loops"},
        {"/check", {"/check", "@"}, 0, "back\\slash.ay: 1 song run"},
        {"/check, a path from the root", {"/check", "@@"}, 0, "/back\\slash.ay: 1 song run"},
        {"/fill", {"/fill", "@"}, 0, "back\\slash.ay: song 0 \"literal\": loops"},
    };
    for (const bool decoy : {false, true}) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(mode.name) + (decoy ? ", back/slash.ay present" : ""));
            support::TempDir dir;
            const std::string literal = built(dir, "literal", {"literal"});
            const std::string other = built(dir, "decoy", {"decoy", "decoy"});
            support::write_file(dir / "back\\slash.ay", literal);
            fs::create_directory(dir / "back");  // where /unpack's description and code files go
            if (decoy) support::write_file(dir / "back/slash.ay", other);
            std::vector<std::string> args;
            for (const std::string& a : mode.args)
                args.push_back(a == "@" ? "back\\slash.ay" : a == "@@" ? dir / "back\\slash.ay" : a);
            const support::Run run = support::run_vortil(dir.path(), args);
            EXPECT_EQ(run.status, mode.status) << run.err;
            EXPECT_EQ(run.err, "");
            const std::string seen =
                mode.args[0] == "/unpack" ? support::read_file(dir / "back/slash.ini") : run.out;
            EXPECT_NE(seen.find(mode.in_out), std::string::npos) << seen;
            EXPECT_EQ(seen.find("decoy"), std::string::npos) << seen;
            // What a mode writes goes to the file it read (/fill), never to the other one.
            if (decoy) {
                EXPECT_EQ(support::read_file(dir / "back/slash.ay"), other);
            }
            if (mode.args[0] == "/fill") {
                EXPECT_NE(support::read_file(dir / "back\\slash.ay"), literal);
            }
        }
    }
}

// Forty inputs of 16 MiB each (the most an AY file may have) under a
// limit of address space far below what holding them all takes: the run
// completes, as it holds only the files in flight.
TEST(FileInputs, MemoryFollowsTheWorkInFlightNotTheList) {
#ifdef VORTIL_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no build with it runs under a limit "
                    "of address space (the plain build runs this test)";
#else
    constexpr int kFiles = 40;
    constexpr unsigned long kLimitKiB = 320 * 1024;  // 40 x 16 MiB held at once would be 640 MiB
    support::TempDir dir;
    support::write_file(dir / "big.ay", built(dir, "big", {"big"}));
    fs::resize_file(dir / "big.ay", 16u << 20);  // the zeros after the records are nobody's: sparse on disk
    std::vector<std::string> names;
    for (int i = 1; i <= kFiles; ++i) {
        names.push_back("big" + std::to_string(i) + ".ay");
        fs::create_hard_link(dir / "big.ay", dir / names.back());
    }
    const struct {
        const char* mode;
        const char* each;  // in each file's line
    } cases[] = {
        {"/measure", ": song 0 \"big\": loops from frame 0"},
        {"/check", ": 1 song run for 0:10 each: 0 errors, 0 warnings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -v " + std::to_string(kLimitKiB) + " && exec \"$@\"",
                                         "sh", support::vortil_binary(), c.mode, "/jobs=1"};
        argv.insert(argv.end(), names.begin(), names.end());
        const support::Run run = support::run_program(dir.path(), argv);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), kFiles) << run.out;
        for (const std::string& name : names)
            EXPECT_NE(run.out.find(name + c.each), std::string::npos) << name;
    }
#endif
}

// The same forty inputs on sixteen threads: the window of open files would
// hold 65 of them (1 GiB), but the bytes in flight keep to their budget.
TEST(FileInputs, MemoryKeepsToABudgetWhateverTheJobs) {
#ifdef VORTIL_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: its peak says nothing of the window "
                    "(the plain build runs this test)";
#else
    constexpr int kFiles = 40;
    constexpr long kMostKiB = 400 * 1024;
    support::TempDir dir;
    support::write_file(dir / "big.ay", built(dir, "big", {"big"}));
    fs::resize_file(dir / "big.ay", 16u << 20);
    std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", "peak.txt", support::vortil_binary(),
                                     "/measure", "/jobs=16"};
    for (int i = 1; i <= kFiles; ++i) {
        argv.push_back("big" + std::to_string(i) + ".ay");
        fs::create_hard_link(dir / "big.ay", dir / argv.back());
    }
    const support::Run run = support::run_program(dir.path(), argv);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), kFiles) << run.out;
    const long peak_kib = std::stol(support::read_file(dir / "peak.txt"));
    EXPECT_GT(peak_kib, 0);
    EXPECT_LT(peak_kib, kMostKiB);
    std::printf("  /measure /jobs=16 of %d inputs of 16 MiB: peak %ld KiB\n", kFiles, peak_kib);
#endif
}

#endif

}  // namespace
