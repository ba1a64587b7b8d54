// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <map>
#include <string>

#include "reader_fixture.h"

using namespace vortil;

namespace {

constexpr Sizing kNotRun = static_cast<Sizing>(0xFF);  // what a test holds until the pass has run

const char* const kThreeFiles =
    "newsong=1\ncodename1=A.BIN\ncodestartaddr1=100\ncodename2=B.BIN\ncodestartaddr2=200\n"
    "codename3=C.BIN\ncodestartaddr3=300\ncodename4=UNUSED.BIN\n";

TEST(CodeFiles, SizingFillsBlockLengths) {
    const struct {
        size_t a, b, c;
    } sizes[] = {{0, 600, 65535}, {512, 511, 1}};
    for (const auto& s : sizes) {
        Described d(kThreeFiles, {{"A.BIN", std::string(s.a, 'a')},
                                  {"B.BIN", std::string(s.b, 'b')},
                                  {"C.BIN", std::string(s.c, 'c')}});
        ASSERT_EQ(d.result, 0);
        Sizing sized = kNotRun;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
        EXPECT_EQ(sized, Sizing::kOk);
        EXPECT_EQ(d.printed.out, "");
        EXPECT_EQ((std::array<size_t, 4>{d.song(0).len[0], d.song(0).len[1], d.song(0).len[2], d.song(0).len[3]}),
                  (std::array<size_t, 4>{s.a, s.b, s.c, 0}));
    }
}

TEST(CodeFiles, SizingStopsAtTheFirstUnusableFile) {
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        Sizing status;
        std::string out;
        uint16_t a_len;  // what the pass recorded for A.BIN before it stopped
    } cases[] = {
        {"missing", {{"A.BIN", "aa"}, {"C.BIN", "c"}}, Sizing::kMissing, "File B.BIN not present\n", 2},
        {"first missing", {{"B.BIN", "b"}}, Sizing::kMissing, "File A.BIN not present\n", 0},
        {"65536 bytes", {{"A.BIN", "a"}, {"B.BIN", std::string(65536, 'b')}}, Sizing::kTooLong,
         "File B.BIN is longer than 65535 bytes\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kThreeFiles, c.files);
        d.model->SONG[0].len[0] = 42;  // block lengths stay as the reader left them
        Sizing sized = kNotRun;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
        EXPECT_EQ(sized, c.status);
        EXPECT_EQ(d.printed.out, c.out);
        EXPECT_EQ(d.model->filename_len[0], c.a_len);
        EXPECT_EQ(d.song(0).len[0], 42);
    }
}

TEST(CodeFiles, SizingRefusesWhatIsNoRegularFile) {
    Described d("newsong=1\ncodename1=DIR\ncodestartaddr1=1\n");
    std::filesystem::create_directory(d.dir / "DIR");
    Sizing sized = kNotRun;
    d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
    EXPECT_EQ(sized, Sizing::kMissing);
    EXPECT_EQ(d.printed.out, "File DIR not present\n");
    EXPECT_EQ(d.printed.err, "vortil: DIR: Is a directory\n");
}

#ifdef _WIN32

// Device names are no files in any folder, whatever their extension.
TEST(CodeFiles, SizingRefusesReservedDeviceNames) {
    for (const char* name : {"NUL", "nul.bin", "CON", "Aux.txt", "COM1", "lpt9.bin", "PRN", "sub/NUL", "sub\\con.x"}) {
        SCOPED_TRACE(name);
        Described d(std::string("newsong=1\ncodename1=") + name + "\ncodestartaddr1=1\n");
        std::filesystem::create_directory(d.dir / "sub");
        Sizing sized = kNotRun;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
        EXPECT_EQ(sized, Sizing::kMissing);
        EXPECT_EQ(d.printed.out, std::string("File ") + name + " not present\n");
        EXPECT_EQ(d.printed.err, std::string("vortil: ") + name + ": Invalid argument\n");
    }
    // Names that only begin like one are files.
    Described d("newsong=1\ncodename1=NULL.BIN\ncodestartaddr1=1\ncodename2=COM10\ncodestartaddr2=2\n",
                {{"NULL.BIN", "n"}, {"COM10", "c"}});
    Sizing sized = kNotRun;
    d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
    EXPECT_EQ(sized, Sizing::kOk);
}

// The C runtime's descriptors that are open.
size_t open_descriptors() {
    size_t open = 0;
    for (int fd = 0; fd < 2048; ++fd) open += _get_osfhandle(fd) != -1 ? 1 : 0;
    return open;
}

#else

TEST(CodeFiles, SizingRefusesAFifoWithoutWaiting) {
    Described d("newsong=1\ncodename1=PIPE\ncodestartaddr1=1\n");
    ASSERT_EQ(mkfifo((d.dir / "PIPE").c_str(), 0644), 0);
    Sizing sized = kNotRun;
    alarm(20);  // a FIFO without a writer would block an open that waits
    d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
    alarm(0);
    EXPECT_EQ(sized, Sizing::kMissing);
    EXPECT_EQ(d.printed.out, "File PIPE not present\n");
    EXPECT_EQ(d.printed.err, "vortil: PIPE: Invalid argument\n");
}

size_t open_descriptors() { return support::TempDir::entries_of("/proc/self/fd").size(); }

#endif

// Reports the size it is told for every file it opens (when told is set),
// as a file that changes between its opening and its reading would show
// it, and counts the opens by name and the bytes read.
class SizeTellingIo : public FileIo {
public:
    int64_t told = -1;
    std::map<std::string, int> opened;
    size_t bytes_read = 0;

    int open_read(const char* path) override {
        ++opened[path];
        return FileIo::open_read(path);
    }
    int64_t regular_size(int fd) override {
        const int64_t size = FileIo::regular_size(fd);
        return size >= 0 && told >= 0 ? told : size;
    }
    ptrdiff_t read(int fd, void* data, size_t size) override {
        const ptrdiff_t n = FileIo::read(fd, data, size);
        if (n > 0) bytes_read += static_cast<size_t>(n);
        return n;
    }
};

// A read that fails, then a close that fails too, with another errno: the
// reason said is the read's.
class ReadThenCloseFailIo : public FileIo {
public:
    ptrdiff_t read(int, void*, size_t) override {
        errno = EIO;
        return -1;
    }
    int close(int fd) override {
        FileIo::close(fd);
        errno = EPERM;
        return -1;
    }
};

TEST(CodeFiles, SizingSaysTheReadsReasonNotTheCloses) {
    Described d("newsong=1\ncodename1=A.BIN\ncodestartaddr1=1\n", {{"A.BIN", "a"}});
    ReadThenCloseFailIo io;
    Outcome sized;
    d.run([&] { sized = size_code_files(*d.model, d.held, support::console(), io); });
    EXPECT_EQ(sized.fault(), Fault::kSystem);
    EXPECT_EQ(sized.error(), EIO);
    EXPECT_EQ(d.printed.out, "File A.BIN not present\n");
    EXPECT_EQ(d.printed.err, std::string("vortil: A.BIN: ") + std::strerror(EIO) + "\n");
}

TEST(CodeFiles, SizingReadsEachUsedFileOnceAndClosesIt) {
    Described d(kThreeFiles, {{"A.BIN", "a"}, {"B.BIN", "bb"}, {"C.BIN", "ccc"}, {"UNUSED.BIN", "u"}});
    const size_t before = open_descriptors();
    SizeTellingIo io;
    Sizing sized = kNotRun;
    d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console(), io); });
    ASSERT_EQ(sized, Sizing::kOk);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(io.opened, (std::map<std::string, int>{{"A.BIN", 1}, {"B.BIN", 1}, {"C.BIN", 1}}));
    EXPECT_EQ(io.bytes_read, 6u);
    EXPECT_EQ((std::array<std::string, 4>{d.held.content[0], d.held.content[1], d.held.content[2], d.held.content[3]}),
              (std::array<std::string, 4>{"a", "bb", "ccc", ""}));  // UNUSED.BIN: no block loads it
}

// However long a file is, or grows, reading it stops one byte past the size
// it had when opened; a file whose bytes do not match that size changed
// while it was read.
TEST(CodeFiles, SizingReadsNoMoreThanTheSizeAndOneByte) {
    const struct {
        const char* name;
        size_t length;  // of B.BIN
        int64_t told;   // the size it has when opened; -1: its length
        Sizing status;
        std::string out;
    } cases[] = {
        {"the longest", 65535, -1, Sizing::kOk, ""},
        {"65536 bytes, refused on its size", 65536, -1, Sizing::kTooLong, "File B.BIN is longer than 65535 bytes\n"},
        {"a megabyte, refused on its size", 1 << 20, -1, Sizing::kTooLong, "File B.BIN is longer than 65535 bytes\n"},
        {"grew after it was opened", 1 << 20, 600, Sizing::kChanged, "File B.BIN changed while it was read\n"},
        {"grew by one byte", 601, 600, Sizing::kChanged, "File B.BIN changed while it was read\n"},
        {"shrank after it was opened", 600, 601, Sizing::kChanged, "File B.BIN changed while it was read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d("newsong=1\ncodename1=B.BIN\ncodestartaddr1=1\n", {{"B.BIN", std::string(c.length, 'b')}});
        d.model->SONG[0].len[0] = 42;  // block lengths stay as the reader left them
        const size_t before = open_descriptors();
        SizeTellingIo io;
        io.told = c.told;
        Sizing sized = kNotRun;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console(), io); });
        EXPECT_EQ(sized, c.status);
        EXPECT_EQ(d.printed.out, c.out);
        EXPECT_EQ(d.printed.err, "");
        EXPECT_EQ(open_descriptors(), before);
        const size_t size = c.told >= 0 ? static_cast<size_t>(c.told) : c.length;
        EXPECT_LE(io.bytes_read, size > 65535 ? 0 : size + 1);
        EXPECT_EQ(d.song(0).len[0], c.status == Sizing::kOk ? c.length : 42u);
    }
}

TEST(CodeFiles, FailedSizingClosesWhatItOpened) {
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        Sizing status;
    } cases[] = {
        {"last missing", {{"A.BIN", "a"}, {"B.BIN", "b"}}, Sizing::kMissing},
        {"middle missing", {{"A.BIN", "a"}, {"C.BIN", "c"}}, Sizing::kMissing},
        {"last too long", {{"A.BIN", "a"}, {"B.BIN", "b"}, {"C.BIN", std::string(65536, 'c')}}, Sizing::kTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kThreeFiles, c.files);
        const size_t before = open_descriptors();
        Sizing sized = kNotRun;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
        EXPECT_EQ(sized, c.status);
        EXPECT_EQ(open_descriptors(), before);
    }
}

TEST(CodeFiles, NoUsedFileOpensNothing) {
    Described d("newsong=1\ncodename1=GONE.BIN\nnewsong=1\n");
    d.model->SONG[1].len[2] = 9;
    Sizing sized = kNotRun;
    d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console()); });
    EXPECT_EQ(sized, Sizing::kOk);
    EXPECT_EQ(d.model->SONG[1].len[2], 0);
}

// A code file that cannot be opened: after its message, notes on standard
// error name the line that named it, where it was looked for, and the file
// likely meant.
TEST(CodeFiles, NotesOnACodeFileThatCannotBeOpened) {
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
        Sizing sized = kNotRun;
        d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console(), system_io(), d.ini_path, &d.lines); });
        EXPECT_EQ(sized, Sizing::kMissing);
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
TEST(CodeFiles, NotesOnACodeFileBesideTheDescription) {
    support::TempDir dir;
    std::filesystem::create_directory(std::filesystem::u8path(dir / "w1"));
    support::write_file(dir / "w1/GAME1.ini", "newsong=1\ncodename1=tunes.bin\ncodestartaddr1=0x8000\n");
    support::write_file(dir / "w1/tunes.bin", "t");
    support::write_file(dir / "tune.bin", "t");  // near, but the file beside the description comes first
    const std::string cwd = std::filesystem::canonical(std::filesystem::u8path(dir.path())).u8string();
    auto model = std::make_unique<Model>();
    DescriptionLines lines{};
    CodeFiles held;
    Warnings warnings("w1/GAME1.ini", support::console());
    support::InDir in(dir.path());
    support::Printed p = support::printed_by([&] {
        ASSERT_EQ(read_ini_file(*model, lines, "w1/GAME1.ini", warnings), 0);
        EXPECT_EQ(find_all_lengths(*model, held, support::console(), system_io(), "w1/GAME1.ini", &lines), Sizing::kMissing);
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
TEST(CodeFiles, NotesOnOtherCodeFiles) {
    Described d("newsong=1\ncodename1=DIR\ncodestartaddr1=1\n");
    std::filesystem::create_directory(std::filesystem::u8path(d.dir / "DIR"));
    support::write_file(d.dir / "DIR2", "d");  // near, but DIR is there
    Sizing sized = kNotRun;
    d.run([&] { sized = find_all_lengths(*d.model, d.held, support::console(), system_io(), d.ini_path, &d.lines); });
    EXPECT_EQ(sized, Sizing::kMissing);
    const std::string cwd = std::filesystem::canonical(std::filesystem::u8path(d.dir.path())).u8string();
    EXPECT_EQ(d.printed.err, "vortil: DIR: Is a directory\n"
                             "GAME1.ini:2: note: DIR, named here, was looked for as " + cwd +
                             "/DIR: code file names are relative to the working directory (" + cwd + ")\n");

    const std::string absolute = d.dir / "GONE.BIN";  // from another working directory
    support::write_file(d.dir / "GONE.BIN2", "g");
    Described e("newsong=1\ncodename1=" + absolute + "\ncodestartaddr1=1\n");
    e.run([&] { sized = find_all_lengths(*e.model, e.held, support::console(), system_io(), e.ini_path, &e.lines); });
    EXPECT_EQ(sized, Sizing::kMissing);
    EXPECT_EQ(e.printed.err, "vortil: " + absolute + ": No such file or directory\n"
                             "GAME1.ini:2: note: " + absolute + ", named here, was looked for at that path\n"
                             "GAME1.ini:2: note: did you mean " + absolute + "2? That file is there\n");
}

}  // namespace
