// SPDX-License-Identifier: GPL-3.0-or-later
// /fill: lengths measured and written into AY files in place. The test
// tunes of tests/fixtures/emu, assembled with pasmo, built into one file
// of four songs by the built vortil; then filled, and the bytes compared
// with the file before: only the length fields differ, the file is whole
// or untouched after any failure or signal, and Game Music Emu sees the
// lengths.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ay_format.h"
#include "ay_reader.h"
#include "failing_io.h"
#include "fill.h"
#include "assembled_tunes.h"
#include "handmade_ay.h"
#include "length_fields.h"
#include "test_support.h"
#ifdef VORTIL_HAVE_GME
#include "gme_probe.h"
#endif

using namespace vortil;

namespace {

// Four songs: a loop and an ending tune without a length, a song that
// makes no sound (its init where nothing is) and the ending tune with a
// stored length of 500 frames.
const char* const kDescription =
    "creator=Tests\n"
    "newsong=1\nsongname=loop\ncodename1=loop.bin\ncodestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\n"
    "newsong=1\nsongname=ending\ncodename1=ending.bin\ncodestartaddr1=0x8000\nstack=0x8120\njpaddr=0x8000\n"
    "intaddr=0x8003\n"
    "newsong=1\nsongname=silent\ncodename1=loop.bin\ncodestartaddr1=0x8000\nstack=0xF000\njpaddr=0x9000\nintaddr=0x8003\n"
    "newsong=1\nsongname=stored\ncodename1=ending.bin\ncodestartaddr1=0x8000\nstack=0x8120\njpaddr=0x8000\n"
    "intaddr=0x8003\nsonglen=500\n";

// What /measure suggests for the loop and the ending tune, and the fade a
// loop gets where it has none.
constexpr uint16_t kLoopFrames = 61;
constexpr uint16_t kEndingFrames = 50;
constexpr uint16_t kLoopFade = 500;

// The four-song AY file, built once for all the tests.
const std::string& four_songs() {
    static const std::string bytes = [] {
        support::TempDir dir;
        assemble_tunes(dir, {"loop", "ending"});
        support::write_file(dir / "m.ini", kDescription);
        const support::Run run = support::run_vortil(dir.path(), {"m"});
        EXPECT_EQ(run.status, 0) << run.err;
        return support::read_file(dir / "m.ay");
    }();
    return bytes;
}

// Where song's length word is, found the way a player finds it: the song
// table pointer of the header, the song's entry, its data record pointer.
size_t length_at(const std::string& bytes, int song) {
    const auto follow = [&](size_t field) {
        const int distance = static_cast<int16_t>(get_word(bytes, field));
        return static_cast<size_t>(static_cast<long>(field) + distance);
    };
    const size_t table = follow(ay_header::kSongTable);
    return follow(table + ay_song_entry::kSize * static_cast<size_t>(song) + ay_song_entry::kData) +
           ay_data::kSongLength;
}

// bytes with the lengths of the songs given set, and nothing else changed.
std::string with_lengths(std::string bytes, const std::vector<std::pair<int, uint16_t>>& lengths) {
    for (const auto& [song, frames] : lengths) {
        const size_t at = length_at(bytes, song);
        bytes[at] = static_cast<char>(frames >> 8);
        bytes[at + 1] = static_cast<char>(frames & 0xFF);
    }
    return bytes;
}

// bytes with the fades of the songs given set (the word after the length).
std::string with_fades(std::string bytes, const std::vector<std::pair<int, uint16_t>>& fades) {
    for (const auto& [song, frames] : fades) {
        const size_t at = length_at(bytes, song) + 2;
        bytes[at] = static_cast<char>(frames >> 8);
        bytes[at + 1] = static_cast<char>(frames & 0xFF);
    }
    return bytes;
}

// The four songs as /fill leaves them: the loop's and the ending's lengths,
// and the loop's fade.
std::string filled_from(const std::string& before) {
    return with_fades(with_lengths(before, {{0, kLoopFrames}, {1, kEndingFrames}}), {{0, kLoopFade}});
}

std::vector<uint16_t> stored_lengths(const std::string& bytes) {
    AyFile ay;
    const vortil::Outcome ay_read = read_ay_file(bytes, ay);
    EXPECT_TRUE(ay_read) << ay_read.reason();
    std::vector<uint16_t> lengths;
    for (const AySong& song : ay.songs) lengths.push_back(song.song_length);
    return lengths;
}

const char* const kFilledLines =
    "m.ay: song 0 \"loop\": loops from frame 21 (0:00.42) every 40 frames (0:00.8); length set to 0:01.22; "
    "fade set to 0:10\n"
    "m.ay: song 1 \"ending\": ends at frame 31 (0:00.62); length set to 0:01\n"
    "m.ay: song 2 \"silent\": no sound in its first 0:10; no length to suggest: it stays 0\n"
    "m.ay: song 3 \"stored\": length 0:10 stored: not run (/all runs it)\n";

TEST(FillProgram, WritesOnlyTheLengthFieldsOfSongsWithout) {
    const std::string& before = four_songs();
    ASSERT_EQ(stored_lengths(before), (std::vector<uint16_t>{0, 0, 0, 500}));
    support::TempDir dir;
    support::write_file(dir / "m.ay", before);
    const support::Run run = support::run_vortil(dir.path(), {"/fill", "m.ay"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kFilledLines);
    EXPECT_EQ(run.err, "");
    const std::string after = support::read_file(dir / "m.ay");
    // Byte for byte: the file before with the two lengths put in.
    EXPECT_EQ(after, filled_from(before));
    EXPECT_EQ(stored_lengths(after), (std::vector<uint16_t>{kLoopFrames, kEndingFrames, 0, 500}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.ay"});

    // The same inputs give the same bytes, on one thread as on several.
    support::write_file(dir / "m.ay", before);
    EXPECT_EQ(support::run_vortil(dir.path(), {"/fill", "/jobs=1", "m.ay"}).out, kFilledLines);
    EXPECT_EQ(support::read_file(dir / "m.ay"), after);

#ifdef VORTIL_HAVE_GME
    // A player reads the lengths written: 20 ms a frame.
    const probe::FileInfo info = probe::load_info(dir / "m.ay");
    ASSERT_EQ(info.error, "");
    ASSERT_EQ(info.track_count, 4);
    EXPECT_EQ(info.tracks[0].length_ms, kLoopFrames * 20);
    EXPECT_EQ(info.tracks[1].length_ms, kEndingFrames * 20);
    EXPECT_EQ(info.tracks[3].length_ms, 500 * 20);
#endif
}

TEST(FillProgram, AllRunsEverySongAndSaysWhatChanges) {
    support::TempDir dir;
    const std::string half = with_lengths(four_songs(), {{0, kLoopFrames}});
    support::write_file(dir / "m.ay", half);
    const support::Run run = support::run_vortil(dir.path(), {"/FILL", "/all", "m.ay"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "m.ay: song 0 \"loop\": loops from frame 21 (0:00.42) every 40 frames (0:00.8); length 0:01.22 kept: "
              "it is the one measured; fade set to 0:10\n"
              "m.ay: song 1 \"ending\": ends at frame 31 (0:00.62); length set to 0:01\n"
              "m.ay: song 2 \"silent\": no sound in its first 0:10; no length to suggest: it stays 0\n"
              "m.ay: song 3 \"stored\": ends at frame 31 (0:00.62); length changed from 0:10 to 0:01\n");
    EXPECT_EQ(support::read_file(dir / "m.ay"), with_fades(with_lengths(half, {{1, kEndingFrames}, {3, kEndingFrames}}), {{0, kLoopFade}}));

    // Nothing left to change: the file is not written again.
    const std::string filled = support::read_file(dir / "m.ay");
    support::write_file(dir / "m.ay", filled);
    const support::Run again = support::run_vortil(dir.path(), {"/fill", "m.ay"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(support::read_file(dir / "m.ay"), filled);
}

// A block that runs past the end of the file is cut there by players as
// by the reader: the file is run and filled as they play it, with one note.
TEST(FillProgram, BlocksCutAtTheEndAreFilledAsPlayersCutThem) {
    std::string cut = four_songs();
    cut.pop_back();  // the last block (songs 1 and 3) runs past the end
    support::TempDir dir;
    support::write_file(dir / "x.ay", cut);
    const support::Run run = support::run_vortil(dir.path(), {"/fill", "x.ay"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "vortil: x.ay: note: 2 blocks run past the end of the file, and players cut them there, as this run "
              "did: filled as they play it (/info lists its blocks)\n");
    std::string expected = kFilledLines;
    for (size_t at; (at = expected.find("m.ay")) != std::string::npos;) expected.replace(at, 4, "x.ay");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(support::read_file(dir / "x.ay"), filled_from(cut));

    // One cut block, said as one.
    Handmade one(64);
    one.songs(1);
    one.pointer(ay_header::kSongTable, 20);
    one.entry(20, 0, 0, 28);
    one.data(28, 0, 0, 42, 48);
    one.points(42, 0xF000, 0x8000, 0x8000);
    one.block(48, 0, 0x8000, 10, 60);  // 10 bytes at byte 60 of 64
    one.word(54, 0);
    one.word(20 + ay_song_entry::kName, 0);
    one.byte(60, 0xC9);
    support::write_file(dir / "one.ay", one.bytes);
    const support::Run single = support::run_vortil(dir.path(), {"/fill", "one.ay"});
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(single.err,
              "vortil: one.ay: note: a block runs past the end of the file, and players cut it there, as this run "
              "did: filled as they play it (/info lists its blocks)\n");
}

TEST(FillProgram, DamagedUnreadableAndOtherFilesAreLeftAsTheyAre) {
    Handmade dropped(64);  // song 1's data record pointer leads outside the file
    dropped.songs(2);
    dropped.pointer(ay_header::kSongTable, 20);
    dropped.entry(20, 0, 0, 28);
    dropped.data(28, 0, 0, 42, 48);
    dropped.points(42, 0xF000, 0x8000, 0x8000);
    dropped.block(48, 0, 0x8000, 1, 60);
    dropped.word(54, 0);
    dropped.byte(60, 0xC9);
    dropped.entry(20, 1, 0, 200);
    for (size_t entry : {20, 24}) dropped.word(entry + ay_song_entry::kName, 0);  // no names
    // A cut block beside damage that players load otherwise than the
    // reader sees it: the file is still left as it is.
    Handmade cut_and_dropped = dropped;
    cut_and_dropped.block(48, 0, 0x8000, 10, 60);
    const struct {
        const char* name;
        std::string bytes;
        const char* err;
    } cases[] = {
        {"cut and dropped", cut_and_dropped.bytes,
         "vortil: x.ay: warning: song 0, block 1 (10 bytes at byte 60) runs past the end of the file: cut to 4 "
         "bytes\n"
         "vortil: x.ay: warning: song 1 was dropped, as players cannot load it: the pointer at byte 26 to the data "
         "record of song 1 leads outside the file\n"},
        {"dropped", dropped.bytes,
         "vortil: x.ay: warning: song 1 was dropped, as players cannot load it: the pointer at byte 26 to the data "
         "record of song 1 leads outside the file\n"},
        {"no AY file", "ZXAYEMU", "vortil: x.ay: not an AY file: shorter than the 20-byte header\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        support::write_file(dir / "x.ay", c.bytes);
        support::write_file(dir / "m.ay", four_songs());
        // The other file is still filled; the damaged one is not even run.
        const support::Run run = support::run_vortil(dir.path(), {"/fill", "x.ay", "m.ay"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, kFilledLines);
        const std::string refused =
            std::string(c.name) == "no AY file"
                ? ""
                : "vortil: x.ay: not filled: it is damaged, and reading it means salvaging it (see the warnings "
                  "above); it is left as it is\n";
        EXPECT_EQ(run.err, c.err + refused);
        EXPECT_EQ(support::read_file(dir / "x.ay"), c.bytes);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"m.ay", "x.ay"}));
    }

    support::TempDir dir;
    const support::Run missing = support::run_vortil(dir.path(), {"/fill", "none.ay"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vortil: none.ay: cannot be read: No such file or directory\n");
    const struct {
        std::vector<std::string> args;
        const char* err;
    } lines[] = {
        {{"/fill"}, "vortil: /fill needs the name of an AY file: vortil /fill [/all] FILE.ay...\n"},
        {{"/fill", "/measure", "none.ay"}, "vortil: /measure and /fill cannot run together; nothing was done\n"},
        {{"/fil", "none.ay"}, "vortil: unknown option /fil; did you mean /fill? Nothing was done\n"},
        {{"/all", "/info", "none.ay"},
         "vortil: warning: /all goes with /fill; it is ignored\n"
         "vortil: none.ay: cannot be read: No such file or directory\n"},
    };
    for (const auto& l : lines) {
        const support::Run run = support::run_vortil(dir.path(), l.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, l.err);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

#ifndef _WIN32
// On a terminal the run shows its progress as /measure does (script(1)
// gives one); the golden outputs above show none on a pipe.
TEST(FillProgram, ProgressOnATerminal) {
    support::TempDir dir;
    support::write_file(dir / "m.ay", four_songs());
    const std::string command = support::vortil_binary() + " /fill m.ay >/dev/null";
    const support::Run run = support::run_program(dir.path(), {"/usr/bin/script", "-qec", command, "/dev/null"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\rvortil: running songs: file 1 of 1, 0 songs done"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\rvortil: running songs: file 1 of 1, 4 songs done"), std::string::npos) << run.out;
}
#endif

// A file given one data record for two songs, and a song whose length
// field lies in the bytes of its own block: the one field is the first
// song's to set, and the other is not written at all.
TEST(FillProgram, SharedAndOverlappingLengthFields) {
    Handmade h(96);
    h.songs(3);
    h.pointer(ay_header::kSongTable, 20);
    for (unsigned s = 0; s < 3; ++s) {
        h.entry(20, s, 0, s < 2 ? 32 : 60);
        h.word(20 + ay_song_entry::kSize * s + ay_song_entry::kName, 0);  // no name
    }
    h.data(32, 0, 0, 46, 52);
    h.points(46, 0xF000, 0x8000, 0x8000);
    h.block(52, 0, 0x8000, 1, 95);  // the list ends with the zero word at 58
    h.byte(95, 0xC9);               // RET: no sound
    // Song 2's data record is also its block's 14 bytes.
    h.data(60, 0, 0, 46, 74);
    h.block(74, 0, 0x8000, 14, 60);  // the list ends at 80

    const std::vector<LengthField> fields = song_length_fields([&] {
        AyFile ay;
        const vortil::Outcome ay_read = read_ay_file(h.bytes, ay);
        EXPECT_TRUE(ay_read) << ay_read.reason();
        return ay;
    }());
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].at, 32 + ay_data::kSongLength);
    EXPECT_EQ(fields[0].shared_with, -1);
    EXPECT_FALSE(fields[0].overlaps);
    EXPECT_EQ(fields[1].at, fields[0].at);
    EXPECT_EQ(fields[1].shared_with, 0);
    EXPECT_EQ(fields[2].at, 60 + ay_data::kSongLength);
    EXPECT_TRUE(fields[2].overlaps);

    support::TempDir dir;
    support::write_file(dir / "h.ay", h.bytes);
    const support::Run run = support::run_vortil(dir.path(), {"/fill", "h.ay"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "h.ay: song 0 \"\": no sound in its first 0:10; no length to suggest: it stays 0\n"
              "h.ay: song 1 \"\": shares its data record with song 0: its length is that song's\n"
              "h.ay: song 2 \"\": its length field (byte 64) is also part of other bytes of the file: not run, "
              "nothing set\n");
    EXPECT_EQ(support::read_file(dir / "h.ay"), h.bytes);
}

// Every file operation in turn fails: the file is then exactly as it was
// and nothing else is left; once none fails, it is filled.
TEST(FillFaults, EachFailureLeavesTheFileAsItWas) {
    const std::string& before = four_songs();
    const std::string filled = filled_from(before);
    std::set<std::string> failed_ops;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        ASSERT_LT(n, 100);
        support::TempDir dir;
        support::write_file(dir / "m.ay", before);
        RunSettings settings;
        settings.jobs = 1;
        settings.names = {dir / "m.ay"};
        FailingIo io(n);
        int status = -1;
        const support::Printed printed = support::printed_by([&] { status = run_fill(settings, support::console(), io); });
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.ay"});
        if (io.failed_op.empty()) {  // every operation done: the whole run
            EXPECT_EQ(status, 0) << printed.err;
            EXPECT_EQ(support::read_file(dir / "m.ay"), filled);
            break;
        }
        SCOPED_TRACE(io.failed_op);
        if (status == 0) {  // a failure that changes nothing (a close after reading)
            EXPECT_EQ(support::read_file(dir / "m.ay"), filled);
            continue;
        }
        failed_ops.insert(io.failed_op);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(support::read_file(dir / "m.ay"), before);
        EXPECT_NE(printed.err.find("vortil: " + (dir / "m.ay") + ": "), std::string::npos) << printed.err;
    }
    for (const char* op : {"code open", "code read", "create", "mode", "write", "sync", "close", "rename"})
        EXPECT_EQ(failed_ops.count(op), 1u) << op;
}

// The file changed by someone else while its songs ran: theirs stays.
class ChangingIo : public FileIo {
public:
    explicit ChangingIo(std::string theirs) : theirs_(std::move(theirs)) {}
    int open_read(const char* path) override {
        if (++opens_ == 2) support::write_file(path, theirs_);  // the second read, just before writing
        return FileIo::open_read(path);
    }

private:
    std::string theirs_;
    int opens_ = 0;
};

TEST(FillFaults, AFileChangedMeanwhileIsLeftAsItIs) {
    support::TempDir dir;
    support::write_file(dir / "m.ay", four_songs());
    const std::string theirs = with_lengths(four_songs(), {{3, 7}});
    RunSettings settings;
    settings.names = {dir / "m.ay"};
    ChangingIo io(theirs);
    int status = -1;
    const support::Printed printed = support::printed_by([&] { status = run_fill(settings, support::console(), io); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(printed.err, "vortil: " + (dir / "m.ay") + ": changed while its songs ran: it is left as it is\n");
    EXPECT_NE(printed.out.find("length 0:01.22 not set: the file was not written\n"), std::string::npos)
        << printed.out;
    EXPECT_EQ(support::read_file(dir / "m.ay"), theirs);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.ay"});
}

#ifndef _WIN32
// A signal at a random moment while the file is written: afterwards the
// file is either the filled one (the run was complete) or exactly the one
// before (the signal ended it), and no temporary is left. The file is
// made large, with bytes no song loads, so that writing takes a while.
using Clock = std::chrono::steady_clock;

pid_t start_fill(const std::string& dir) { return support::start_vortil_quietly(dir, {"/fill", "m.ay"}); }

// Waits for the temporary of the /fill run pid in dir; false when the run
// ended first (status then holds how).
bool temporary_appears(const std::string& dir, pid_t pid, int& status) {
    while (support::TempDir::entries_of(dir).size() < 2) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

TEST(FillSignals, WholeOrAsItWas) {
    const std::string before = four_songs() + std::string(8 << 20, '\x55');
    const std::string filled = filled_from(before);

    // A whole run: how long the temporary lives (until the rename, not
    // until the process has gone: a sanitizer's exit takes a while, and
    // signals then would all come too late).
    Clock::duration writing{};
    {
        support::TempDir dir;
        support::write_file(dir / "m.ay", before);
        const pid_t pid = start_fill(dir.path());
        int status = 0;
        ASSERT_TRUE(temporary_appears(dir.path(), pid, status));
        const auto start = Clock::now();
        while (support::TempDir::entries_of(dir.path()).size() >= 2)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        writing = Clock::now() - start;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(support::read_file(dir / "m.ay"), filled);
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        int cut_short = 0;  // ended by the signal before the new file was in place
        // Runs until two were cut short (a slow or busy machine stretches
        // the moments), each run checked whatever its end; where a run was
        // done before its signal came, the next signal comes sooner.
        constexpr int kCutShortWanted = 2, kMostRuns = 32;
        long long window = std::chrono::duration_cast<std::chrono::microseconds>(writing).count();
        for (int run = 0; run < kMostRuns && cut_short < kCutShortWanted; ++run) {
            std::uniform_int_distribution<long long> delay(0, window);
            support::TempDir dir;
            support::write_file(dir / "m.ay", before);
            const pid_t pid = start_fill(dir.path());
            int status = 0;
            if (temporary_appears(dir.path(), pid, status)) {
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
                kill(pid, sig);
                waitpid(pid, &status, 0);
            }
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.ay"});
            const std::string left = support::read_file(dir / "m.ay");
            if (WIFSIGNALED(status) && WTERMSIG(status) == sig) {
                // Before the rename: as it was; after it: the whole new file.
                EXPECT_TRUE(left == before || left == filled) << "ended, and the file is neither";
                cut_short += left == before ? 1 : 0;
                if (left != before) window = window * 3 / 4;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_TRUE(left == filled) << "complete, but not filled";
                window = window * 3 / 4;
            }
        }
        // The signals came while the file was written, not only after.
        EXPECT_GE(cut_short, kCutShortWanted);
    }
}
#endif

}  // namespace

#ifndef _WIN32
// /fill in place as sed -i does it: a file named twice is filled once and
// said once; a file made read-only is left alone; owner, group and mode
// are kept where the user may give them, and what could not be kept is
// said (owner and group, the other names of a hard-linked file).
TEST(FillProgram, InPlaceKeepsWhatTheFileWas) {
    const std::string& before = four_songs();
    const std::string filled = filled_from(before);
    {
        SCOPED_TRACE("named twice");
        support::TempDir dir;
        support::write_file(dir / "m.ay", before);
        const support::Run run = support::run_vortil(dir.path(), {"/fill", "m.ay", "./m.ay", "m.ay"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kFilledLines);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(support::read_file(dir / "m.ay"), filled);
    }
    {
        SCOPED_TRACE("read-only");
        support::TempDir dir;
        support::write_file(dir / "m.ay", before);
        ASSERT_EQ(chmod((dir / "m.ay").c_str(), 0444), 0);
        const support::Run run = support::run_vortil(dir.path(), {"/fill", "m.ay"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vortil: m.ay: has no write permission: it is left as it is\n");
        EXPECT_EQ(support::read_file(dir / "m.ay"), before);
    }
    {
        SCOPED_TRACE("hard links");
        support::TempDir dir;
        support::write_file(dir / "m.ay", before);
        ASSERT_EQ(link((dir / "m.ay").c_str(), (dir / "other.ay").c_str()), 0);
        const support::Run run = support::run_vortil(dir.path(), {"/fill", "m.ay"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "vortil: m.ay: note: its other names (hard links: 1) keep the old bytes\n");
        EXPECT_EQ(support::read_file(dir / "m.ay"), filled);
        EXPECT_EQ(support::read_file(dir / "other.ay"), before);
    }
    {
        SCOPED_TRACE("another user's file in a shared folder");
        support::TempDir dir;
        support::write_file(dir / "m.ay", before);
        ASSERT_EQ(chmod((dir / "m.ay").c_str(), 0640), 0);
        struct stat was {};
        if (geteuid() == 0) {  // as root: the file is given away first, and must stay its owner's
            support::give_to_unprivileged(dir / "m.ay");
            ASSERT_EQ(stat((dir / "m.ay").c_str(), &was), 0);
            const support::Run run = support::run_vortil(dir.path(), {"/fill", "m.ay"});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            struct stat now {};
            ASSERT_EQ(stat((dir / "m.ay").c_str(), &now), 0);
            EXPECT_EQ(now.st_uid, was.st_uid);
            EXPECT_EQ(now.st_gid, was.st_gid);
            EXPECT_EQ(now.st_mode & 0777, 0640u);
            EXPECT_EQ(support::read_file(dir / "m.ay"), filled);
        }
    }
}

// Many files with nothing to fill: each name is looked at once (not once
// for every other name), and a file named again, through a link or
// another spelling, is still filled once.
TEST(FillProgram, ManyFilesCostWhatEachCosts) {
#if defined(__SANITIZE_ADDRESS__)
    const double most_seconds = 4;
#else
    const double most_seconds = 1;
#endif
    const std::string all_set = with_lengths(four_songs(), {{0, kLoopFrames}, {1, kEndingFrames}, {2, 100}});
    support::TempDir dir;
    std::vector<std::string> argv = {support::vortil_binary(), "/fill"};
    for (int i = 0; i < 4000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".ay";
        support::write_file(dir / name, all_set);
        argv.push_back(name);
    }
    ASSERT_EQ(symlink("f7.ay", (dir / "link.ay").c_str()), 0);
    for (const char* again : {"link.ay", "./f7.ay", "f7.ay"}) argv.push_back(again);
    support::Cost cost;
    const support::Run run = support::run_program_costed(dir.path(), argv, cost);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4 * 4000);
    EXPECT_EQ(run.out.find("link.ay"), std::string::npos);
    EXPECT_EQ(run.out.find("./f7.ay"), std::string::npos);
    EXPECT_LT(cost.cpu_seconds, most_seconds);
}

// Where the host does not let the owner be given (any user but root, for
// a file not theirs), the filled file is theirs, and /fill says so.
class OwnerRefusingIo : public FileIo {
public:
    int set_owner(int, uint32_t, uint32_t) override {
        errno = EPERM;
        return -1;
    }
};

TEST(FillFaults, AnOwnerThatCannotBeKeptIsSaid) {
    support::TempDir dir;
    support::write_file(dir / "m.ay", four_songs());
    RunSettings settings;
    settings.names = {dir / "m.ay"};
    OwnerRefusingIo io;
    int status = -1;
    const support::Printed printed = support::printed_by([&] { status = run_fill(settings, support::console(), io); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed.err, "vortil: " + (dir / "m.ay") +
                               ": note: its owner and group could not be kept: the filled file is yours\n");
    EXPECT_EQ(support::read_file(dir / "m.ay"), filled_from(four_songs()));
}
#endif

// A loop's fade is written only where it is 0: a fade the file gives stays.
TEST(FillProgram, AFadeTheFileGivesIsKept) {
    const std::string before = with_fades(four_songs(), {{0, 123}});
    support::TempDir dir;
    support::write_file(dir / "m.ay", before);
    const support::Run run = support::run_vortil(dir.path(), {"/fill", "m.ay"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              "m.ay: song 0 \"loop\": loops from frame 21 (0:00.42) every 40 frames (0:00.8); length set to 0:01.22\n");
    EXPECT_EQ(support::read_file(dir / "m.ay"), with_lengths(before, {{0, kLoopFrames}, {1, kEndingFrames}}));
}
