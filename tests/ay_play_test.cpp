// SPDX-License-Identifier: GPL-3.0-or-later
// The player client as users run it: what it lists, and that every request
// it cannot carry out ends with a message and status 2, never a number made
// of nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "escaping.h"
#include "handmade_ay.h"
#include "test_support.h"
#include "unloadable_blocks.h"

namespace {

// The demo built in a fresh directory, with one song given a fade.
struct DemoDir {
    support::TempDir dir;
    DemoDir() {
        const std::string examples = support::source_dir() + "/examples/";
        const std::string ini = support::read_file(examples + "demo.ini") + "\nfadelen=0:01\n";
        for (const char* name : {"player.bin", "tunes.bin"})
            support::write_file(dir / name, support::read_file(examples + name));
        support::write_file(dir / "demo.ini", ini);
        support::Run run = support::run_vortil(dir.path(), {"demo"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
};

// A 16-bit stereo WAV file of seconds at 44100 Hz.
size_t wav_size(double seconds) { return 44u + static_cast<size_t>(seconds * 44100) * 4u; }

support::Run ay_play(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), AY_PLAY_BINARY);
    return support::run_program(dir, args);
}

TEST(AyPlay, ListsTracksWithLengthsAndFades) {
    DemoDir demo;
    support::Run run = ay_play(demo.dir.path(), {"demo.ay"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("tracks: 3\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0: song \"Fanfare\" author \"VORTIL demo\" comment \"Three tunes, one player\" "
                           "length 0:02.40 (120 frames) fade none\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("2: song \"Game over\" author \"VORTIL demo\" comment \"Three tunes, one player\" "
                           "length 0:03.50 (175 frames) fade 0:01.00 (50 frames)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("nan"), std::string::npos) << run.out;
}

TEST(AyPlay, MeasuresAndRendersWhatIsAsked) {
    DemoDir demo;
    support::Run measured = ay_play(demo.dir.path(), {"demo.ay", "1", "0.5"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    EXPECT_EQ(measured.out.rfind("track 1: level ", 0), 0u) << measured.out;
    // No time before --wav: the song's length (2.40 s, no fade), as players play it.
    support::Run rendered = ay_play(demo.dir.path(), {"demo.ay", "0", "--wav", "x.wav"});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_EQ(rendered.out, "wrote x.wav (2.4 s of track 0)\n");
    EXPECT_EQ(support::read_file(demo.dir / "x.wav").size(), wav_size(2.4));
}

// The samples of a 16-bit stereo WAV file ay_play wrote.
std::vector<int16_t> samples_of(const std::string& wav) {
    const std::string bytes = support::read_file(wav);
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

int loudest(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int most = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) most = std::max(most, std::abs(int{samples[i]}));
    return most;
}

TEST(AyPlay, PlaysForTheSongsLengthAndFadeUnlessATimeIsGiven) {
    DemoDir demo;  // track 2: 3.50 s and a fade of 1.00 s
    const struct {
        std::vector<std::string> args;
        double seconds;
        const char* out;
    } cases[] = {
        {{"2", "--wav", "x.wav"}, 4.5, "wrote x.wav (4.5 s of track 2, the last 1.0 s fading)\n"},
        {{"2", "0:05", "--wav", "x.wav"}, 5, "wrote x.wav (5.0 s of track 2)\n"},
        {{"2", "--seconds", "0:01.50", "--wav", "x.wav"}, 1.5, "wrote x.wav (1.5 s of track 2)\n"},
        {{"--seconds", "2", "1", "--wav", "x.wav"}, 2, "wrote x.wav (2.0 s of track 1)\n"},
        {{"1", "--wav", "x.wav"}, 2.5, "wrote x.wav (2.5 s of track 1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "demo.ay");
        support::Run run = ay_play(demo.dir.path(), args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(support::read_file(demo.dir / "x.wav").size(), wav_size(c.seconds));
    }
    // The fade: the song sounds at full level where its fade begins (3.5 s)
    // and is near silence at the end, where the same time given plainly is not.
    ASSERT_EQ(ay_play(demo.dir.path(), {"demo.ay", "2", "--wav", "faded.wav"}).status, 0);
    ASSERT_EQ(ay_play(demo.dir.path(), {"demo.ay", "2", "4.5", "--wav", "plain.wav"}).status, 0);
    const std::vector<int16_t> faded = samples_of(demo.dir / "faded.wav");
    const std::vector<int16_t> plain = samples_of(demo.dir / "plain.wav");
    ASSERT_EQ(faded.size(), 2u * 44100u * 9u / 2u);
    ASSERT_EQ(plain.size(), faded.size());
    const size_t fade_start = 2u * 44100u * 7u / 2u, tenth = 2u * 4410u, last_10ms = faded.size() - 2u * 441u;
    EXPECT_GT(loudest(faded, fade_start, fade_start + tenth), 4000);
    EXPECT_GT(loudest(plain, last_10ms, plain.size()), 4000);
    EXPECT_LT(loudest(faded, last_10ms, faded.size()), 400);
    EXPECT_EQ(std::vector<int16_t>(faded.begin(), faded.begin() + fade_start),
              std::vector<int16_t>(plain.begin(), plain.begin() + fade_start));
    // --all: every track for its own length and fade.
    support::Run all = ay_play(demo.dir.path(), {"demo.ay", "--all", "--wav", "all.wav"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out,
              "wrote all-0.wav (2.4 s of track 0)\nwrote all-1.wav (2.5 s of track 1)\n"
              "wrote all-2.wav (4.5 s of track 2, the last 1.0 s fading)\n");
    EXPECT_EQ(support::read_file(demo.dir / "all-2.wav").size(), wav_size(4.5));
}

TEST(AyPlay, PitchIsReportedForTheStartOfTheWindow) {
    DemoDir demo;
    // The first slice is the start: the line above the timeline is its own.
    support::Run run = ay_play(demo.dir.path(), {"demo.ay", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t first_end = run.out.find('\n');
    ASSERT_NE(first_end, std::string::npos);
    const std::string head = run.out.substr(0, first_end);
    const std::string rest = run.out.substr(first_end + 1);
    ASSERT_EQ(head.rfind("track 2: level ", 0), 0u) << run.out;
    const std::string start_values = head.substr(head.find("level"));
    EXPECT_EQ(rest.rfind("  0:00.10 to ", 0), 0u) << run.out;
    EXPECT_NE(rest.find(start_values), std::string::npos) << run.out;
    EXPECT_NE(rest.find(" to 0:04.50: level "), std::string::npos) << run.out;  // the window ends with the fade
    // A shorter window starts where the long one does: the same first pitch.
    support::Run shorter = ay_play(demo.dir.path(), {"demo.ay", "2", "1"});
    ASSERT_EQ(shorter.status, 0) << shorter.err;
    EXPECT_EQ(shorter.out.substr(0, shorter.out.find('\n')), head);
}

// The demo with song 1's data record pointer leading past the end of the
// file: vortil's reader drops the song, as players cannot load it, and
// the other songs play.
TEST(AyPlay, ATrackTheReaderDropsIsRefusedAndNeverPlayed) {
    DemoDir demo;
    Handmade h(0);
    h.bytes = support::read_file(demo.dir / "demo.ay");
    const size_t table = 18 + static_cast<int16_t>(vortil::get_word(h.bytes, 18));
    const size_t data_field = table + 4 + 2;
    h.pointer(data_field, static_cast<long>(h.bytes.size()) + 100);
    support::write_file(demo.dir / "bad.ay", h.bytes);
    const std::string why = "players cannot load it: the pointer at byte " + std::to_string(data_field) +
                            " to the data record of song 1 leads outside the file";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;  // err: in standard error
    };
    const Case cases[] = {
        {{"bad.ay", "1"}, 2, "", "ay_play: bad.ay: track 1 is not played: " + why + "\n"},
        {{"bad.ay", "1", "0:02", "--wav", "one.wav"}, 2, "", "ay_play: bad.ay: track 1 is not played: " + why + "\n"},
        {{"bad.ay", "0", "0.5"}, 0, "track 0: level ", ""},
        {{"bad.ay"}, 0, "1: not played: " + why + "\n", ""},
        {{"bad.ay", "--all", "--wav", "all.wav"}, 2, "wrote all-0.wav (2.4 s of track 0)\nwrote all-2.wav ",
         "ay_play: bad.ay: track 1 is not played: " + why + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        support::Run run = ay_play(demo.dir.path(), c.args);
        EXPECT_EQ(run.status, c.status) << run.err;  // not 139: Game Music Emu never had the track
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_FALSE(support::exists(demo.dir / "one.wav"));
    EXPECT_FALSE(support::exists(demo.dir / "all-1.wav"));
    EXPECT_TRUE(support::exists(demo.dir / "all-2.wav"));

    // A file with no song players can load is refused whole, with the reader's reason.
    Handmade one(0);
    one.bytes = support::read_file(demo.dir / "demo.ay");
    one.songs(1);
    one.pointer(table + 2, static_cast<long>(one.bytes.size()) + 100);
    support::write_file(demo.dir / "none.ay", one.bytes);
    support::Run run = ay_play(demo.dir.path(), {"none.ay", "0", "--wav", "none.wav"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ay_play: none.ay: not an AY file: the pointer at byte " + std::to_string(table + 2) +
                           " to the data record of song 0 leads outside the file\n");
    EXPECT_FALSE(support::exists(demo.dir / "none.wav"));
}

// Every block shape of the table through the whole client, as a user runs
// it: a song the reader drops is listed and refused with the reader's
// reason and never reaches Game Music Emu (which crashes on some of them),
// whatever the shape; the other song plays.
TEST(AyPlay, NoBlockShapeTheReaderDropsReachesThePlayer) {
    const std::string whole = second_example_for_shapes();
    support::TempDir dir;
    for (const BlockShape& shape : block_shapes()) {
        SCOPED_TRACE(shape.name);
        Handmade h(0);
        h.bytes = whole;
        shape.make(h);
        support::write_file(dir / "shape.ay", h.bytes);
        const support::Run listed = ay_play(dir.path(), {"shape.ay"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        const support::Run all = ay_play(dir.path(), {"shape.ay", "--all", "--seconds", "0.3"});
        EXPECT_NE(all.out.find("track 0: level "), std::string::npos) << all.out;
        if (shape.why.empty()) {
            EXPECT_EQ(all.status, 0) << all.err;
            EXPECT_NE(all.out.find("track 1: level "), std::string::npos) << all.out;
            continue;
        }
        const std::string refused = "players cannot load it: " + shape.why;
        EXPECT_NE(listed.out.find("1: not played: " + refused + "\n"), std::string::npos) << listed.out;
        EXPECT_EQ(all.status, 2);  // not a signal: Game Music Emu never had the song
        EXPECT_EQ(all.err, "ay_play: shape.ay: track 1 is not played: " + refused + "\n");
        EXPECT_EQ(all.out.find("track 1"), std::string::npos) << all.out;
    }
}

// Texts of the file and names from the command line with bytes a terminal
// takes as controls (ESC, BEL, DEL, C1 as a byte and as UTF-8): shown as
// vortil shows them, escaped in every message and on a terminal (where a
// TAB stays), byte for byte into a pipe. Other UTF-8 and 8-bit bytes stay.
TEST(AyPlay, ControlBytesFromFilesAndNamesAreShownAsVortilShowsThem) {
    DemoDir demo;
    // The demo with new texts at its end: the author, the misc text and
    // song 0's name (Game Music Emu trims the ends, so the controls are inside).
    Handmade h(0);
    h.bytes = support::read_file(demo.dir / "demo.ay");
    const std::string name = "Fan\x1B[31mfa\x07re", author = "A\tB\x7F" "C\x9B" "D\xE9",
                      misc = "x\xC2\x9By\xC3\xA9z";
    const size_t at = h.bytes.size();
    h.bytes.resize(at + name.size() + author.size() + misc.size() + 3);
    h.text(at, name);
    h.text(at + name.size() + 1, author);
    h.text(at + name.size() + author.size() + 2, misc);
    h.pointer(vortil::ay_header::kAuthor, static_cast<long>(at + name.size() + 1));
    h.pointer(vortil::ay_header::kMisc, static_cast<long>(at + name.size() + author.size() + 2));
    const size_t table = vortil::ay_header::kSongTable +
                         static_cast<int16_t>(vortil::get_word(h.bytes, vortil::ay_header::kSongTable));
    h.pointer(table + vortil::ay_song_entry::kName, static_cast<long>(at));
    const std::string file = "t\x1B]0;x\x07.ay";
    support::write_file(demo.dir / file, h.bytes);

    const std::string raw_line = "0: song \"" + name + "\" author \"" + author + "\" comment \"" + misc + "\"";
    const std::string shown_line =
        R"(0: song "Fan\x1B[31mfa\x07re" author "A)" "\t" R"(B\x7FC\x9BD)" "\xE9" R"(" comment "x\xC2\x9By)"
        "\xC3\xA9" R"(z")";
    const std::string shown_file = R"(t\x1B]0;x\x07.ay)";
    struct Case {
        std::vector<std::string> args;
        bool terminal;    // standard output a terminal, else a pipe
        int status;
        std::string out;  // in standard output
        std::string err;  // the start of standard error (the usage may follow); "": none
    };
    const Case cases[] = {
        {{file}, true, 0, shown_line, ""},
        {{file}, false, 0, raw_line, ""},
        {{file, "0", "0.3", "--wav", "w\x1B[1m.wav"}, true, 0, R"(wrote w\x1B[1m.wav (0.3 s)", ""},
        {{file, "0", "0.3", "--wav", "w\x1B[1m.wav"}, false, 0, "wrote w\x1B[1m.wav (0.3 s", ""},
        {{file, "9"}, true, 2, "", "ay_play: " + shown_file + ": there is no track 9: the tracks are 0 to 2\n"},
        {{file, "9"}, false, 2, "", "ay_play: " + shown_file + ": there is no track 9: the tracks are 0 to 2\n"},
        {{"no\x1B[5m.ay"}, false, 2, "", R"(ay_play: no\x1B[5m.ay: )"},
        {{file, "0", "1\x9B" "2"}, false, 2, "", R"(ay_play: 1\x9B2 is not a number of seconds (nor M:SS))" "\n"},
        {{file, "\x07" "1"}, false, 2, "", R"(ay_play: track \x071 is not a track number (0, 1, ...))" "\n"},
        {{file, "-\x1B"}, false, 2, "", R"(ay_play: unknown option -\x1B)" "\n"},
        {{file, "0", "0.3", "--wav", "no/such\x1B/x.wav"}, false, 2, "",
         "ay_play: " + shown_file + R"(: cannot create no/such\x1B/x.wav)" "\n"},
    };
    for (const Case& c : cases) {
        std::string shown = c.terminal ? "terminal:" : "pipe:";
        for (const std::string& a : c.args) shown += " " + vortil::controls_escaped(a);
        SCOPED_TRACE(shown);
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), AY_PLAY_BINARY);
        const support::Run run = c.terminal ? support::run_program_on_terminal(demo.dir.path(), argv)
                                            : support::run_program(demo.dir.path(), argv);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << vortil::controls_escaped(run.out);
        if (c.terminal) {
            EXPECT_EQ(run.out.find_first_of("\x1B\x07\x7F\x9B"), std::string::npos)
                << vortil::controls_escaped(run.out);
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        }
        EXPECT_EQ(run.err.find_first_of("\x1B\x07\x7F\x9B"), std::string::npos) << vortil::controls_escaped(run.err);
    }
}

TEST(AyPlay, HelpPrintsTheUsage) {
    DemoDir demo;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"demo.ay", "--help"}, {"demo.ay", "0", "-h", "--wav", "x.wav"}}) {
        SCOPED_TRACE(args.back());
        support::Run run = ay_play(demo.dir.path(), args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: ay_play FILE [TRACK [TIME]] [--seconds TIME] [--wav OUT.wav]\n", 0), 0u)
            << run.out;
        EXPECT_NE(run.out.find("--all "), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_FALSE(support::exists(demo.dir / "x.wav"));
}

TEST(AyPlay, RequestsItCannotCarryOutFail) {
    DemoDir demo;
    struct Case {
        std::vector<std::string> args;
        const char* says;  // in the message on standard error
    };
    const Case cases[] = {
        {{}, "usage: ay_play"},
        {{"missing.ay"}, "missing.ay"},
        {{"demo.ay", "3"}, "there is no track 3: the tracks are 0 to 2"},
        {{"demo.ay", "-1"}, "unknown option -1"},
        {{"demo.ay", "one"}, "one is not a track number"},
        {{"demo.ay", "0", "0"}, "give more seconds"},
        {{"demo.ay", "0", "0.05"}, "give more seconds"},
        {{"demo.ay", "0", "nan"}, "nan is not a number of seconds"},
        {{"demo.ay", "0", "0:60"}, "0:60 is not a number of seconds (nor M:SS)"},
        {{"demo.ay", "0", "1", "--seconds", "2"}, "give the time once"},
        {{"demo.ay", "--all", "0"}, "--all plays every track"},
        {{"demo.ay", "0", "0", "--wav", "zero.wav"}, "the time to render must be above 0"},
        {{"demo.ay", "0", "1", "--wav"}, "--wav needs the name of a WAV file"},
        {{"demo.ay", "--wav", "x.wav"}, "--wav needs a track number"},
        {{"demo.ay", "0", "1", "--wav", "no/such/dir/x.wav"}, "cannot create no/such/dir/x.wav"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        support::Run run = ay_play(demo.dir.path(), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_FALSE(support::exists(demo.dir / "zero.wav"));
}

// Game Music Emu keeps the chip's register latch unset until a song chooses
// one and stops the whole program (an assertion) when a write finds it out
// of range. A song that writes the chip before it chooses a register, in
// its init or in a later interrupt, is refused with the reason; a song
// that chooses first plays.
// Three songs: one that chooses a register and then writes it, and two
// that write the chip first (in init, and in the interrupt routine).
std::string chip_written_first_file() {
    Handmade h(300);
    const size_t table = 20;
    h.songs(3);
    h.pointer(vortil::ay_header::kSongTable, table);
    h.text(200, "x");
    h.pointer(vortil::ay_header::kAuthor, 200);
    h.pointer(vortil::ay_header::kMisc, 200);
    const unsigned ret = 0x800E;
    const unsigned inits[] = {0x8000, 0x8010, ret}, inters[] = {ret, ret, 0x8018};
    for (unsigned s = 0; s < 3; ++s) {
        h.entry(table, s, 200, 40 + 20 * s);
        h.data(40 + 20 * s, 0, 0, 100 + 10 * s, 130 + 10 * s);
        h.points(100 + 10 * s, 0xF000, inits[s], inters[s]);
        h.block(130 + 10 * s, 0, 0x8000, 0x20, 256);
    }
    const std::string choose_then_write = code({0x01, 0xFD, 0xFF, 0x3E, 0x08, 0xED, 0x79,    // OUT (0xFFFD),8
                                                0x06, 0xBF, 0x3E, 0x0F, 0xED, 0x79, 0xC9});  // OUT (0xBFFD),15
    const std::string write_first = code({0x01, 0xFD, 0xBF, 0x3E, 0x0F, 0xED, 0x79, 0xC9});  // OUT (0xBFFD),15
    h.put(256, choose_then_write + code({0xC9, 0x00}) + write_first + write_first);
    return h.bytes;
}

TEST(AyPlay, ATrackThatWritesTheChipBeforeChoosingARegisterIsRefused) {
    support::TempDir dir;
    support::write_file(dir / "first.ay", chip_written_first_file());
    const std::string refused = " is not played: it writes to the AY chip before it chooses a register, "
                                "which Game Music Emu does not survive\n";
    const support::Run all = ay_play(dir.path(), {"first.ay", "--all", "--seconds", "0.3"});
    EXPECT_EQ(all.status, 2);  // not a signal
    EXPECT_NE(all.out.find("track 0: level "), std::string::npos) << all.out;
    EXPECT_EQ(all.out.find("track 1"), std::string::npos) << all.out;
    EXPECT_EQ(all.err, "ay_play: first.ay: track 1" + refused + "ay_play: first.ay: track 2" + refused);
    const support::Run wav = ay_play(dir.path(), {"first.ay", "2", "1", "--wav", "two.wav"});
    EXPECT_EQ(wav.status, 2);
    EXPECT_EQ(wav.err, "ay_play: first.ay: track 2" + refused);
    EXPECT_FALSE(support::exists(dir / "two.wav"));
}

// The library is handed the bytes the reader checked: a file replaced after
// ay_play read it (here: the library's every open of it by name finds
// another file, whose tracks write the chip first and make the library
// abort) plays as it was read, listed, measured and rendered.
TEST(AyPlay, TheLibraryPlaysTheBytesThatWereChecked) {
    DemoDir demo;
    support::write_file(demo.dir / "first.ay", chip_written_first_file());
    const std::string swap = std::string("VORTIL_SWAP_FROM=demo.ay VORTIL_SWAP_TO=first.ay LD_PRELOAD=") +
                             SWAP_ON_REOPEN +
                             " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"" +
                             " exec \"$0\" \"$@\"";
    const struct {
        std::vector<std::string> args;
        std::string out;  // in standard output
    } cases[] = {
        {{"demo.ay"}, "1: song \"Lullaby\" author \"VORTIL demo\""},
        {{"demo.ay", "1", "0.5"}, "track 1: level "},
        {{"demo.ay", "2", "0.5", "--wav", "two.wav"}, "wrote two.wav (0.5 s of track 2)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> argv = {"/bin/sh", "-c", swap, AY_PLAY_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const support::Run run = support::run_program(demo.dir.path(), argv);
        EXPECT_EQ(run.status, 0) << run.err;  // not 134: the library never saw first.ay
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(support::read_file(demo.dir / "two.wav").size(), wav_size(0.5));
}

#ifndef _WIN32
// A WAV never goes over the AY file being played, whatever name or link
// leads there; it is put in place whole or not at all: a write cut short
// by a file size limit leaves the file that was there, and no temporary.
TEST(AyPlay, AWavGoesOverNoInputAndIsNeverLeftCut) {
    DemoDir demo;
    const std::string ay = support::read_file(demo.dir / "demo.ay");
    ASSERT_EQ(symlink("demo.ay", (demo.dir / "soft.wav").c_str()), 0);
    ASSERT_EQ(link((demo.dir / "demo.ay").c_str(), (demo.dir / "hard.wav").c_str()), 0);
    ASSERT_EQ(symlink("demo.ay", (demo.dir / "all-1.wav").c_str()), 0);
    const struct {
        std::vector<std::string> args;
        std::string err;
        std::string out;
    } cases[] = {
        {{"demo.ay", "0", "0.5", "--wav", "demo.ay"}, "ay_play: demo.ay: not written: it is the AY file being played\n",
         ""},
        {{"demo.ay", "0", "0.5", "--wav", "./demo.ay"},
         "ay_play: ./demo.ay: not written: it is the AY file being played\n", ""},
        {{"demo.ay", "0", "0.5", "--wav", "soft.wav"},
         "ay_play: soft.wav: not written: it is the AY file being played\n", ""},
        {{"demo.ay", "0", "0.5", "--wav", "hard.wav"},
         "ay_play: hard.wav: not written: it is the AY file being played\n", ""},
        {{"demo.ay", "--all", "--seconds", "0.5", "--wav", "all.wav"},
         "ay_play: all-1.wav: not written: it is the AY file being played\n",
         "wrote all-0.wav (0.5 s of track 0)\nwrote all-2.wav (0.5 s of track 2)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const support::Run run = ay_play(demo.dir.path(), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(support::read_file(demo.dir / "demo.ay") == ay) << "the AY file changed";
    }
    // 2 s of sound is some 350 kB; the limit is 50 blocks of 512 bytes.
    support::write_file(demo.dir / "x.wav", "earlier");
    const support::Run cut = support::run_program(
        demo.dir.path(), {"/bin/sh", "-c", "ulimit -f 50 && exec \"$0\" \"$@\"", AY_PLAY_BINARY, "demo.ay", "0", "2",
                          "--wav", "x.wav"});
    EXPECT_EQ(cut.status, 2);  // not a signal
    EXPECT_EQ(cut.err, "ay_play: demo.ay: cannot write x.wav: File too large\n");
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(support::read_file(demo.dir / "x.wav"), "earlier");
    for (const std::string& name : demo.dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// Standard output as a command-line tool's: what cannot be written there
// ends the run with status 2 and a message; --wav - writes the WAV there
// (the same bytes as a file gets), one track only; --version.
TEST(AyPlay, StandardOutputAndTheVersion) {
    DemoDir demo;
    ASSERT_EQ(ay_play(demo.dir.path(), {"demo.ay", "2", "1.5", "--wav", "x.wav"}).status, 0);
    const support::Run piped = ay_play(demo.dir.path(), {"demo.ay", "2", "1.5", "--wav", "-"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(piped.out == support::read_file(demo.dir / "x.wav")) << "the WAV on standard output";
    EXPECT_FALSE(support::exists(demo.dir / "-"));

    const support::Run version = ay_play(demo.dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("ay_play (VORTIL V0.0 By Tarrowby), Game Music Emu 0.", 0), 0u) << version.out;
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
    EXPECT_EQ(version.err, "");

    const support::Run all = ay_play(demo.dir.path(), {"demo.ay", "--all", "--wav", "-"});
    EXPECT_EQ(all.status, 2);
    EXPECT_EQ(all.out, "");
    EXPECT_EQ(all.err.rfind("ay_play: --wav - writes one track to standard output: give a track number, not --all\n",
                            0),
              0u)
        << all.err;

    const struct {
        std::vector<std::string> args;
        std::string err;
    } full[] = {
        {{"demo.ay"}, "ay_play: cannot write standard output: No space left on device\n"},
        {{"demo.ay", "1", "0.5"}, "ay_play: cannot write standard output: No space left on device\n"},
        {{"demo.ay", "1", "0.5", "--wav", "y.wav"}, "ay_play: cannot write standard output: No space left on device\n"},
        {{"demo.ay", "1", "0.5", "--wav", "-"},
         "ay_play: cannot write the WAV to standard output: No space left on device\n"},
        {{"--version"}, "ay_play: cannot write standard output: No space left on device\n"},
        {{"--help"}, "ay_play: cannot write standard output: No space left on device\n"},
    };
    for (const auto& c : full) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), AY_PLAY_BINARY);
        const support::Run run = support::run_program(demo.dir.path(), argv, "/dev/full");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
    }
}
#endif

// An AY file of one song: one block of code at 0x8000, init and interrupt
// routine in it, the stack at 0xF000.
std::string one_block_song(unsigned init, unsigned inter, const std::string& block) {
    Handmade h(160 + block.size());
    h.songs(1);
    h.pointer(vortil::ay_header::kSongTable, 20);
    h.text(100, "x");
    h.pointer(vortil::ay_header::kAuthor, 100);
    h.pointer(vortil::ay_header::kMisc, 100);
    h.entry(20, 0, 100, 40);
    h.data(40, 0, 0, 110, 130);
    h.points(110, 0xF000, init, inter);
    h.block(130, 0, 0x8000, static_cast<unsigned>(block.size()), 160);
    h.put(160, block);
    return h.bytes;
}

// The first run is the library's own machine: the ports it decodes, its
// clock. Each song runs once from init (the interrupt routine returns at
// once); the ones refused are those Game Music Emu would not survive, the
// others it plays.
TEST(AyPlay, TheFirstRunIsThePlayerLibrarysMachine) {
    const std::vector<int> write_bffd = {0x01, 0xFD, 0xBF, 0x3E, 0x0F, 0xED, 0x79};  // OUT (0xBFFD),15
    auto with_write = [&](std::vector<int> bytes) {
        bytes.insert(bytes.end(), write_bffd.begin(), write_bffd.end());
        bytes.push_back(0xC9);
        return bytes;
    };
    // About 176 million T-states of init: 52,444 rounds of 3,356.
    const std::vector<int> busy = {0x11, 0xDC, 0xCC,   // LD DE,52444
                                   0x06, 0x00,         // LD B,0
                                   0x10, 0xFE,         // DJNZ $
                                   0x1B, 0x7A, 0xB3,   // DEC DE; LD A,D; OR E
                                   0x20, 0xF7};        // JR NZ,LD B,0
    const struct {
        const char* what;
        std::vector<int> init;
        const char* seconds;
        bool played;
    } cases[] = {
        // A Spectrum 128 takes 0xC0FD as choosing a register; the library does not.
        {"chosen through 0xC0FD", with_write({0x01, 0xFD, 0xC0, 0x3E, 0x08, 0xED, 0x79}), "0.2", false},
        // OUT (C),0 at 0xFE00: the beeper's port for the library.
        {"OUT (C),0 at 0xFE00", with_write({0x01, 0x00, 0xFE, 0xED, 0x71}), "0.2", false},
        // A write to 0x80FD goes nowhere in the library; then a proper choice.
        {"0x80FD first", with_write({0x01, 0xFD, 0x80, 0xED, 0x79, 0x01, 0xFD, 0xFF, 0x3E, 0x08, 0xED, 0x79}), "0.2",
         true},
        {"0xFEFD and 0xBEFD", {0x01, 0xFD, 0xFE, 0x3E, 0x08, 0xED, 0x79, 0x06, 0xBE, 0xED, 0x79, 0xC9}, "0.2", true},
        // The write comes after 2,501 of the library's frames, but after
        // more than 2,501 frames of a 48K Spectrum's 69,888 T-states.
        {"a write after 176 million T-states", with_write(busy), "50", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body(0xF1, '\0');
        for (size_t i = 0; i < c.init.size(); ++i) body[i] = static_cast<char>(c.init[i]);
        body[0xF0] = static_cast<char>(0xC9);  // the interrupt routine: RET
        support::TempDir dir;
        support::write_file(dir / "port.ay", one_block_song(0x8000, 0x80F0, body));
        const support::Run run = ay_play(dir.path(), {"port.ay", "0", c.seconds});
        if (c.played) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.rfind("track 0: level ", 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.status, 2) << run.out << run.err;
            EXPECT_EQ(run.err, "ay_play: port.ay: track 0 is not played: it writes to the AY chip before it chooses a "
                               "register, which Game Music Emu does not survive\n");
        }
    }
}

// A track the first run cannot finish within its budget is not handed over:
// nothing said it is safe.
TEST(AyPlay, ATrackTheFirstRunCannotFinishIsRefused) {
    support::TempDir dir;
    // JR $: init never returns.
    support::write_file(dir / "busy.ay", one_block_song(0x8000, 0x8002, code({0x18, 0xFE, 0xC9})));
    // Some 900 hours of Z80 time: no machine runs that in 10 s.
    const support::Run run = ay_play(dir.path(), {"busy.ay", "0", "9999:00"});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.err, "ay_play: busy.ay: track 0 is not played: it could not be run to its end within 10 s of CPU "
                       "time, to see whether Game Music Emu survives it\n");
}

}  // namespace
