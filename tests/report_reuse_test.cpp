// SPDX-License-Identifier: GPL-3.0-or-later
// /report from the JSON records of earlier /measure and /check runs (no
// song runs, the rows as a live run gives them, every gap said with
// status 2), and Ctrl-C in long runs: the page of the files done, never a
// torn one, and no progress line left for the prompt to land on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assembled_tunes.h"
#include "report.h"
#include "run_settings.h"
#include "song_run.h"
#include "song_runs.h"
#include "terminal_run.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The song rows of a page, in order, without the pictures under them.
std::vector<std::string> song_rows(const std::string& page) {
    std::vector<std::string> rows;
    const std::string open = "<tr class=\"song\">";
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1))
        rows.push_back(page.substr(at, page.find("</tr>", at) - at));
    return rows;
}

// The demo (three songs that loop), the picture tune (0:05 stored, far
// from what it plays), the same tune started where no block loads (silent,
// with /check's error) and a tune that never ends; pasmo assembles them.
struct Collection {
    Collection() {
        support::write_demo(dir.path(), "");
        EXPECT_EQ(support::run_vortil(dir.path(), {"GAME1"}).status, 0);
        assemble_tunes(dir, {"picture", "endless"});
        const std::string song = "creator=Tests\nnewsong=1\ncodestartaddr1=0x8000\nstack=0xF000\nintaddr=0x8003\n";
        support::write_file(dir / "picture.ini", song + "songname=pic\ncodename1=picture.bin\njpaddr=0x8000\nsonglen=0:05\n");
        support::write_file(dir / "wrong.ini", song + "songname=wrong\ncodename1=picture.bin\njpaddr=0x9000\n");
        support::write_file(dir / "endless.ini", song + "songname=endless\ncodename1=endless.bin\njpaddr=0x8000\n");
        for (const char* name : {"picture", "wrong", "endless"})
            EXPECT_EQ(support::run_vortil(dir.path(), {name}).status, 0) << name;
    }
    support::Run run(const std::vector<std::string>& args) const { return support::run_vortil(dir.path(), args); }
    std::string read(const std::string& name) const { return support::read_file(dir / name); }
    void write(const std::string& name, const std::string& text) const { support::write_file(dir / name, text); }
    support::TempDir dir;
};

const std::vector<std::string> kFiles = {"GAME1.ay", "picture.ay", "wrong.ay"};

// The records of kFiles as the two runs print them, in m.json and c.json.
void record(const Collection& c) {
    for (const char* mode : {"/measure", "/check"}) {
        std::vector<std::string> args = {mode, "/json"};
        args.insert(args.end(), kFiles.begin(), kFiles.end());
        const support::Run run = c.run(args);
        ASSERT_LE(run.status, 2) << run.err;
        c.write(std::string(mode) == "/measure" ? "m.json" : "c.json", run.out);
    }
}

// The page from the records has the song rows of a live run, runs no
// song (the count of runs begun in this process stays), says where its
// results come from and that it has no pictures; the command line picks
// files from the records, and standard input serves as a source.
TEST(ReportFromEarlierRuns, RowsAsALiveRunAndNoSongRuns) {
    Collection c;
    record(c);
    std::vector<std::string> live_args = {"/report", "live.html"};
    live_args.insert(live_args.end(), kFiles.begin(), kFiles.end());
    ASSERT_EQ(c.run(live_args).status, 0);
    const std::vector<std::string> live = song_rows(c.read("live.html"));
    ASSERT_EQ(live.size(), 5u);
    EXPECT_NE(live[3].find("<td class=\"far\">-0:03.78</td>"), std::string::npos) << live[3];
    EXPECT_NE(live[4].find("error: init (0x9000) lies where no block loads"), std::string::npos) << live[4];

    vortil::RunSettings settings;
    settings.names = {"reused.html"};
    settings.from = {"m.json", "c.json"};
    int status = -1;
    const uint64_t runs_before = vortil::emu::song_runs_started();
    const support::Printed printed = support::printed_by([&] {
        const support::InDir in(c.dir.path());
        status = vortil::run_report(settings, support::console());
    });
    EXPECT_EQ(vortil::emu::song_runs_started(), runs_before) << "a song ran";
    EXPECT_EQ(status, 0) << printed.err;
    EXPECT_EQ(printed.out, "vortil: reused.html: 3 files, 5 songs\n");
    EXPECT_EQ(printed.err.find("files done"), std::string::npos)
        << "a run of less than 10 s says no progress where standard error is no terminal: " << printed.err;
    const std::string page = c.read("reused.html");
    EXPECT_EQ(song_rows(page), live);
    EXPECT_NE(page.find("<p id=\"origin\">These results come from earlier runs (/measure /json and /check /json: "
                        "m.json, c.json); no song was run for this page.</p>"),
              std::string::npos);
    EXPECT_EQ(count_of(page, "<p class=\"nopicture\">No pictures:"), 3) << "once in each file's section";
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_EQ(page.find("id=\"problems\""), std::string::npos);

#ifndef _WIN32  // a POSIX shell feeds standard input
    // The command line picks the file; the records come on standard input.
    c.write("all.json", c.read("m.json") + c.read("c.json"));
    const support::Run piped = support::run_program(
        c.dir.path(), {"/bin/sh", "-c", support::vortil_binary() + " /report /from=- one.html picture.ay < all.json"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, "vortil: one.html: 1 file, 1 song\n");
    const std::string one = c.read("one.html");
    EXPECT_EQ(song_rows(one), std::vector<std::string>{live[3]});
    EXPECT_NE(one.find("earlier runs (/measure /json and /check /json: standard input)"), std::string::npos);
#endif
}

// A loop heard only nearly is told so from a record that says it (the
// field "near_percent"), and a stored length that does not match it is
// unsure, not a problem; /measure /json itself does not write the field.
TEST(ReportFromEarlierRuns, ALoopHeardNearlyIsUnsure) {
    Collection c;
    record(c);
    std::string measured = c.read("m.json");
    const std::string loop = "\"heard\":\"loop\",\"loop_start\":21,\"loop_frames\":40,";
    const size_t picture = measured.find("\"file\":\"picture.ay\"");
    const size_t at = measured.find(loop, picture);
    ASSERT_NE(at, std::string::npos) << measured;
    measured.replace(at, loop.size(), "\"heard\":\"loop\",\"loop_start\":21,\"loop_frames\":150,\"near_percent\":96,");
    c.write("m.json", measured);
    const support::Run run = c.run({"/report", "/from=m.json", "/from=c.json", "near.html", "picture.ay"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = song_rows(c.read("near.html"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("class=\"length unsure\""), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("every 150 frames (0:03), heard nearly: 96% of its frames"), std::string::npos) << rows[0];
}

// Whatever the records lack is said, on standard error and in the page
// (at its top and in the file's section), and the run ends with status 2;
// the files the records do give are on the page all the same.
TEST(ReportFromEarlierRuns, EveryGapIsSaid) {
    const struct {
        const char* what;
        std::vector<std::string> args;  // after /report page.html
        std::string measure_extra;      // a line added to m.json
        bool remove_picture;            // picture.ay gone since the runs
        bool picture_changed;           // picture.ay now has GAME1's three songs
        std::string said;               // on standard error and in the page
        int files;                      // sections in the page
    } cases[] = {
        {"a file gone since", {"/from=m.json", "/from=c.json"}, "", true, false, "picture.ay: cannot be read", 3},
        {"no valid JSON", {"/from=m.json", "/from=c.json"}, "{\"format\":1,\"file\":\"x.ay\",", false, false,
         "m.json, line 4: not valid JSON (at byte 27)", 3},
        {"a record of neither run", {"/from=m.json", "/from=c.json"}, "{\"format\":1,\"file\":\"x.ay\"}", false, false,
         "m.json, line 4: not a record of /measure /json or /check /json", 3},
        {"a song field wrong", {"/from=m.json", "/from=c.json"},
         "{\"format\":1,\"file\":\"x.ay\",\"songs\":[{\"song\":0,\"name\":\"x\",\"heard\":\"loud\"}]}", false, false,
         "m.json, line 4: not a record of /measure /json or /check /json: song 0: its ", 3},
        {"an error record of a file that reads now", {"/from=m.json", "/from=c.json"},
         "{\"format\":1,\"file\":\"endless.ay\",\"error\":\"cannot be read: No such file or directory\"}", false,
         false, "endless.ay: the earlier run could not read it: cannot be read: No such file or directory", 4},
        {"no check record", {"/from=m.json"}, "", false, false, "picture.ay: no /check /json record of it", 3},
        {"no measure record", {"/from=c.json"}, "", false, false, "picture.ay: no /measure /json record of it", 3},
        {"a file named that has none", {"/from=m.json", "/from=c.json", "GAME1.ay", "endless.ay"}, "", false, false,
         "endless.ay: no record of it in the earlier runs", 2},
        {"a file changed since", {"/from=m.json", "/from=c.json"}, "", false, true,
         "picture.ay: its /measure record does not match the file as it is now (1 song there, 3 here)", 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Collection c;
        record(c);
        if (!k.measure_extra.empty()) c.write("m.json", c.read("m.json") + k.measure_extra + "\n");
        if (k.remove_picture) std::remove((c.dir / "picture.ay").c_str());
        if (k.picture_changed) c.write("picture.ay", c.read("GAME1.ay"));
        std::vector<std::string> args = {"/report", "page.html"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const support::Run run = c.run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(k.said), std::string::npos) << run.err;
        const std::string page = c.read("page.html");
        EXPECT_EQ(count_of(page, "<section class=\"file\""), k.files);
        EXPECT_NE(page.find("<h2>GAME1.ay</h2>"), std::string::npos);
        if (!k.remove_picture) {
            EXPECT_NE(page.find(k.said), std::string::npos) << "in the page";
        }
        EXPECT_EQ(page.find("</html>\n"), page.size() - 8) << "a whole page";
    }
    // A source that cannot be read: nothing written.
    Collection c;
    const support::Run run = c.run({"/report", "/from=none.json", "page.html"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find("vortil: none.json: the earlier results cannot be read: "), 0u) << run.err;
    EXPECT_FALSE(support::exists(c.dir / "page.html"));
}

// Where standard error is no terminal (a log), a long run says how far it
// is at most every 10 s of its clock, never in its first 10 s; a file
// with nothing to run finishes on the calling thread, so the clock (one
// second a look) is looked at a known number of times.
TEST(ProgressLine, NowAndThenInALog) {
    struct Nothing : vortil::FileRun {
        size_t songs() const override { return 0; }
        void run_song(size_t) override {}
        void finish() override {}
    };
    const auto open = [](size_t) { return std::make_unique<Nothing>(); };
    const struct {
        size_t files;
        const char* err;
    } cases[] = {
        {9, ""},
        {31,
         "vortil: reading: 10 of 31 files done, 0 songs, 0:10 elapsed\n"
         "vortil: reading: 20 of 31 files done, 0 songs, 0:20 elapsed\n"
         "vortil: reading: 30 of 31 files done, 0 songs, 0:30 elapsed\n"},
        {700, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        double seconds = 0;
        vortil::RunFiles how;
        how.doing = "reading";
        how.clock = [&seconds] { return seconds++; };
        const support::Printed printed =
            support::printed_by([&] { EXPECT_TRUE(vortil::run_files_in_order(support::console(), c.files, 1, open, how)); });
        EXPECT_EQ(printed.out, "");
        if (c.err != nullptr) {
            EXPECT_EQ(printed.err, c.err);
        } else {  // minutes and seconds
            EXPECT_EQ(count_of(printed.err, "\n"), 70);
            EXPECT_NE(printed.err.find("vortil: reading: 610 of 700 files done, 0 songs, 10:10 elapsed\n"),
                      std::string::npos)
                << printed.err;
        }
    }
}

// Lines that must not be taken for records, each said on standard error
// and in the page, the rest read: frame counts beyond what any run
// measures (near the top of int32_t, where sums overflow), and a name that
// holds a NUL byte, which would open the file named by its start.
TEST(ReportFromEarlierRuns, RecordsThatNoRunWritesAreRefused) {
    const std::string song = "\"song\":0,\"name\":\"pic\",\"heard\":\"loop\",\"periods\":1,\"certain\":true,"
                             "\"end_frame\":null,\"suggested_frames\":null,\"fade_frames\":null,\"frames_run\":3000";
    const struct {
        const char* what;
        std::string line;  // in place of picture.ay's measure record
        std::string said;  // the line's problem
    } cases[] = {
        {"a loop from near the top of int32_t",
         "{\"format\":1,\"file\":\"picture.ay\",\"songs\":[{" + song +
             ",\"loop_start\":2147483000,\"loop_frames\":600}]}",
         "m.json, line 2: not a record of /measure /json or /check /json: song 0: its \"loop_start\" is missing or "
         "wrong"},
        {"a period beyond a day",
         "{\"format\":1,\"file\":\"picture.ay\",\"songs\":[{" + song + ",\"loop_start\":21,\"loop_frames\":4320001}]}",
         "m.json, line 2: not a record of /measure /json or /check /json: song 0: its \"loop_frames\" is missing or "
         "wrong"},
        {"a name cut by a NUL",
         "{\"format\":1,\"file\":\"picture.ay\\u0000.ay\",\"songs\":[{" + song +
             ",\"loop_start\":21,\"loop_frames\":40}]}",
         "m.json, line 2: not a record: its \"file\" holds a NUL byte (\\u0000), and no file's name can"},
    };
    Collection c;
    record(c);
    const std::string measured = c.read("m.json");
    const size_t first_end = measured.find('\n') + 1, second_end = measured.find('\n', first_end) + 1;
    ASSERT_NE(measured.substr(first_end, second_end - first_end).find("\"file\":\"picture.ay\""), std::string::npos);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c.write("m.json", measured.substr(0, first_end) + k.line + "\n" + measured.substr(second_end));
        const support::Run run = c.run({"/report", "/from=m.json", "/from=c.json", "page.html"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("vortil: " + k.said + "\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("vortil: picture.ay: no /measure /json record of it"), std::string::npos) << run.err;
        const std::string page = c.read("page.html");
        EXPECT_EQ(count_of(page, "<section class=\"file\""), 3);  // the files of the records that were read
        EXPECT_EQ(song_rows(page).size(), 5u);
    }
}

#ifndef _WIN32
// Reading records costs a small multiple of what they are: one line of 20
// MB of small values, and a file over the limit (never read: its size
// says it), take little memory; 50,000 files named once each and an object
// of 100,000 keys take little time (each name and key is found through a
// hash, not compared with all the others).
TEST(ReportFromEarlierRuns, RecordsReadInBoundedTimeAndMemory) {
#if defined(__SANITIZE_ADDRESS__)
    const long most_kib = 1024 * 1024;  // the sanitizer's own bookkeeping
    const double most_seconds = 20;
#else
    const long most_kib = 200 * 1024;
    const double most_seconds = 4;
#endif
    Collection c;
    record(c);
    std::string line = "{\"format\":1,\"file\":\"x.ay\",\"songs\":[";
    while (line.size() < 20'000'000) line += "0,";
    line += "0]}\n";
    c.write("long.json", line);
    line.clear();
    line.shrink_to_fit();
    support::write_file(c.dir / "huge.json", "");
    ASSERT_EQ(truncate((c.dir / "huge.json").c_str(), (off_t{1} << 30) + 1), 0);  // sparse: no disk taken
    std::string many = c.read("m.json");
    for (int i = 0; i < 50'000; ++i)
        many += "{\"format\":1,\"file\":\"f" + std::to_string(i) + ".ay\",\"error\":\"gone\"}\n";
    many += "{\"format\":1,\"file\":\"keys.ay\",\"error\":\"gone\"";
    for (int i = 0; i < 100'000; ++i) many += ",\"k" + std::to_string(i) + "\":0";
    many += "}\n";
    c.write("many.json", many);

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string err;  // standard error begins with it ("": is empty)
    } cases[] = {
        {"one long line", {"/report", "/from=long.json", "p.html", "picture.ay"},
         "vortil: long.json, line 1: not a record: more than 1048576 values on one line\n"},
        {"over the limit", {"/report", "/from=huge.json", "p.html", "picture.ay"},
         "vortil: huge.json: the earlier results cannot be read: File too large\n"},
        // Read within a second: no progress line in a log.
        {"many files and keys", {"/report", "/from=many.json", "/from=c.json", "p.html", "picture.ay"}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> argv = k.args;
        argv.insert(argv.begin(), support::vortil_binary());
        support::Cost cost;
        const support::Run run = support::run_program_costed(c.dir.path(), argv, cost);
        if (k.err.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_EQ(run.err.rfind(k.err, 0), 0u) << run.err;
        EXPECT_LT(cost.peak_kib, most_kib);
        EXPECT_LT(cost.cpu_seconds, most_seconds);
    }
    // The many records were read: the file named has its row.
    EXPECT_EQ(song_rows(c.read("p.html")).size(), 1u);
}

// The page is never written over a file it reports on, nor over a file of
// earlier results, whatever name or link leads there; the files stay.
TEST(ReportFromEarlierRuns, ThePageGoesOverNoInput) {
    Collection c;
    record(c);
    c.write("rec.html", c.read("m.json"));
    ASSERT_EQ(link((c.dir / "m.json").c_str(), (c.dir / "hard.html").c_str()), 0);
    ASSERT_EQ(symlink("GAME1.ay", (c.dir / "soft.html").c_str()), 0);
    ASSERT_EQ(symlink("picture.ini", (c.dir / "described.html").c_str()), 0);
    const std::string input = "report not written: it is also one of the files to report on\n";
    const std::string source = "report not written: it is also a file of earlier results (/from=)\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"/report", "/from=rec.html", "rec.html"}, "vortil: rec.html: " + source},
        {{"/report", "/from=./rec.html", "rec.html", "picture.ay"}, "vortil: rec.html: " + source},
        {{"/report", "/from=m.json", "hard.html"}, "vortil: hard.html: " + source},
        {{"/report", "soft.html", "GAME1.ay"}, "vortil: soft.html: " + input},
        {{"/report", "/from=m.json", "/from=c.json", "soft.html", "GAME1.ay"}, "vortil: soft.html: " + input},
        {{"/report", "described.html", "GAME1.ay", "picture"}, "vortil: described.html: " + input},
    };
    const std::vector<std::string> kept = {"rec.html", "m.json", "GAME1.ay", "picture.ini"};
    std::vector<std::string> before;
    for (const std::string& name : kept) before.push_back(c.read(name));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args[k.args.size() - 1]);
        const support::Run run = c.run(k.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, k.err);
        EXPECT_EQ(run.out, "");
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(c.read(kept[i]) == before[i]) << kept[i] << " changed";
    }
    // Another page there is replaced as ever.
    c.write("old.html", "old");
    EXPECT_EQ(c.run({"/report", "/from=m.json", "/from=c.json", "old.html", "GAME1.ay"}).status, 0);
    EXPECT_EQ(song_rows(c.read("old.html")).size(), 3u);
}
#endif

#ifndef _WIN32
// A real SIGINT while /report runs: the page has the files done so far and
// says so at its top, whole; before any file is done, the page there is
// left as it was. The run ends by the signal either way.
TEST(ReportProgram, InterruptLeavesTheFilesDone) {
    Collection c;
    for (const bool any_done : {true, false}) {
        SCOPED_TRACE(any_done);
        c.write("page.html", "earlier");
        std::vector<std::string> args = {"/report", "/jobs=1", "/budget=1", "page.html"};
        if (any_done) args.push_back("GAME1.ay");
        for (int i = 0; i < 8; ++i) args.push_back("endless.ay");
        const int pid = support::start_vortil_quietly(c.dir.path(), args);
        // The first file's section in the temporary, or a moment of the
        // first endless tune's second.
        bool seen = !any_done;
        if (!any_done) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int i = 0; i < 2000 && !seen; ++i) {
            for (const std::string& name : c.dir.entries())
                if (name.rfind("page.html.tmp", 0) == 0 && c.read(name).find("</section>") != std::string::npos)
                    seen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(seen);
        kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        const std::string page = c.read("page.html");
        if (!any_done) {
            EXPECT_EQ(page, "earlier");
        } else {
            EXPECT_NE(page.find("<p id=\"interrupted\">Interrupted: this page has the "), std::string::npos) << page;
            EXPECT_NE(page.find("<h2>GAME1.ay</h2>"), std::string::npos);
            EXPECT_EQ(page.find("</html>\n"), page.size() - 8) << "a whole page";
            EXPECT_LT(count_of(page, "<section class=\"file\""), 9);
        }
        for (const std::string& name : c.dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

// Ctrl-C on the terminal while the progress line shows: the line is
// cleared before anything else is written or the run ends, so that the
// shell's prompt starts on a clean line.
TEST(ProgressLine, ClearedAtCtrlC) {
    Collection c;
    const std::string clear = "\r" + std::string(70, ' ') + "\r";
    const std::vector<std::vector<std::string>> runs = {
        {"/measure", "/jobs=1"}, {"/check", "/jobs=1"}, {"/report", "/jobs=1", "page.html"}};
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args[0]);
        for (int i = 0; i < 40; ++i) args.push_back("endless.ay");
        TerminalRun run(c.dir.path(), args);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.read_until("file 2 of 40")) << run.seen();
        ASSERT_TRUE(run.type("\x03"));  // Ctrl-C, as the terminal sends it
        const int status = run.finish();
        const std::string& seen = run.seen();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        // After the last progress line: the terminal's echo of ^C, then
        // the blanks, then at most /report's own line.
        const size_t line = seen.rfind("\rvortil: running songs: file ");
        ASSERT_NE(line, std::string::npos) << seen;
        const std::string last = seen.substr(seen.find(" done", line) + 5);
        const size_t cleared = last.find(clear);
        ASSERT_NE(cleared, std::string::npos) << last;
        const std::string before = last.substr(0, cleared);
        EXPECT_TRUE(before.empty() || before == "^C") << before;
        const std::string after = last.substr(cleared + clear.size());
        if (args[0] == "/report") {
            EXPECT_EQ(after.rfind("vortil: page.html: interrupted: the page has the ", 0), 0u) << after;
        } else {
            EXPECT_EQ(after, "");
        }
    }
}
#endif

}  // namespace
