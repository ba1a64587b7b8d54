// SPDX-License-Identifier: GPL-3.0-or-later
// Song pictures and the collection report: /measure /svg=DIR against golden
// SVGs (the demo's songs, a crafted looping tune), every SVG well-formed
// XML (xmllint), and /report's page opened in headless Chromium: its
// rendered DOM and a screenshot.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "length_agreement.h"
#include "picture_files.h"
#include "song_picture.h"
#include "assembled_tunes.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// A program on PATH, or "" when there is none.
[[maybe_unused]] std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && support::exists(dir + "/" + name)) return dir + "/" + name;
    return "";
}

// A tool a test needs: missing, the test fails under CI (which must have
// it) and is skipped elsewhere, saying why in both cases.
#define NEED_TOOL(variable, name, package)                                                              \
    const std::string variable = on_path(name);                                                         \
    if (variable.empty()) {                                                                             \
        const std::string why = std::string(name) + " is missing: run scripts/deps test (package " +    \
                                package + ")";                                                          \
        if (std::getenv("CI") != nullptr) FAIL() << why;                                                \
        GTEST_SKIP() << why;                                                                            \
    }

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A stored length against what running found, as the page colours it.
TEST(LengthAgreement, TellsWhatAStoredLengthMeans) {
    using vortil::Agreement;
    using vortil::emu::Heard;
    vortil::emu::SongLength loop;  // from frame 100 every 500: passes end at 600, 1100, 1600...
    loop.heard = Heard::kLoop;
    loop.loop_start = 100;
    loop.loop_frames = 500;
    loop.suggested = 600;
    vortil::emu::SongLength near = loop;
    near.near_percent = 92;
    vortil::emu::SongLength end;  // sound up to frame 1010, suggested up to the next second
    end.heard = Heard::kEnd;
    end.end_frame = 1010;
    end.suggested = 1050;
    vortil::emu::SongLength long_loop;  // one pass of a minute: 5% is 3 s
    long_loop.heard = Heard::kLoop;
    long_loop.loop_start = 0;
    long_loop.loop_frames = 3000;
    long_loop.suggested = 3000;
    vortil::emu::SongLength far_loop;  // a pass that ends beyond int32_t
    far_loop.heard = Heard::kLoop;
    far_loop.loop_start = 2147483000;
    far_loop.loop_frames = 2000;
    far_loop.suggested = 2147483000;
    vortil::emu::SongLength budget;
    budget.heard = Heard::kBudget;
    vortil::emu::SongLength nothing;
    nothing.heard = Heard::kNothing;
    const struct {
        const char* what;
        uint16_t stored;
        const vortil::emu::SongLength& length;
        Agreement expected;
    } cases[] = {
        {"one pass", 600, loop, Agreement::kAgrees},
        {"two passes", 1100, loop, Agreement::kAgrees},
        {"two passes and a second", 1150, loop, Agreement::kAgrees},
        {"ten passes less a second", 5050, loop, Agreement::kAgrees},
        {"between two passes", 1350, loop, Agreement::kFar},
        {"a second before one pass", 550, loop, Agreement::kAgrees},
        {"more than a second before one pass", 549, loop, Agreement::kCutShort},
        {"in the introduction", 50, loop, Agreement::kCutShort},
        {"none stored, a loop", 0, loop, Agreement::kMissing},
        {"the end as suggested", 1050, end, Agreement::kAgrees},
        {"a second past the end", 1060, end, Agreement::kAgrees},
        {"a second past the suggested end", 1100, end, Agreement::kAgrees},
        {"at the end of sound", 1010, end, Agreement::kAgrees},
        {"a second before the end of sound", 960, end, Agreement::kAgrees},
        {"more than a second before the end of sound", 959, end, Agreement::kCutShort},
        {"half the song", 500, end, Agreement::kCutShort},
        {"a minute past the end", 4060, end, Agreement::kFar},
        // Silence after the end: a few seconds of it stored is no mistake.
        {"five seconds past the suggested end", 1300, end, Agreement::kAgrees},
        {"more than five seconds past it", 1301, end, Agreement::kFar},
        {"none stored, an end", 0, end, Agreement::kMissing},
        {"a long pass and 5%", 3150, long_loop, Agreement::kAgrees},
        {"a long pass and more than 5%", 3200, long_loop, Agreement::kFar},
        {"near loop, two passes", 1100, near, Agreement::kAgrees},
        {"near loop, between passes", 1350, near, Agreement::kUnsure},
        {"near loop, before one pass", 300, near, Agreement::kUnsure},
        {"a long pass less a second", 2950, long_loop, Agreement::kAgrees},
        {"a long pass less two seconds, within 5%", 2900, long_loop, Agreement::kCutShort},
        {"2.4 s, a loop from near the top of int32_t", 120, far_loop, Agreement::kCutShort},
        {"the longest length, the same loop", 65535, far_loop, Agreement::kCutShort},
        {"budget ran out", 3000, budget, Agreement::kUnsure},
        {"nothing heard", 100, nothing, Agreement::kUnsure},
        {"none stored, budget ran out", 0, budget, Agreement::kMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(vortil::agreement_word(vortil::agreement_of(c.stored, c.length)),
                     vortil::agreement_word(c.expected));
    }
    // How far off, for the index's ranking: the music cut, or the way to
    // the nearest length that agrees.
    EXPECT_EQ(vortil::frames_off(549, loop), 51);
    EXPECT_EQ(vortil::frames_off(50, end), 960);
    EXPECT_EQ(vortil::frames_off(1350, loop), 170) << "to 1600 less its margin of 80";
    EXPECT_EQ(vortil::frames_off(1400, end), 100) << "past 1050 and 5 s";
    EXPECT_EQ(vortil::frames_off(0, end), 0);
    EXPECT_TRUE(vortil::needs_a_look(Agreement::kCutShort));
    EXPECT_TRUE(vortil::needs_a_look(Agreement::kFar));
    for (const Agreement a : {Agreement::kAgrees, Agreement::kMissing, Agreement::kUnsure})
        EXPECT_FALSE(vortil::needs_a_look(a)) << vortil::agreement_word(a);
}

// The demo built as GAME1.ay, and the picture tune described as
// picture.ini with a stored length far from its loop (0:05 against
// 0:01.22) and a name that needs escaping (markup, a Latin-1 byte).
struct Songs {
    Songs() {
        support::write_demo(dir.path(), "");
        EXPECT_EQ(support::run_vortil(dir.path(), {"GAME1"}).status, 0);
        assemble_tunes(dir, {"picture", "endless"});
        support::write_file(dir / "picture.ini",
                            "creator=Tests\nnewsong=1\nsongname=pic <&> \xE9\ncodename1=picture.bin\n"
                            "codestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\nsonglen=0:05\n");
        // A tune that neither loops nor ends for minutes, each frame busy:
        // a run of it ends with its CPU budget.
        support::write_file(dir / "endless.ini",
                            "creator=Tests\nnewsong=1\nsongname=endless\ncodename1=endless.bin\n"
                            "codestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\n");
    }
    support::TempDir dir;
};

const char* const kPictures[] = {"GAME1-0.svg", "GAME1-1.svg", "GAME1-2.svg", "picture-0.svg"};

TEST(SongPictures, MatchTheGoldenFilesAndParse) {
    Songs songs;
    support::TempDir pictures;
    const support::Run run =
        support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + pictures.path(), "GAME1.ay", "picture.ini"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pictures.entries(), std::vector<std::string>(std::begin(kPictures), std::end(kPictures)));
    const std::string golden = support::source_dir() + "/tests/golden/pictures/";
    const bool update = std::getenv("VORTIL_UPDATE_GOLDEN") != nullptr;
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const std::string svg = support::read_file(pictures / name);
        EXPECT_LT(svg.size(), 40000u);
        if (update) support::write_file(golden + name, svg);
        EXPECT_EQ(svg, support::read_file(golden + name)) << "VORTIL_UPDATE_GOLDEN=1 rewrites the golden files";
    }
    // What the crafted tune's picture must show: its loop from 0:00.42
    // with each repetition, the stored length, noise, an envelope and the
    // beeper, and its name escaped.
    const std::string tune = support::read_file(pictures / "picture-0.svg");
    for (const char* part : {"loop from 0:00.42, every 0:00.8", "stored length 0:05", ">beep<", "fill=\"#e07b00\" d=\"M",
                             "fill=\"#8e44ad\" d=\"M", "pic &lt;&amp;&gt; \xC3\xA9"})
        EXPECT_NE(tune.find(part), std::string::npos) << part;
    const size_t repeats = tune.find("stroke-dasharray=\"3,3\"");
    ASSERT_NE(repeats, std::string::npos);
    // 0:00.42 + k * 0:00.8 up to 0:06.3, the picture's end: 7 marks.
    EXPECT_EQ(count_of(tune.substr(repeats, tune.find('\n', repeats) - repeats), "M"), 7)
        << "each repetition of the period";

#ifndef _WIN32  // xmllint is a program of the host, which Wine does not wait for
    NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    for (const char* name : kPictures) {
        const support::Run parsed = support::run_program(pictures.path(), {xmllint, "--noout", name});
        EXPECT_EQ(parsed.status, 0) << name << ": " << parsed.err;
        EXPECT_EQ(parsed.err, "");
    }
#endif
}

// A later run's pictures replace an earlier run's of the same input; one
// that cannot (a folder of its name) is said, the run fails, and the
// lengths are still told. A missing picture folder is made where its
// parent exists, and refused before any song runs where it does not.
TEST(SongPictures, ALaterRunReplacesThem) {
    Songs songs;
    support::TempDir pictures;
    support::write_file(pictures / "GAME1-1.svg", "an earlier run's");
    std::filesystem::create_directory(pictures / "GAME1-2.svg");
    const support::Run run =
        support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + pictures.path(), "GAME1.ay"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("GAME1-2.svg: picture not written: "), std::string::npos) << run.err;
    EXPECT_NE(support::read_file(pictures / "GAME1-1.svg").find("<svg"), std::string::npos);
    EXPECT_TRUE(support::exists(pictures / "GAME1-0.svg"));
    EXPECT_EQ(count_of(run.out, "loops from"), 3) << "the lengths are still told";

    const support::Run made =
        support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + (pictures / "made"), "GAME1.ay"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(support::exists(pictures / "made/GAME1-0.svg"));
    const support::Run deep =
        support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + (pictures / "no/such"), "GAME1.ay"});
    EXPECT_EQ(deep.status, 2);
    EXPECT_EQ(deep.out, "");
    EXPECT_FALSE(support::exists(pictures / "no"));
}

// A rising tune is drawn rising (a shorter period higher up, so a smaller
// y), spread over the lane by the song's own range of pitches; a result
// line longer than the picture is pressed to its width, never cut.
TEST(SongPictures, PitchRisesAndTheLineFits) {
    vortil::emu::SongTimeline rising;
    for (uint16_t period : {400, 300, 200}) {  // three notes up, a fifth and more
        vortil::emu::FrameSound s;
        s.level[0] = 15;
        s.flags[0] = vortil::emu::kToneSounds;
        s.tone[0] = period;
        for (int f = 0; f < 100; ++f) rising.frames.push_back(s);
    }
    vortil::PictureOf what;
    what.label = "x.ay";
    what.name = "x";
    what.frames = 300;
    const std::string svg = vortil::song_svg(what, rising);
    const size_t at = svg.find("stroke=\"#17365d\"");
    ASSERT_NE(at, std::string::npos) << svg;
    const std::string d = svg.substr(svg.find("d=\"", at) + 3);
    // M<x>,<y> then H<x>V<y> at each change of note.
    std::vector<int> ys;
    for (size_t p = 0; (p = d.find_first_of(",V", p)) != std::string::npos && p < d.find('"'); ++p)
        ys.push_back(std::stoi(d.substr(p + 1)));
    ASSERT_EQ(ys.size(), 3u) << d;
    EXPECT_GT(ys[0], ys[1]);
    EXPECT_GT(ys[1], ys[2]);
    EXPECT_GE(ys[0] - ys[2], 20) << "the song's range fills most of the lane";
    EXPECT_EQ(svg.find("textLength"), std::string::npos);

    what.label = std::string(150, 'n') + ".ay";
    what.name = std::string(100, 's');
    what.length.heard = vortil::emu::Heard::kLoop;
    what.length.loop_start = 0;
    what.length.loop_frames = 100;
    what.length.near_percent = 97;
    EXPECT_NE(vortil::song_svg(what, rising).find("lengthAdjust=\"spacingAndGlyphs\""), std::string::npos);
}

// Texts from files become well-formed XML whatever their bytes.
TEST(SongPictures, XmlText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
        {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
        {"\xC3\xA9", "\xC3\xA9"},        // UTF-8 kept
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // Latin-1 made UTF-8
        {"\x85", "\\x85"},                // a C1 control
        {"\xC2\x85", "\xC3\x82\\x85"},  // not UTF-8 as XML takes it: Latin-1, its control escaped
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\\x80"},  // a surrogate is no UTF-8
        {"\xEF\xBF\xBF", "\xC3\xAF\xC2\xBF\xC2\xBF"},  // nor U+FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(vortil::xml_text(c.in), c.out) << c.in;
}

// song_svg alone, on timelines made up: the marks it chooses and its size.
TEST(SongPictures, DrawnFromATimeline) {
    using vortil::emu::FrameSound;
    auto timeline = [](int32_t frames, bool busy) {
        vortil::emu::SongTimeline t;
        for (int32_t f = 0; f < frames; ++f) {
            FrameSound s;
            for (size_t c = 0; c < 3; ++c) {
                // Busy: every frame another level, pitch and kind, on every channel.
                s.level[c] = static_cast<uint8_t>(busy ? (f * 7 + static_cast<int32_t>(c) * 5) % 16 : 15);
                s.flags[c] = static_cast<uint8_t>(busy ? 1 + (f + static_cast<int32_t>(c)) % 15 : 1);
                s.tone[c] = static_cast<uint16_t>(busy ? 8 + (f * 97) % 4000 : 200);
            }
            s.beeper_changes = static_cast<uint16_t>(busy ? f % 300 : 0);
            t.frames.push_back(s);
        }
        return t;
    };
    vortil::PictureOf what;
    what.label = "x.ay";
    what.name = "x";

    // A period of one frame over minutes: a band, not a mark per period.
    what.length.heard = vortil::emu::Heard::kLoop;
    what.length.loop_start = 50;
    what.length.loop_frames = 1;
    what.stored = 0;
    what.frames = 3000;
    std::string svg = vortil::song_svg(what, timeline(3000, false));
    EXPECT_NE(svg.find("fill-opacity=\"0.15\""), std::string::npos);
    EXPECT_EQ(svg.find("stroke-dasharray=\"3,3\""), std::string::npos);
    EXPECT_NE(svg.find("no stored length"), std::string::npos);
    EXPECT_EQ(svg.find("#c2009a"), std::string::npos) << "no stored length mark";
    EXPECT_EQ(svg.find(">beep<"), std::string::npos) << "no beeper lane without the beeper";

    // A run the CPU time cut: what was not run is greyed, and said.
    what.length = {};
    what.length.heard = vortil::emu::Heard::kBudget;
    what.stored = 500;
    what.frames = 500;
    vortil::emu::SongTimeline cut = timeline(100, false);
    cut.cut = true;
    svg = vortil::song_svg(what, cut);
    EXPECT_NE(svg.find("stopped at 0:02 (CPU time)"), std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"192\" y=\"70\" width=\"592\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("stored length 0:10"), std::string::npos);

    // The longest song, its every frame unlike the one before, drawn whole:
    // still tens of KB (about 17 KB).
    what.length = {};
    what.length.heard = vortil::emu::Heard::kEnd;
    what.length.end_frame = 0xFFFF - 100;
    what.frames = 0xFFFF;
    svg = vortil::song_svg(what, timeline(0xFFFF, true));
    EXPECT_LT(svg.size(), 64000u) << svg.size();
    EXPECT_NE(svg.find(">20:00<"), std::string::npos) << "the axis in minutes";
    EXPECT_NE(svg.find(">beep<"), std::string::npos);
}

// A picture of a song that ran out of CPU time says the budget the run
// had (/budget=1), as /measure's line does, and so does the page.
TEST(SongPictures, StateTheRunsBudget) {
    Songs songs;
    support::TempDir pictures;
    const support::Run measured =
        support::run_vortil(songs.dir.path(), {"/measure", "/budget=1", "/svg=" + pictures.path(), "endless.ini"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    const char* const kStated = "neither loops nor ends within its budget of 1 s (";
    EXPECT_NE(measured.out.find(kStated), std::string::npos) << measured.out;
    const std::string svg = support::read_file(pictures / "endless-0.svg");
    EXPECT_NE(svg.find(kStated), std::string::npos) << svg.substr(0, 1200);
    EXPECT_NE(svg.find("(CPU time)"), std::string::npos) << "the picture ends where the run did";
    const support::Run report =
        support::run_vortil(songs.dir.path(), {"/report", "/budget=1", "page.html", "endless.ini"});
    ASSERT_EQ(report.status, 0) << report.err;
    const std::string page = support::read_file(songs.dir / "page.html");
    EXPECT_EQ(count_of(page, kStated), 2) << "the row and the picture";
    EXPECT_EQ(page.find("budget of 2 s"), std::string::npos);
}

// Picture names of one run never meet, whatever the labels' bytes, and
// fit a file name; a name unique and short stays as it always was.
TEST(SongPictures, NamesNeverMeet) {
    const std::string longest(250, 'n');  // with ".ay": a 253-byte name
    const struct {
        std::vector<std::string> labels;
        std::vector<std::string> kept;  // "": a name of its own, not the plain one
    } cases[] = {
        {{"GAME1.ay"}, {"GAME1"}},
        {{"GAME1.ay", "picture.ini", "d/e.f.ay"}, {"GAME1", "picture", "e.f"}},
        {{"a/x.ay", "b/x.ay"}, {"", ""}},
        {{"x.ay", "x.ini"}, {"", ""}},
        {{"g\xC3\xA9.ay", "g\xC3\xA8.ay"}, {"", ""}},
        {{"g h.ay", "g_h.ay"}, {"", ""}},
        {{"X.ay", "x.ay"}, {"", ""}},       // one file where letter case does not count
        {{"x.ay", "x.ay"}, {"x", ""}},      // the same name twice
        {{"d\\x.ay", "x.ay"}, {"", ""}},    // a Windows folder
        {{longest + ".ay"}, {""}},
        {{longest + ".ay", longest + ".ini"}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels[0] + " | " + c.labels.back());
        const std::vector<std::string> bases = vortil::picture_bases(c.labels);
        ASSERT_EQ(bases.size(), c.labels.size());
        std::set<std::string> names;
        for (size_t i = 0; i < bases.size(); ++i) {
            if (!c.kept[i].empty()) EXPECT_EQ(bases[i], c.kept[i]);
            else EXPECT_NE(bases[i].find('-'), std::string::npos) << bases[i];
            for (int song : {0, 255}) {
                std::string name = vortil::picture_name(bases[i], song);
                EXPECT_LE(name.size(), 240u);
                for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                EXPECT_TRUE(names.insert(name).second) << name;
            }
        }
    }
}

// Inputs whose plain names meet, and a name too long for one: every song
// gets its picture, and the run succeeds.
TEST(SongPictures, EveryInputGetsItsPictures) {
    Songs songs;
    const std::string ay = support::read_file(songs.dir / "GAME1.ay");
    std::vector<std::string> names = {"a/GAME1.ay", "b/GAME1.ay", "GAME1"};
#ifndef _WIN32
    names.push_back(std::string(250, 'n') + ".ay");  // a 253-byte name (Windows paths are too short for it)
#endif
    for (const std::string& name : names) {
        if (name[1] == '/') std::filesystem::create_directories(songs.dir / name.substr(0, 1));
        if (name != "GAME1") support::write_file(songs.dir / name, ay);
    }
    support::TempDir pictures;
    std::vector<std::string> args = {"/measure", "/svg=" + pictures.path()};
    args.insert(args.end(), names.begin(), names.end());
    const support::Run run = support::run_vortil(songs.dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pictures.entries().size(), 3 * names.size());
    EXPECT_EQ(count_of(run.out, "loops from"), static_cast<int>(3 * names.size())) << run.out;
}

// A folder that takes no picture is refused before any song runs (the
// endless tune would take its 2 s and say so); a missing one is made only
// where its parent exists.
TEST(SongPictures, AFolderThatTakesNoPictureIsRefusedFirst) {
    Songs songs;
    for (const std::string folder : {"GAME1.ay", "missing/deeper", "GAME1.ay/deeper"}) {
        SCOPED_TRACE(folder);
        const support::Run run = support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + folder, "endless.ini"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("vortil: " + folder + ": no picture can be written there: "), std::string::npos)
            << run.err;
    }
#ifndef _WIN32
    // A folder the user may not write to, as such a user.
    support::TempDir place;
    support::give_to_unprivileged(place.path());
    const std::string folder = place / "read-only";
    std::filesystem::create_directory(folder);
    support::give_to_unprivileged(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0555));
    const int refused = support::as_unprivileged(
        [&] {
            const vortil::Outcome takes = vortil::folder_takes_files(folder);
            return takes ? 1 : takes.error() == EACCES ? 0 : 2;
        });
    EXPECT_EQ(refused, 0) << "1: taken, 2: refused for another reason";
    EXPECT_EQ(support::TempDir::entries_of(folder), std::vector<std::string>()) << "the check leaves nothing";
    support::TempDir writable;
    EXPECT_TRUE(vortil::folder_takes_files(writable.path()).ok());
    EXPECT_EQ(writable.entries(), std::vector<std::string>());
#endif
}

// The page is named first and must be one: an AY file named first by
// mistake is left as it was.
TEST(ReportProgram, RefusesAFirstNameThatIsNoPage) {
    Songs songs;
    const std::string before = support::read_file(songs.dir / "GAME1.ay");
    const support::Run run = support::run_vortil(songs.dir.path(), {"/report", "GAME1.ay", "picture.ini"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "vortil: /report writes an HTML page first: vortil /report OUT.html NAME... (GAME1.ay does not end in "
              ".html or .htm)\n");
    EXPECT_EQ(support::read_file(songs.dir / "GAME1.ay"), before);
}

// The page's place, and the page against the inputs, are checked before
// any file is read (missing.ay would be said) or any song runs; a page
// that is also an input is refused.
TEST(ReportProgram, RefusesABadPageBeforeRunning) {
    Songs songs;
    support::write_file(songs.dir / "same.html", "mine");
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"/report", "nodir/x.html", "missing.ay", "endless.ini"}, "vortil: nodir/x.html: report not written: "},
        {{"/report", "GAME1.ay/x.html", "missing.ay", "endless.ini"}, "vortil: GAME1.ay/x.html: report not written: "},
        {{"/report", "same.html", "missing.ay", "same.html"}, "vortil: same.html: report not written: it is also"},
        {{"/report", "same.html", "missing.ay", "./same.html"}, "vortil: same.html: report not written: it is also"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const support::Run run = support::run_vortil(songs.dir.path(), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find(c.said), 0u) << run.err;
        EXPECT_EQ(count_of(run.err, "\n"), 1) << run.err;
    }
    EXPECT_EQ(support::read_file(songs.dir / "same.html"), "mine");
}

// Sections follow the names given, a file that cannot be read in its
// place; standard output has its one line whatever the inputs (a
// description's messages go to standard error), counted in words.
TEST(ReportProgram, SectionsInOrderAndOneLine) {
    Songs songs;
    const support::Run run = support::run_vortil(
        songs.dir.path(),
        {"/report", "/jobs=1", "/budget=1", "order.html", "endless.ini", "missing.ay", "nowhere", "GAME1.ay"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "vortil: order.html: 4 files, 4 songs\n");
    EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
    const std::string page = support::read_file(songs.dir / "order.html");
    const size_t endless = page.find("<h2>endless.ini</h2>"), missing = page.find("<h2>missing.ay</h2>"),
                 nowhere = page.find("<h2>nowhere</h2>"), game = page.find("<h2>GAME1.ay</h2>");
    ASSERT_NE(endless, std::string::npos);
    EXPECT_LT(endless, missing);
    EXPECT_LT(missing, nowhere);
    EXPECT_LT(nowhere, game);
    EXPECT_NE(game, std::string::npos);

    const support::Run one = support::run_vortil(songs.dir.path(), {"/report", "one.html", "picture.ini"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "vortil: one.html: 1 file, 1 song\n");
    EXPECT_NE(support::read_file(songs.dir / "one.html").find(">1 file, 1 song; 1 song whose stored length"),
              std::string::npos);
}

#ifndef _WIN32
// The page is written as its files are done: while a slow file runs, the
// temporary already holds the sections before it, and not yet the end.
TEST(ReportProgram, WritesAsFilesFinish) {
    Songs songs;
    const int pid = support::start_vortil_quietly(
        songs.dir.path(), {"/report", "/jobs=1", "/budget=1", "page.html", "GAME1.ay", "endless.ini"});
    bool seen = false;
    int status = 0;
    while (!seen && waitpid(pid, &status, WNOHANG) == 0) {
        for (const std::string& name : songs.dir.entries())
            if (name.rfind("page.html.tmp", 0) == 0) {
                const std::string part = support::read_file(songs.dir / name);
                seen = part.find("<h2>GAME1.ay</h2>") != std::string::npos &&
                       part.find("</section>") != std::string::npos && part.find("id=\"totals\"") == std::string::npos;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (seen) waitpid(pid, &status, 0);
    EXPECT_TRUE(seen) << "the first file's section before the end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(support::read_file(songs.dir / "page.html").find("id=\"totals\""), std::string::npos);
}
#endif

#ifndef _WIN32
// The page of the demo and the picture tune in a real browser: one row and
// one picture per song, no error, and a screenshot with something on it.
TEST(ReportProgram, OpensInABrowser) {
    Songs songs;
    const support::Run run = support::run_vortil(songs.dir.path(), {"/report", "page.html", "GAME1.ay", "picture.ini"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "vortil: page.html: 2 files, 4 songs\n");
    const std::string page = support::read_file(songs.dir / "page.html");
    EXPECT_NE(page.find("<pre>GAME1.ay\n  size: "), std::string::npos) << "what /info lists, line by line";
    EXPECT_EQ(page.find("http://", page.find("<body>")), page.find("http://www.w3.org/2000/svg"))
        << "nothing from elsewhere";
    EXPECT_EQ(count_of(page, "<td class=\"far\">"), 1) << "the picture tune's stored 0:05 against 0:01.22";

    NEED_TOOL(chromium, "chromium", "chromium");
    const std::vector<std::string> browser = {chromium,      "--headless",          "--no-sandbox",
                                              "--disable-gpu", "--window-size=1000,900", "--virtual-time-budget=3000",
                                              "--enable-logging=stderr", "--v=0",
                                              "--user-data-dir=" + songs.dir.path() + "/profile"};
    std::vector<std::string> dump = browser;
    dump.push_back("--dump-dom");
    dump.push_back("file://" + songs.dir.path() + "/page.html");
    const support::Run dom = support::run_program(songs.dir.path(), dump);
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(count_of(dom.out, "<tr class=\"song\">"), 4);
    EXPECT_EQ(count_of(dom.out, "<svg class=\"picture\""), 4);
    EXPECT_EQ(count_of(dom.out, "</svg>"), 4);
    EXPECT_NE(dom.out.find("id=\"totals\""), std::string::npos) << "the page was read to its end";
    EXPECT_EQ(dom.out.find("data-errors"), std::string::npos) << "errors in the page";
    EXPECT_EQ(dom.err.find(":CONSOLE"), std::string::npos) << dom.err;

    std::vector<std::string> shot = browser;
    shot.push_back("--screenshot=" + songs.dir.path() + "/page.png");
    shot.push_back("file://" + songs.dir.path() + "/page.html");
    ASSERT_EQ(support::run_program(songs.dir.path(), shot).status, 0);
    NEED_TOOL(pngtopnm, "pngtopnm", "netpbm");
    const support::Run pixels = support::run_program(songs.dir.path(), {pngtopnm, "page.png"});
    ASSERT_EQ(pixels.status, 0) << pixels.err;
    // A binary PPM: "P6", width, height, 255, then RGB bytes.
    std::istringstream header(pixels.out);
    std::string magic;
    int width = 0, height = 0, most = 0;
    header >> magic >> width >> height >> most;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 1000);
    const size_t data = static_cast<size_t>(header.tellg()) + 1;
    ASSERT_EQ(pixels.out.size(), data + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::set<std::string> colours;
    size_t dark = 0;
    for (size_t at = data; at < pixels.out.size(); at += 3) {
        const std::string rgb = pixels.out.substr(at, 3);
        colours.insert(rgb);
        const auto r = static_cast<unsigned char>(rgb[0]);
        if (r < 128) ++dark;
    }
    EXPECT_GT(colours.size(), 20u) << "text and pictures";
    EXPECT_GT(dark, static_cast<size_t>(width * height / 50)) << "ink on at least 2% of the screen";
}
#endif

#ifndef _WIN32
// Made-up songs of every kind of stored length, in a real browser: each
// link of the index leads to its file's section and scrolls there; the
// stored lengths are coloured by what they mean (two passes and a second
// past the end agree, green; cut short is red and the only red; a result
// that is not certain is unsure, blue); a damaged file's warning and
// /check's findings are shown, not folded. A copy of the page gets a
// script that looks and writes what it saw into the page.
TEST(ReportProgram, IndexLinksAndColoursInABrowser) {
    Songs songs;
    assemble_tunes(songs.dir, {"loop", "ending", "vibrato"});
    // loop.bin loops from frame 21 every 40; ending.bin ends at frame 31;
    // vibrato.bin's loop is heard nearly; endless.bin runs out of budget.
    const struct {
        const char* name;
        const char* code;
        const char* stored;
        const char* expected;
    } files[] = {
        {"twopasses", "loop", "songlen=101\n", "agrees"},  {"pastend", "ending", "songlen=81\n", "agrees"},
        {"short", "loop", "songlen=8\n", "short"},      {"far", "ending", "songlen=1000\n", "far"},
        {"endless", "endless", "songlen=3000\n", "unsure"}, {"near", "vibrato", "songlen=5\n", "unsure"},
        {"missing", "loop", "", "missing"},
    };
    std::vector<std::string> args = {"/report", "/budget=1", "page.html", "picture.ini"};
    for (const auto& f : files) {
        support::write_file(songs.dir / (std::string(f.name) + ".ini"),
                            std::string("creator=Tests\nnewsong=1\nsongname=") + f.name + "\ncodename1=" + f.code +
                                ".bin\ncodestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\n" +
                                f.stored);
        args.push_back(std::string(f.name) + ".ini");
    }
    // A damaged file: an AY file whose block runs past its end.
    ASSERT_EQ(support::run_vortil(songs.dir.path(), {"missing"}).status, 0);
    const std::string whole = support::read_file(songs.dir / "missing.ay");
    support::write_file(songs.dir / "cut.ay", whole.substr(0, whole.size() - 1));
    args.push_back("cut.ay");
    const support::Run run = support::run_vortil(songs.dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "vortil: page.html: 9 files, 9 songs\n");

    const std::string look =
        "<script>addEventListener('load',function(){var out=[],d=document;"
        "var first=d.querySelector('section.file');"
        "out.push('index-first '+(d.getElementById('index').getBoundingClientRect().bottom<="
        "first.getBoundingClientRect().top));"
        "d.querySelectorAll('#index a').forEach(function(a){var t=d.getElementById(a.getAttribute('href').slice(1));"
        "if(!t){out.push('link '+a.textContent+' nowhere');return}"
        "scrollTo(0,0);a.click();var r=t.getBoundingClientRect();"
        "out.push('link '+a.textContent+' '+t.querySelector('h2').textContent+' '+"
        "(scrollY>0&&r.top>=-1&&r.top<innerHeight))});"
        "d.querySelectorAll('td.length').forEach(function(c){out.push('song '+"
        "c.closest('section').querySelector('h2').textContent+' '+c.className+' '+getComputedStyle(c).backgroundColor)});"
        "d.querySelectorAll('ul.warnings li,td div.note').forEach(function(w){out.push('shown '+"
        "w.closest('section').querySelector('h2').textContent+' '+(w.scrollIntoView(),!w.closest('details')&&"
        "w.offsetHeight>0))});"
        "var p=d.createElement('pre');p.id='seen';p.textContent=out.join('\\n');d.body.appendChild(p)})</script>\n";
    support::write_file(songs.dir / "looked.html", support::read_file(songs.dir / "page.html") + look);

    NEED_TOOL(chromium, "chromium", "chromium");
    const support::Run dom = support::run_program(
        songs.dir.path(), {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--window-size=1000,900",
                           "--virtual-time-budget=3000", "--user-data-dir=" + songs.dir.path() + "/profile",
                           "--dump-dom", "file://" + songs.dir.path() + "/looked.html"});
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(dom.out.find("data-errors"), std::string::npos) << "errors in the page";
    const size_t from = dom.out.find("<pre id=\"seen\">"), to = dom.out.find("</pre>", from);
    ASSERT_NE(from, std::string::npos) << "the looking script ran";
    std::istringstream seen(dom.out.substr(from, to - from));
    std::vector<std::string> links;
    std::map<std::string, std::string> classes;
    std::map<std::string, std::array<int, 3>> colours;
    int shown = 0;
    bool index_first = false;
    for (std::string line; std::getline(seen, line);) {
        std::istringstream words(line.substr(line.find('>') == std::string::npos ? 0 : line.find('>') + 1));
        std::string kind, file;
        words >> kind >> file;
        if (kind == "index-first") index_first = file == "true";
        if (kind == "link") {
            std::string target, there;
            words >> target >> there;
            EXPECT_EQ(target, file) << "the link leads to its own file's section";
            EXPECT_EQ(there, "true") << file << ": scrolled to its section";
            links.push_back(file);
        }
        if (kind == "song") {
            std::string length, word, rgb;
            words >> length >> word;
            std::getline(words, rgb);
            classes[file] = word;
            std::array<int, 3> c{};
            EXPECT_EQ(std::sscanf(rgb.c_str(), " rgb(%d, %d, %d)", &c[0], &c[1], &c[2]), 3) << rgb;
            colours[file] = c;
        }
        if (kind == "shown") {
            std::string visible;
            words >> visible;
            EXPECT_EQ(visible, "true") << file << ": a warning or finding folded away";
            ++shown;
        }
    }
    EXPECT_TRUE(index_first) << "the index is shown above the first file";
    EXPECT_EQ(links.size(), 9u);
    ASSERT_GE(links.size(), 3u);
    // Cut short, far, then unsure; a block cut at the file's end, which
    // players cut too, marks no file.
    EXPECT_EQ(std::vector<std::string>(links.begin(), links.begin() + 4),
              (std::vector<std::string>{"short.ini", "far.ini", "near.ini", "endless.ini"}))
        << "files that need a look come first";
    EXPECT_EQ(classes["picture.ini"], "agrees") << "0:05 is near a pass of its loop";
    for (const auto& f : files) EXPECT_EQ(classes[std::string(f.name) + ".ini"], f.expected) << f.name;
    EXPECT_EQ(classes["cut.ay"], "missing");
    // Red (far more red than green, green and blue alike) for cut short only.
    const auto red = [](const std::array<int, 3>& c) { return c[0] - c[1] > 40 && std::abs(c[1] - c[2]) < 20; };
    for (const auto& [file, c] : colours) EXPECT_EQ(red(c), classes[file] == "short") << file;
    for (const char* green : {"twopasses.ini", "pastend.ini", "picture.ini"})
        EXPECT_TRUE(colours[green][1] > colours[green][0] && colours[green][1] > colours[green][2]) << green;
    for (const char* blue : {"endless.ini", "near.ini"})
        EXPECT_TRUE(colours[blue][2] > colours[blue][0] && colours[blue][2] >= colours[blue][1]) << blue;
    EXPECT_NE(colours["far.ini"], colours["short.ini"]);
    EXPECT_NE(colours["missing.ini"], colours["short.ini"]);
    EXPECT_GE(shown, 4) << "the damaged file's warning and the 128K port notes of ending.bin";
    EXPECT_NE(dom.out.find("<ul class=\"warnings\"><li>The reader warns:</li><li>song 0, block 1"), std::string::npos);
}
#endif

#ifndef _WIN32
// The index ranks the files (cut short, then far from any pass, then
// unsure, then not read, then the rest; in a group the furthest off
// first), each group under a row that counts it; in a real browser its
// controls sort it by name or in the run's order and show only the groups
// ticked. A short sound stored with a few seconds of silence after it is
// not far. A copy of the page gets a script that works the controls as a
// reader does and writes what the index shows after each.
TEST(ReportProgram, IndexRanksSortsAndFiltersInABrowser) {
    Songs songs;
    assemble_tunes(songs.dir, {"loop", "ending"});
    // loop.bin: one pass ends at frame 61; ending.bin: suggested 50 frames.
    const struct {
        const char* name;
        const char* code;
        const char* stored;
    } files[] = {
        {"fine", "loop", "61"},   {"quiet", "ending", "250"}, {"far2", "ending", "500"},
        {"short2", "loop", "9"},  {"endless", "endless", "3000"}, {"far1", "ending", "1000"},
        {"short1", "loop", "5"},
    };
    std::vector<std::string> args = {"/report", "/budget=1", "page.html"};
    for (const auto& f : files) {
        support::write_file(songs.dir / (std::string(f.name) + ".ini"),
                            std::string("creator=Tests\nnewsong=1\ncodename1=") + f.code +
                                ".bin\ncodestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\nsonglen=" +
                                f.stored + "\n");
        args.push_back(std::string(f.name) + ".ini");
    }
    // A block cut at the end of the file: no mark. A file that is no AY file.
    ASSERT_EQ(support::run_vortil(songs.dir.path(), {"fine"}).status, 0);
    const std::string whole = support::read_file(songs.dir / "fine.ay");
    support::write_file(songs.dir / "cut.ay", whole.substr(0, whole.size() - 1));
    support::write_file(songs.dir / "bad.ay", "ZXAYEMUL");
    args.insert(args.begin() + 8, "cut.ay");
    args.push_back("bad.ay");
    const support::Run run = support::run_vortil(songs.dir.path(), args);
    EXPECT_EQ(run.status, 2) << "bad.ay is not read";
    EXPECT_EQ(run.out, "vortil: page.html: 9 files, 8 songs\n");
    const std::string page = support::read_file(songs.dir / "page.html");
    EXPECT_NE(page.find("<th colspan=\"8\">Stored lengths that cut the music short: 2 files</th>"), std::string::npos);
    EXPECT_NE(page.find("<th colspan=\"8\">Nothing to look at: 3 files</th>"), std::string::npos);
    EXPECT_NE(page.find("data-group=\"short\" data-off=\"56\""), std::string::npos) << "cuts 56 frames of music";

    const std::string look =
        "<script>addEventListener('load',function(){var out=[],d=document,sort=d.getElementById('sort');"
        "function shown(w){var r=[];d.querySelectorAll('#index tbody tr').forEach(function(t){"
        "if(getComputedStyle(t).display=='none')return;var a=t.querySelector('a');"
        "r.push(a?a.textContent:'['+t.dataset.group+']')});out.push(w+' '+r.join(' '))}"
        "function choose(v){sort.value=v;sort.dispatchEvent(new Event('change'))}"
        "shown('rank');choose('name');shown('name');choose('order');shown('order');choose('rank');"
        "d.querySelectorAll('#controls input').forEach(function(x){if((x.value=='far')!=x.checked)x.click()});"
        "shown('far');"
        "var s=d.querySelector('svg.picture');s.scrollIntoView();"
        "out.push('picture '+(s.getBoundingClientRect().width>=s.closest('table').clientWidth-20));"
        "var p=d.createElement('pre');p.id='seen';p.textContent=out.join('\\n');d.body.appendChild(p)})</script>\n";
    support::write_file(songs.dir / "looked.html", page + look);

    NEED_TOOL(chromium, "chromium", "chromium");
    const support::Run dom = support::run_program(
        songs.dir.path(),
        {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=1000,900",
         "--virtual-time-budget=3000", "--user-data-dir=" + songs.dir.path() + "/profile", "--dump-dom",
         "file://" + songs.dir.path() + "/looked.html"});
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(dom.out.find("data-errors"), std::string::npos) << "errors in the page";
    const size_t from = dom.out.find("<pre id=\"seen\">"), to = dom.out.find("</pre>", from);
    ASSERT_NE(from, std::string::npos) << "the looking script ran";
    std::istringstream seen(dom.out.substr(from + 15, to - from - 15));
    std::map<std::string, std::string> index;
    for (std::string line; std::getline(seen, line);) index[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    EXPECT_EQ(index["rank"],
              "[short] short1.ini short2.ini [far] far1.ini far2.ini [unsure] endless.ini [trouble] bad.ay "
              "[fine] fine.ini quiet.ini cut.ay");
    EXPECT_EQ(index["name"],
              "bad.ay cut.ay endless.ini far1.ini far2.ini fine.ini quiet.ini short1.ini short2.ini");
    EXPECT_EQ(index["order"],
              "fine.ini quiet.ini far2.ini short2.ini endless.ini cut.ay far1.ini short1.ini bad.ay");
    EXPECT_EQ(index["far"], "[far] far1.ini far2.ini");
    EXPECT_EQ(index["picture"], "true") << "a song's picture as wide as its table";

    // Without the script the page is the ranked index, and no controls.
    EXPECT_EQ(page.find("<select"), std::string::npos);
    EXPECT_NE(page.find("<div id=\"controls\"></div>"), std::string::npos);
}
#endif

}  // namespace
