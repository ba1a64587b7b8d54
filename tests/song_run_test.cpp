// SPDX-License-Identifier: GPL-3.0-or-later
// One song run, watched: a song heard once for its length, its check and
// its picture gives what three runs of their own gave, and the commands
// that want all three run each song once.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "assembled_tunes.h"
#include "ay_reader.h"
#include "listening.h"
#include "report.h"
#include "song_check.h"
#include "song_hearing.h"
#include "song_length.h"
#include "song_picture.h"
#include "song_run.h"
#include "song_timeline.h"
#include "test_support.h"

namespace {

using namespace vortil;

// Test tunes of tests/fixtures/emu assembled and built into AY files: a
// loop, an ending, the beeper (found by its moments), a halt with
// interrupts off (the machine stops), the picture tune, and code that
// runs where nothing is loaded (events).
constexpr const char* kTunes[] = {"loop", "ending", "beeper_loop", "halt_di", "picture", "far_call"};

class Built {
public:
    Built() {
        assemble_tunes(dir, {std::begin(kTunes), std::end(kTunes)});
        for (const std::string tune : kTunes) {
            support::write_file(dir / (tune + ".ini"),
                                "creator=Tests\nnewsong=1\nsongname=" + tune + "\ncodename1=" + tune +
                                    ".bin\ncodestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\n"
                                    "songlen=0:03\n");
            const support::Run run = support::run_vortil(dir.path(), {tune});
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        }
    }
    support::TempDir dir;
};

void expect_same(const emu::SongLength& a, const emu::SongLength& b) {
    EXPECT_EQ(a.heard, b.heard);
    EXPECT_EQ(a.loop_start, b.loop_start);
    EXPECT_EQ(a.loop_frames, b.loop_frames);
    EXPECT_EQ(a.periods, b.periods);
    EXPECT_EQ(a.certain, b.certain);
    EXPECT_EQ(a.near_percent, b.near_percent);
    EXPECT_EQ(a.end_frame, b.end_frame);
    EXPECT_EQ(a.suggested, b.suggested);
    EXPECT_EQ(a.fade, b.fade);
    EXPECT_EQ(a.frames_run, b.frames_run);
}

void expect_same(const emu::SongCheck& a, const emu::SongCheck& b) {
    EXPECT_EQ(a.refused, b.refused);
    EXPECT_EQ(a.sound, b.sound);
    EXPECT_EQ(a.first_sound, b.first_sound);
    EXPECT_EQ(a.init, b.init);
    EXPECT_EQ(a.inter, b.inter);
    EXPECT_EQ(a.interrupt_does_nothing, b.interrupt_does_nothing);
    EXPECT_EQ(a.init_returned, b.init_returned);
    EXPECT_EQ(a.stack_block, b.stack_block);
    EXPECT_EQ(a.frames_run, b.frames_run);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t k = 0; k < a.events.size(); ++k) {
        EXPECT_EQ(a.events[k].kind, b.events[k].kind);
        EXPECT_EQ(a.events[k].frame, b.events[k].frame);
        EXPECT_EQ(a.events[k].address, b.events[k].address);
        EXPECT_EQ(a.events[k].from, b.events[k].from);
    }
}

// Heard once, a song gives its length, check and picture as runs of their
// own give them; with small caps too, where the check outlasts measuring
// or measuring outlasts the check, and the picture outlasts both.
TEST(SongRun, OneRunGivesWhatSeparateRunsGave) {
    Built built;
    emu::Caps small;
    small.max_frames = 300;
    small.confirm_frames = 100;
    small.check_frames = 700;
    small.silence_frames = 150;
    small.pause_frames = 200;
    for (const emu::Caps& caps : {emu::Caps{}, small}) {
        for (const std::string tune : kTunes) {
            SCOPED_TRACE(tune + (caps.max_frames == small.max_frames ? " (small caps)" : ""));
            const std::string bytes = support::read_file(built.dir / (tune + ".ay"));
            AyFile ay;
            std::string why;
            ASSERT_TRUE(read_ay_file(bytes, ay, why)) << why;
            emu::Caps unbounded = caps;
            unbounded.budget_seconds = 0;  // the same frames on every machine
            const uint64_t before = emu::song_runs_started();
            const HeardSong heard = hear_song(tune + ".ay", bytes, ay, 0, unbounded, {true, true, true});
            EXPECT_EQ(emu::song_runs_started() - before, 1u);

            const emu::SongLength length = emu::measure_song(bytes, ay, 0, unbounded);
            expect_same(heard.length, length);
            expect_same(heard.check, emu::check_song(bytes, ay, 0, unbounded));
            PictureOf what;
            what.label = tune + ".ay";
            what.name = tune;
            what.stored = ay.songs[0].song_length;
            what.length = length;
            what.frames = picture_frames(length, what.stored);
            what.caps = unbounded;
            EXPECT_EQ(heard.svg, song_svg(what, emu::song_timeline(bytes, ay, 0, what.frames)));
        }
    }
}

// /report and /measure /svg=DIR run each song once, /check too.
TEST(SongRun, CommandsRunEachSongOnce) {
    Built built;
    support::TempDir pictures;
    support::InDir in(built.dir.path());
    RunSettings settings;
    settings.jobs = 2;
    settings.names = {"loop.ay", "halt_di.ay", "far_call.ini"};
    const uint64_t songs = settings.names.size();  // one each

    uint64_t before = emu::song_runs_started();
    settings.svg_dir = pictures.path();
    const std::string measured = support::stdout_of([&] { EXPECT_EQ(run_measure(settings, support::console()), 0); });
    EXPECT_EQ(emu::song_runs_started() - before, songs) << measured;
    EXPECT_EQ(pictures.entries().size(), songs);

    before = emu::song_runs_started();
    settings.svg_dir.clear();
    support::stdout_of([&] { run_check(settings, support::console()); });
    EXPECT_EQ(emu::song_runs_started() - before, songs);

    before = emu::song_runs_started();
    RunSettings report = settings;
    report.names.insert(report.names.begin(), "page.html");
    const std::string said = support::stdout_of([&] { EXPECT_EQ(run_report(report, support::console()), 0); });
    EXPECT_EQ(said, "vortil: page.html: 3 files, 3 songs\n");
    EXPECT_EQ(emu::song_runs_started() - before, songs);
}

}  // namespace
