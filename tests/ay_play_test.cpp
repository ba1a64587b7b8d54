// SPDX-License-Identifier: GPL-3.0-or-later
// The player client as users run it: what it lists, and that every request
// it cannot carry out ends with a message and status 2, never a number made
// of nothing.
#include <gtest/gtest.h>

#include "test_support.h"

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
    // No seconds before --wav: one second, as for a measurement.
    support::Run rendered = ay_play(demo.dir.path(), {"demo.ay", "0", "--wav", "x.wav"});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_EQ(rendered.out, "wrote x.wav (1.0 s of track 0)\n");
    EXPECT_EQ(support::read_file(demo.dir / "x.wav").size(), 44u + 44100u * 4u);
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

}  // namespace
