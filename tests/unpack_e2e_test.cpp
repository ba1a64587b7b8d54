// SPDX-License-Identifier: GPL-3.0-or-later
// vortil /unpack end to end: the built program unpacks AY files in a fresh
// directory, and vortil builds what it wrote. Files vortil made come back
// byte for byte; damaged files are refused and leave nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "handmade_ay.h"
#include "test_support.h"
#include "unpack_fixture.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using support::kSecondExample;
using unpacking::example;
using unpacking::made_by_vortil;
using unpacking::unpack_and_build;


// An AY file vortil built, and how many code files unpack must write for it, named GAME1-1.bin up
// to GAME1-N.bin.
struct Example {
    const char* name;
    std::string ay;
    size_t code_files;
};

// Each call builds all three files again by running vortil. Tests pick them by index, so the order
// counts: 0 is the demo, 1 the first worked example, 2 the second.
std::vector<Example> examples() {
    return {
        {"the demo", unpacking::demo_ay(), 2},
        {"the first worked example", unpacking::first_example_ay(), 1},
        {"the second worked example", unpacking::second_example_ay(), 2},
    };
}

// Each example is unpacked under three spellings: the mode before or after the name, in mixed
// case, and the name bare, with .ay or with .INI. unpack_and_build moves the unpacked file to
// original.ay and builds again. The rebuilt bytes must equal the original, and both runs must stay
// silent.
TEST(UnpackProgram, VortilsOwnFilesComeBackByteForByte) {
    const std::vector<std::vector<std::string>> spellings = {
        {"/unpack", "GAME1"}, {"GAME1.ay", "-UNPACK"}, {"-Unpack", "GAME1.INI"}};
    for (const Example& e : examples()) {
        // made_by_vortil returns "" when its build wrote nothing, so stop before comparing against
        // an empty file.
        ASSERT_FALSE(e.ay.empty()) << e.name;
        for (const auto& args : spellings) {
            SCOPED_TRACE(std::string(e.name) + " with " + args[0] + " " + args[1]);
            support::TempDir dir;
            support::write_file(dir / "GAME1.ay", e.ay);
            support::Run run;
            const std::string rebuilt = unpack_and_build(dir, args, &run);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(rebuilt, e.ay);
            // entries() is sorted, so the expected names are sorted too. For the second example
            // that gives GAME1-1.bin, GAME1-2.bin, GAME1.ay, GAME1.ini and original.ay.
            std::vector<std::string> expected = {"GAME1.ay", "GAME1.ini", "original.ay"};
            for (size_t i = 1; i <= e.code_files; ++i) expected.push_back("GAME1-" + std::to_string(i) + ".bin");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(dir.entries(), expected);
        }
    }
}

// The listing /debug prints while unpacking must be exactly the listing a build prints from the
// description that unpack wrote.
TEST(UnpackProgram, DebugListsTheDescriptionAsVortilReadsIt) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ay", examples()[2].ay);
    support::Run unpacked = support::run_vortil(dir.path(), {"/unpack", "/debug", "GAME1"});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    // The unpacked file is set aside as original.ay, as unpack_and_build does, before the build
    // writes GAME1.ay.
    fs::rename(dir / "GAME1.ay", dir / "original.ay");
    support::Run built = support::run_vortil(dir.path(), {"GAME1", "/debug"});
    ASSERT_EQ(built.status, 0);
    EXPECT_EQ(unpacked.out, built.out);
    // Checks that the listing names the second code file, so the comparison above is not between
    // two empty outputs.
    EXPECT_NE(unpacked.out.find("001: 001 -> GAME1-2.bin\n"), std::string::npos) << unpacked.out;
}

// If any one file that unpack would write is already there, the whole unpack stops with status 2
// and a single message. The directory keeps its entries, and the existing file keeps its bytes.
TEST(UnpackProgram, NothingIsOverwritten) {
    for (const std::string existing : {"GAME1.ini", "GAME1-1.bin", "GAME1-2.bin"}) {
        SCOPED_TRACE(existing);
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", examples()[2].ay);
        support::write_file(dir / existing, "mine");
        const std::vector<std::string> before = dir.entries();
        support::Run run = support::run_vortil(dir.path(), {"/unpack", "GAME1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vortil: " + existing + ": exists already: nothing was unpacked\n");
        EXPECT_EQ(dir.entries(), before);
        EXPECT_EQ(support::read_file(dir / existing), "mine");
    }
#ifndef _WIN32
    // A link to nothing is something: it stays, and nothing is written.
    support::TempDir dir;
    support::write_file(dir / "GAME1.ay", examples()[2].ay);
    // A link that points to no file counts as existing here: unpack refuses rather than write
    // through or over it.
    fs::create_symlink("nowhere", dir / "GAME1-2.bin");
    support::Run run = support::run_vortil(dir.path(), {"/unpack", "GAME1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: GAME1-2.bin: exists already: nothing was unpacked\n");
    // Only the link and the AY file remain, and the link is still a link.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GAME1-2.bin", "GAME1.ay"}));
    EXPECT_TRUE(fs::is_symlink(dir / "GAME1-2.bin"));
#endif
}

// ---- hostile AY files -----------------------------------------------------

struct Hostile {
    // Shown through SCOPED_TRACE, so a failing case can be told apart from the rest.
    std::string name;
    // A function, so that each case builds its bytes only when the test loop reaches it.
    std::function<std::string()> bytes;  // of GAME1.ay; nullptr-like "" makes none
    // 2 where unpack must refuse the file; 0 where it unpacks, maybe with a warning, into
    // something vortil can build.
    int status;
    std::string err;  // standard error, exactly
};

// Each call runs vortil again for all three examples through examples().
std::string first_example() { return examples()[1].ay; }

// Starts from the first example's bytes and lets damage edit them in place at fixed byte offsets.
std::string damaged(const std::function<void(Handmade&)>& damage) {
    Handmade h(0);
    h.bytes = first_example();
    damage(h);
    return h.bytes;
}

// Offsets follow the first example's layout as the expected messages give it: the header up to
// byte 20, the song table at 28, the data pointer at 30, the block list at 58 and the block bytes
// pointer at 62. In the block case, address 0xFF00 is 65280; 65280 plus 600 bytes passes 65535, so
// players load 65536 - 65280 = 256 bytes. Vortil only warns and exits 0.
std::vector<Hostile> hostile_cases() {
    const std::string no = "vortil: GAME1.ay: not an AY file: ";
    std::vector<Hostile> all = {
        {"empty file", [] { return std::string(); }, 2, no + "shorter than the 20-byte header\n"},
        {"bad magic", [] { return damaged([](Handmade& h) { h.byte(0, 'z'); }); }, 2,
         no + "it does not begin with ZXAYEMUL\n"},
        {"zero song table pointer", [] { return damaged([](Handmade& h) { h.word(18, 0); }); }, 2,
         no + "the song table pointer is 0\n"},
        {"song table pointer past the end", [] { return damaged([](Handmade& h) { h.word(18, 0x7FFF); }); }, 2,
         no + "the pointer at byte 18 to the song table leads outside the file\n"},
        {"author pointer before the start", [] { return damaged([](Handmade& h) { h.word(12, 0xFFF0); }); }, 2,
         no + "the pointer at byte 12 to the author text leads outside the file\n"},
        {"data pointer past the end", [] { return damaged([](Handmade& h) { h.pointer(30, 666); }); }, 2,
         no + "the pointer at byte 30 to the data record of song 0 leads outside the file\n"},
        {"block bytes past the end", [] { return damaged([](Handmade& h) { h.pointer(62, 700); }); }, 2,
         no + "the pointer at byte 62 to song 0, block 1 leads outside the file\n"},
        {"256 songs in a table for one", [] { return damaged([](Handmade& h) { h.songs(256); }); }, 2,
         no + "the song table at byte 28 runs past the end of the file\n"},
        {"misc text without an end",
         [] { return damaged([](Handmade& h) { h.pointer(14, 665); h.byte(665, 'x'); }); }, 2,
         no + "the misc text at byte 665 has no closing zero byte\n"},
        {"longer than 16 MiB", [] { return first_example() + std::string(16 * 1024 * 1024, '\0'); }, 2,
         no + "longer than 16 MiB\n"},
        {"a block past 65535 is cut by players, kept here",
         [] { return damaged([](Handmade& h) { h.word(58, 0xFF00); }); }, 0,
         "vortil: GAME1.ay: warning: song 0, block 1 (address 65280, 600 bytes) passes address 65535: players "
         "load its first 256 bytes\n"},
        {"256 songs",
         [] {
             // 256 songs that all use the same player code form a valid file. That differs from
             // the damaged case above, where the song count claims 256 but the table holds one.
             std::string text = "allcodename1=PLAYER.BIN\nallcodestartaddr1=0x8000\n";
             for (int s = 0; s < 256; ++s) text += "newsong=1\nsongname=" + std::to_string(s) + "\n";
             return made_by_vortil(text, {{"PLAYER.BIN", support::first_player()}});
         },
         0, ""},
    };
    // Truncated in every field before the code: header, author text, misc
    // text, song table, name, data record, points record, block list, and
    // in the code itself (the block is cut where the file ends).
    const std::pair<size_t, std::string> cuts[] = {
        {10, "shorter than the 20-byte header"},
        {21, "the author text at byte 20 has no closing zero byte"},
        {25, "the misc text at byte 23 has no closing zero byte"},
        {30, "the song table at byte 28 runs past the end of the file"},
        // The name is cut too, but the song is dropped for its data record.
        {35, "the pointer at byte 30 to the data record of song 0 leads outside the file"},
        {45, "the data record of song 0 at byte 38 runs past the end of the file"},
        {55, "the points record of song 0 at byte 52 runs past the end of the file"},
        {60, "the block list of song 0 at byte 58 runs past the end of the file"},
        {64, "the pointer at byte 62 to song 0, block 1 leads outside the file"},
    };
    // A structured binding cannot be captured directly, so size is copied into the lambda with an
    // init-capture.
    for (const auto& [size, why] : cuts)
        all.push_back({"cut to " + std::to_string(size) + " bytes", [size = size] { return first_example().substr(0, size); },
                       2, no + why + "\n"});
    // The block starts at byte 66, so a file cut to 100 bytes holds 100 - 66 = 34 of its 600
    // bytes. Unpack warns and succeeds.
    all.push_back({"cut to 100 bytes", [] { return first_example().substr(0, 100); }, 0,
                   "vortil: GAME1.ay: warning: song 0, block 1 (600 bytes at byte 66) runs past the end of the "
                   "file: cut to 34 bytes\n"});
    return all;
}

// A refused file must leave only GAME1.ay behind. An accepted one must then build from what unpack
// wrote, once the original is moved out of the way.
TEST(UnpackProgram, HostileFilesAreRefusedAndLeaveNothing) {
    for (const Hostile& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", c.bytes());
        support::Run run = support::run_vortil(dir.path(), {"/unpack", "GAME1"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        if (c.status != 0) {
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"GAME1.ay"});
        } else {
            fs::rename(dir / "GAME1.ay", dir / "original.ay");
            EXPECT_EQ(support::run_vortil(dir.path(), {"GAME1"}).status, 0);
        }
    }
}

// Three ways to have nothing to read: no file, no name at all, and a directory in place of the
// file. The message carries the system's error text.
TEST(UnpackProgram, NoAyFileToRead) {
    support::TempDir dir;
    support::Run run = support::run_vortil(dir.path(), {"/unpack", "GAME1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: GAME1.ay: cannot be read: No such file or directory\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
    run = support::run_vortil(dir.path(), {"-UNPACK"});  // no name at all
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: /unpack needs the name of an AY file: vortil /unpack NAME\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
#ifndef _WIN32
    fs::create_directory(dir / "GAME1.ay");
    run = support::run_vortil(dir.path(), {"/unpack", "GAME1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: GAME1.ay: cannot be read: Is a directory\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"GAME1.ay"});
#endif
}

#ifndef _WIN32
// The description's first remark gives the command that builds exactly the
// file unpacked, whatever its name: run by the shell, it builds the same
// bytes.
TEST(UnpackProgram, TheRemarkedCommandBuildsItAgain) {
    // Taken from examples() once, so every name below unpacks the same bytes.
    const std::string ay = examples()[2].ay;
    const std::string bin = fs::path(support::vortil_binary()).parent_path().u8string();
    // Names with a dot, a space, a quote and a dollar sign check that the remarked command quotes
    // the name so the shell reads it back unchanged.
    for (const std::string name : {"GAME1", "my.song", "my song.v2", "it's $HOME"}) {
        SCOPED_TRACE(name);
        support::TempDir dir;
        support::write_file(dir / (name + ".ay"), ay);
        ASSERT_EQ(support::run_vortil(dir.path(), {"/unpack", name + ".ay"}).status, 0);
        const std::string ini = support::read_file(dir / (name + ".ini"));
        const std::string tail = "\" builds it again.\n";
        // The command sits between `; "` and the tail. The + 3 below skips the semicolon, the
        // space and the quote.
        const size_t start = ini.find("; \"vortil "), end = ini.find(tail);
        // The remark must be the very first text of the description.
        ASSERT_EQ(ini.find("; Unpacked by vortil from " + name + ".ay; \"vortil "), 0u) << ini;
        ASSERT_NE(end, std::string::npos) << ini;
        const std::string command = ini.substr(start + 3, end - start - 3);
        if (name == "GAME1") {
            EXPECT_EQ(command, "vortil GAME1");  // as ever
        }
        fs::rename(dir / (name + ".ay"), dir / "original.ay");
        // With sh -c, the extra argument bin becomes $0, so the directory of the built vortil goes
        // first on PATH and the remarked "vortil" runs that binary.
        support::Run run = support::run_program(dir.path(), {"/bin/sh", "-c", "PATH=\"$0:$PATH\" " + command, bin});
        EXPECT_EQ(run.status, 0) << command << run.out << run.err;
        EXPECT_EQ(support::read_file(dir / (name + ".ay")), ay) << command;
    }
}
#endif

}  // namespace

namespace {

// After an unpack, a mistyped mode on the same name must not build from the
// description and replace the original AY file.
TEST(UnpackProgram, MistypedModeAfterAnUnpackLeavesTheOriginal) {
    // The demo is unpacked under a name with no letters, and its description is then edited so
    // that any build from it would give different bytes.
    support::TempDir dir;
    const std::string original = examples()[0].ay;
    support::write_file(dir / "1999.ay", original);
    ASSERT_EQ(support::run_vortil(dir.path(), {"/unpack", "1999.ay"}).status, 0);
    // An edited description: a build from it would give other bytes.
    support::write_file(dir / "1999.ini", support::read_file(dir / "1999.ini") + "misc=Edited\n");
    // Near-misses of mode names, each given an existing AY file: the run must stop with a
    // suggestion and leave 1999.ay as it was.
    for (const char* typo : {"/mesure", "/chek", "-UNPAK", "/infoo"}) {
        const support::Run run = support::run_vortil(dir.path(), {typo, "1999.ay"});
        EXPECT_EQ(run.status, 2) << typo;
        EXPECT_EQ(run.out, "") << typo;
        EXPECT_NE(run.err.find("did you mean"), std::string::npos) << run.err;
        EXPECT_EQ(support::read_file(dir / "1999.ay"), original) << typo;
    }
}

// One run unpacks several files. A failure is reported and the rest still go on. A summary line
// counts them, and the status is 2 when any fails.
TEST(UnpackProgram, SeveralFilesInOneRun) {
    support::TempDir dir;
    // The demo with a zero-ended text appended that no song loads. Its 28 characters plus the zero
    // make the 29 bytes that unpack keeps in a third code file.
    const std::string credits = unpacking::demo_ay() + "Ripped & Converted by Nobody" + '\0';
    const std::string second = unpacking::second_example_ay();
    support::write_file(dir / "credits.ay", credits);
    // Eight bytes, shorter than the 20-byte header.
    support::write_file(dir / "bad.ay", "ZXAYEMUL");
    support::write_file(dir / "TWO.ay", second);
    // taken.ini already exists, so this file is refused while the others are unpacked.
    support::write_file(dir / "taken.ay", second);
    support::write_file(dir / "taken.ini", "mine");
    const support::Run run = support::run_vortil(dir.path(), {"/unpack", "credits.ay", "bad.ay", "TWO", "taken"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "vortil: bad.ay: not an AY file: shorter than the 20-byte header\n"
              "vortil: taken.ini: exists already: nothing was unpacked\n"
              "vortil: 4 files: 2 unpacked, 2 failed\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"TWO-1.bin", "TWO-2.bin", "TWO.ay", "TWO.ini",
                                                       "bad.ay", "credits-1.bin", "credits-2.bin", "credits-3.bin",
                                                       "credits.ay", "credits.ini", "taken.ay", "taken.ini"}));
    EXPECT_NE(support::read_file(dir / "credits.ini")
                  .find("; 29 bytes at byte 358 of the AY file that no song loads, kept as they are: the text "
                        "\"Ripped & Converted by Nobody\"\nkeepfile=credits-3.bin\n"),
              std::string::npos);

    // Built again, each is what it was, and nothing warns.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"credits", credits}, {"TWO", second}}) {
        // Only the two files that unpacked are built again. The AY file is removed first, and the
        // build must recreate the same bytes without a warning.
        SCOPED_TRACE(name);
        std::filesystem::remove(dir / (name + ".ay"));
        const support::Run built = support::run_vortil(dir.path(), {name});
        EXPECT_EQ(built.status, 0);
        EXPECT_EQ(built.out, "");
        EXPECT_EQ(built.err, "");
        EXPECT_EQ(support::read_file(dir / (name + ".ay")), bytes);
    }
}

}  // namespace
