// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_files.h"
#include "registry.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "reader_fixture.h"

using namespace vortil;

namespace {

TEST(Model, ResetGivesEverySongItsStartValues) {
    auto model = std::make_unique<Model>();
    model->SONG[9].areg = 5;
    model->AYhead.first_song = 3;
    model->top_file = 2;  // the registry is not part of the reset
    reset_model(*model);
    for (const SONG_struct& s : model->SONG) {
        EXPECT_EQ((std::array<int, 4>{s.C0, s.C1, s.C2, s.C3}), (std::array<int, 4>{0, 1, 2, 3}));
        for (int y = 0; y < kSlots; ++y) {
            EXPECT_EQ(s.addr[y], 0);
            EXPECT_EQ(s.code_name_poi[y], kNoFile);
        }
    }
    EXPECT_EQ(model->SONG[9].areg, 0);
    EXPECT_EQ(model->AYhead.first_song, 0);
    EXPECT_EQ(model->top_file, 2);
}

TEST(Registry, NamesAreRegisteredOnceExactly) {
    auto m = std::make_unique<Model>();
    reset_model(*m);
    const struct {
        uint8_t song, slot;
        std::string name;
        uint16_t index;
    } steps[] = {
        {0, 0, "PLAYER.BIN", 0}, {1, 0, "PLAYER.BIN", 0}, {0, 1, "player.bin", 1},
        {0, 2, "PLAYER.BIN ", 2}, {2, 3, "", kNoFile},       {3, 1, "player.bin", 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(calc_file_no(*m, s.song, s.slot, s.name), FileNoResult::kOk);
        EXPECT_EQ(m->SONG[s.song].code_name_poi[s.slot], s.index) << "'" << s.name << "'";
    }
    EXPECT_EQ(m->top_file, 3);
}

TEST(Registry, FullRegistryAndLongNames) {
    auto m = std::make_unique<Model>();
    reset_model(*m);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(calc_file_no(*m, 0, 0, "F" + std::to_string(i)), FileNoResult::kOk);
    EXPECT_EQ(m->SONG[0].code_name_poi[0], 127);
    FileNoResult r = FileNoResult::kOk;
    // The registry only says so; the reader prints the message (its own test).
    EXPECT_EQ(support::stdout_of([&] { r = calc_file_no(*m, 0, 0, "NEW"); }), "");
    EXPECT_EQ(r, FileNoResult::kRegistryFull);
    EXPECT_EQ(m->SONG[0].code_name_poi[0], 127);  // unchanged
    EXPECT_EQ(calc_file_no(*m, 0, 1, "F5"), FileNoResult::kOk);  // still found
    EXPECT_EQ(m->SONG[0].code_name_poi[1], 5);

    auto fresh = std::make_unique<Model>();
    EXPECT_EQ(calc_file_no(*fresh, 0, 0, std::string(199, 'n')), FileNoResult::kOk);
    EXPECT_EQ(calc_file_no(*fresh, 0, 1, std::string(200, 'n')), FileNoResult::kTooLong);
    EXPECT_EQ(fresh->top_file, 1);
}

const char* const kThreeFiles =
    "newsong=1\ncodename1=A.BIN\ncodestartaddr1=100\ncodename2=B.BIN\ncodestartaddr2=200\n"
    "codename3=C.BIN\ncodestartaddr3=300\ncodename4=UNUSED.BIN\n";

TEST(Registry, SizingFillsBlockLengths) {
    const struct {
        size_t a, b, c;
    } sizes[] = {{0, 600, 65535}, {512, 511, 1}};
    for (const auto& s : sizes) {
        Described d(kThreeFiles, {{"A.BIN", std::string(s.a, 'a')},
                                  {"B.BIN", std::string(s.b, 'b')},
                                  {"C.BIN", std::string(s.c, 'c')}});
        ASSERT_EQ(d.result, 0);
        int sized = -1;
        d.run([&] { sized = find_all_lengths(*d.model, d.held); });
        EXPECT_EQ(sized, kSizingOk);
        EXPECT_EQ(d.printed.out, "");
        EXPECT_EQ((std::array<size_t, 4>{d.song(0).len[0], d.song(0).len[1], d.song(0).len[2], d.song(0).len[3]}),
                  (std::array<size_t, 4>{s.a, s.b, s.c, 0}));
    }
}

TEST(Registry, SizingStopsAtTheFirstUnusableFile) {
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        int status;
        std::string out;
        uint16_t a_len;  // what the pass recorded for A.BIN before it stopped
    } cases[] = {
        {"missing", {{"A.BIN", "aa"}, {"C.BIN", "c"}}, kSizingMissing, "File B.BIN not present\n", 2},
        {"first missing", {{"B.BIN", "b"}}, kSizingMissing, "File A.BIN not present\n", 0},
        {"65536 bytes", {{"A.BIN", "a"}, {"B.BIN", std::string(65536, 'b')}}, kSizingTooLong,
         "File B.BIN is longer than 65535 bytes\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kThreeFiles, c.files);
        d.model->SONG[0].len[0] = 42;  // block lengths stay as the reader left them
        int sized = -1;
        d.run([&] { sized = find_all_lengths(*d.model, d.held); });
        EXPECT_EQ(sized, c.status);
        EXPECT_EQ(d.printed.out, c.out);
        EXPECT_EQ(d.model->filename_len[0], c.a_len);
        EXPECT_EQ(d.song(0).len[0], 42);
    }
}

TEST(Registry, SizingRefusesWhatIsNoRegularFile) {
    Described d("newsong=1\ncodename1=DIR\ncodestartaddr1=1\n");
    std::filesystem::create_directory(d.dir / "DIR");
    int sized = -1;
    d.run([&] { sized = find_all_lengths(*d.model, d.held); });
    EXPECT_EQ(sized, kSizingMissing);
    EXPECT_EQ(d.printed.out, "File DIR not present\n");
    EXPECT_EQ(d.printed.err, "vortil: DIR: Is a directory\n");
}

#ifdef _WIN32

// Device names are no files in any folder, whatever their extension.
TEST(Registry, SizingRefusesReservedDeviceNames) {
    for (const char* name : {"NUL", "nul.bin", "CON", "Aux.txt", "COM1", "lpt9.bin", "PRN", "sub/NUL", "sub\\con.x"}) {
        SCOPED_TRACE(name);
        Described d(std::string("newsong=1\ncodename1=") + name + "\ncodestartaddr1=1\n");
        std::filesystem::create_directory(d.dir / "sub");
        int sized = -1;
        d.run([&] { sized = find_all_lengths(*d.model, d.held); });
        EXPECT_EQ(sized, kSizingMissing);
        EXPECT_EQ(d.printed.out, std::string("File ") + name + " not present\n");
        EXPECT_EQ(d.printed.err, std::string("vortil: ") + name + ": Invalid argument\n");
    }
    // Names that only begin like one are files.
    Described d("newsong=1\ncodename1=NULL.BIN\ncodestartaddr1=1\ncodename2=COM10\ncodestartaddr2=2\n",
                {{"NULL.BIN", "n"}, {"COM10", "c"}});
    int sized = -1;
    d.run([&] { sized = find_all_lengths(*d.model, d.held); });
    EXPECT_EQ(sized, kSizingOk);
    close_code_files(d.held);
}

// The C runtime's descriptors that are open.
size_t open_descriptors() {
    size_t open = 0;
    for (int fd = 0; fd < 2048; ++fd) open += _get_osfhandle(fd) != -1 ? 1 : 0;
    return open;
}

#else

TEST(Registry, SizingRefusesAFifoWithoutWaiting) {
    Described d("newsong=1\ncodename1=PIPE\ncodestartaddr1=1\n");
    ASSERT_EQ(mkfifo((d.dir / "PIPE").c_str(), 0644), 0);
    int sized = -1;
    alarm(20);  // a FIFO without a writer would block an open that waits
    d.run([&] { sized = find_all_lengths(*d.model, d.held); });
    alarm(0);
    EXPECT_EQ(sized, kSizingMissing);
    EXPECT_EQ(d.printed.out, "File PIPE not present\n");
    EXPECT_EQ(d.printed.err, "vortil: PIPE: Invalid argument\n");
}

size_t open_descriptors() { return support::TempDir::entries_of("/proc/self/fd").size(); }

#endif

TEST(Registry, SizingHoldsTheUsedFilesOpen) {
    Described d(kThreeFiles, {{"A.BIN", "a"}, {"B.BIN", "bb"}, {"C.BIN", "ccc"}, {"UNUSED.BIN", "u"}});
    const size_t before = open_descriptors();
    int sized = -1;
    d.run([&] { sized = find_all_lengths(*d.model, d.held); });
    ASSERT_EQ(sized, kSizingOk);
    EXPECT_EQ(open_descriptors(), before + 3);
    for (int i = 0; i < 3; ++i) EXPECT_GE(d.held.fd[i], 0) << i;
    EXPECT_EQ(d.held.fd[3], -1);  // registered, but no block loads it
    close_code_files(d.held);
    EXPECT_EQ(open_descriptors(), before);
    for (int fd : d.held.fd) EXPECT_EQ(fd, -1);
}

TEST(Registry, FailedSizingClosesWhatItOpened) {
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        int status;
    } cases[] = {
        {"last missing", {{"A.BIN", "a"}, {"B.BIN", "b"}}, kSizingMissing},
        {"middle missing", {{"A.BIN", "a"}, {"C.BIN", "c"}}, kSizingMissing},
        {"last too long", {{"A.BIN", "a"}, {"B.BIN", "b"}, {"C.BIN", std::string(65536, 'c')}}, kSizingTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kThreeFiles, c.files);
        const size_t before = open_descriptors();
        int sized = -1;
        d.run([&] { sized = find_all_lengths(*d.model, d.held); });
        EXPECT_EQ(sized, c.status);
        EXPECT_EQ(open_descriptors(), before);
        for (int fd : d.held.fd) EXPECT_EQ(fd, -1);
    }
}

TEST(Registry, NoUsedFileOpensNothing) {
    Described d("newsong=1\ncodename1=GONE.BIN\nnewsong=1\n");
    d.model->SONG[1].len[2] = 9;
    int sized = -1;
    d.run([&] { sized = find_all_lengths(*d.model, d.held); });
    EXPECT_EQ(sized, kSizingOk);
    EXPECT_EQ(d.model->SONG[1].len[2], 0);
}

// A code file that cannot be opened: after its message, notes on standard
// error name the line that named it, where it was looked for, and the file
// likely meant.
TEST(Registry, NotesOnACodeFileThatCannotBeOpened) {
    const std::string one_block = "newsong=1\ncodestartaddr1=0x8000\ncodename1=";
    const struct {
        const char* name;
        std::string description;
        std::map<std::string, std::string> files;
        std::string name_used;  // as the description names it
        std::string notes;      // after "GAME1.ini:LINE: note: NAME, named here, was looked for as ..."
        int line = 3;
    } cases[] = {
#ifndef _WIN32  // letter case does not count there: the file is found
        {"another letter case", one_block + "PLAYER.BIN\n", {{"player.bin", "p"}}, "PLAYER.BIN",
         "GAME1.ini:3: note: did you mean player.bin? That file is there (letter case counts)\n"},
#endif
        {"a typo", one_block + "playr.bin\n", {{"player.bin", "p"}, {"tunes.bin", "t"}}, "playr.bin",
         "GAME1.ini:3: note: did you mean player.bin? That file is there\n"},
        {"of two as near, the first in byte order", one_block + "tune.bin\n", {{"tunes.bin", "t"}, {"tuna.bin", "t"}},
         "tune.bin", "GAME1.ini:3: note: did you mean tuna.bin? That file is there\n"},
        {"in a folder, as written", one_block + "lib\\PLAYR.BIN\n", {{"lib/player.bin", "p"}}, "lib\\PLAYR.BIN",
         "GAME1.ini:3: note: did you mean lib\\player.bin? That file is there\n"},
        {"nothing near", one_block + "music.bin\n", {{"player.bin", "p"}}, "music.bin", ""},
        {"a folder of that name is no file meant", one_block + "playr.bin\n", {{"player/x", "p"}}, "playr.bin", ""},
        {"named by a default", "allcodename1=playr.bin\nallcodestartaddr1=0x8000\nnewsong=1\n",
         {{"player.bin", "p"}}, "playr.bin", "GAME1.ini:1: note: did you mean player.bin? That file is there\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.description, c.files);
        ASSERT_EQ(d.result, 0);
        const std::string cwd = std::filesystem::canonical(std::filesystem::u8path(d.dir.path())).u8string();
        int sized = -1;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, system_io(), d.ini_path); });
        EXPECT_EQ(sized, kSizingMissing);
        EXPECT_EQ(d.printed.out, "File " + c.name_used + " not present\n");
        std::string path = c.name_used;
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        EXPECT_EQ(d.printed.err, "vortil: " + c.name_used + ": No such file or directory\n"
                                 "GAME1.ini:" + std::to_string(c.line) + ": note: " + c.name_used +
                                 ", named here, was looked for as " + cwd + "/" + path +
                                 ": code file names are relative to the working directory (" + cwd + ")\n" +
                                 c.notes);
    }
}

// The description in a folder, the code file beside it: the name the
// description must give, from the working directory.
TEST(Registry, NotesOnACodeFileBesideTheDescription) {
    support::TempDir dir;
    std::filesystem::create_directory(std::filesystem::u8path(dir / "w1"));
    support::write_file(dir / "w1/GAME1.ini", "newsong=1\ncodename1=tunes.bin\ncodestartaddr1=0x8000\n");
    support::write_file(dir / "w1/tunes.bin", "t");
    support::write_file(dir / "tune.bin", "t");  // near, but the file beside the description comes first
    const std::string cwd = std::filesystem::canonical(std::filesystem::u8path(dir.path())).u8string();
    auto model = std::make_unique<Model>();
    HeldFiles held;
    Warnings warnings("w1/GAME1.ini");
    support::InDir in(dir.path());
    support::Printed p = support::printed_by([&] {
        ASSERT_EQ(read_ini_file(*model, "w1/GAME1.ini", warnings), 0);
        EXPECT_EQ(find_all_lengths(*model, held, system_io(), "w1/GAME1.ini"), kSizingMissing);
    });
    EXPECT_EQ(p.out, "File tunes.bin not present\n");
    EXPECT_EQ(p.err, "vortil: tunes.bin: No such file or directory\n"
                     "w1/GAME1.ini:2: note: tunes.bin, named here, was looked for as " + cwd +
                     "/tunes.bin: code file names are relative to the working directory (" + cwd +
                     "), not to the description's folder\n"
                     "w1/GAME1.ini:2: note: did you mean w1/tunes.bin? That file is there, beside the description\n");
}

// A file that is there but cannot be used (a directory) needs no other
// name; a name from the root is looked for at that path.
TEST(Registry, NotesOnOtherCodeFiles) {
    Described d("newsong=1\ncodename1=DIR\ncodestartaddr1=1\n");
    std::filesystem::create_directory(std::filesystem::u8path(d.dir / "DIR"));
    support::write_file(d.dir / "DIR2", "d");  // near, but DIR is there
    int sized = -1;
    d.run([&] { sized = find_all_lengths(*d.model, d.held, system_io(), d.ini_path); });
    EXPECT_EQ(sized, kSizingMissing);
    const std::string cwd = std::filesystem::canonical(std::filesystem::u8path(d.dir.path())).u8string();
    EXPECT_EQ(d.printed.err, "vortil: DIR: Is a directory\n"
                             "GAME1.ini:2: note: DIR, named here, was looked for as " + cwd +
                             "/DIR: code file names are relative to the working directory (" + cwd + ")\n");

    const std::string absolute = d.dir / "GONE.BIN";  // from another working directory
    support::write_file(d.dir / "GONE.BIN2", "g");
    Described e("newsong=1\ncodename1=" + absolute + "\ncodestartaddr1=1\n");
    e.run([&] { sized = find_all_lengths(*e.model, e.held, system_io(), e.ini_path); });
    EXPECT_EQ(sized, kSizingMissing);
    EXPECT_EQ(e.printed.err, "vortil: " + absolute + ": No such file or directory\n"
                             "GAME1.ini:2: note: " + absolute + ", named here, was looked for at that path\n"
                             "GAME1.ini:2: note: did you mean " + absolute + "2? That file is there\n");
}

}  // namespace
