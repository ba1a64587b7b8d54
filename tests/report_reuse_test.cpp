// SPDX-License-Identifier: GPL-3.0-or-later
// /report from the JSON records of earlier /measure and /check runs (no
// song runs, the rows as a live run gives them, every gap said with
// status 2), and Ctrl-C in long runs: the page of the files done, never a
// torn one, and no progress line left for the prompt to land on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "assembled_tunes.h"
#include "report.h"
#include "run_settings.h"
#include "song_run.h"
#include "terminal_run.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>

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
    settings.report = 1;
    settings.names = {"reused.html"};
    settings.from = {"m.json", "c.json"};
    int status = -1;
    const uint64_t runs_before = vortil::emu::song_runs_started();
    const support::Printed printed = support::printed_by([&] {
        const support::InDir in(c.dir.path());
        status = vortil::run_report(settings);
    });
    EXPECT_EQ(vortil::emu::song_runs_started(), runs_before) << "a song ran";
    EXPECT_EQ(status, 0) << printed.err;
    EXPECT_EQ(printed.out, "vortil: reused.html: 3 files, 5 songs\n");
    EXPECT_NE(printed.err.find("vortil: reading earlier results: file 3 of 3 done, 5 songs\n"), std::string::npos)
        << "a line per file where standard error is no terminal: " << printed.err;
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
