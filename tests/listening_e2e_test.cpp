// SPDX-License-Identifier: GPL-3.0-or-later
// vortil /measure, /check and songlen=auto end to end: the test tunes of
// tests/fixtures/emu assembled with pasmo, described, and run by the built
// program; its output is compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "assembled_tunes.h"
#include "json_check.h"
#include "terminal_run.h"
#include "test_support.h"

namespace {

constexpr const char* kTunes[] = {"loop",          "ending",     "beeper", "far_call", "halt_di",
                                  "stack_in_code", "dummy_init", "late",   "endless"};

// One song: code file TUNE.bin at 0x8000, init 0x8000 (or init), the
// interrupt routine at 0x8003.
std::string description(const std::string& name, const std::string& tune, const std::string& stack = "0xF000",
                        const std::string& init = "0x8000", const std::string& more = "") {
    return "creator=Tests\nnewsong=1\nsongname=" + name + "\ncodename1=" + tune +
           ".bin\ncodestartaddr1=0x8000\nstack=" + stack + "\njpaddr=" + init + "\nintaddr=0x8003\n" + more;
}

// A directory with every test tune assembled and described: NAME.ini for
// each tune (stack_in_code with its stack inside its code, dummy_init with
// init=dummy and its interrupt routine at 0x8000), and the looping tune
// with init (wrong_init.ini) or the interrupt routine (wrong_interrupt.ini)
// where nothing is, the beeper tune beside interrupt=dummy (beeper_dummy.ini).
class Tunes {
public:
    Tunes() {
        assemble_tunes(dir, {std::begin(kTunes), std::end(kTunes)});
        for (const char* tune : kTunes) {
            const std::string name = tune;
            const std::string stack = name == "ending" ? "0x8120" : name == "stack_in_code" ? "0x8009" : "0xF000";
            support::write_file(dir / (name + ".ini"),
                                name == "dummy_init" ? description(name, name, stack, "dummy", "intaddr=0x8000\n")
                                                     : description(name, name, stack));
        }
        support::write_file(dir / "wrong_init.ini", description("wrong_init", "loop", "0xF000", "0x9000"));
        support::write_file(dir / "wrong_interrupt.ini",
                            description("wrong_interrupt", "loop", "0xF000", "0x8000", "intaddr=0x9000\n"));
        support::write_file(dir / "beeper_dummy.ini",
                            description("beeper_dummy", "beeper", "0xF000", "0x8000", "intaddr=dummy\n"));
    }
    support::Run run(const std::vector<std::string>& args) const { return support::run_vortil(dir.path(), args); }

    support::TempDir dir;
};

const char* const kLoopLine =
    "loop.ini: song 0 \"loop\": loops from frame 21 (0:00.42) every 40 frames (0:00.8); songlen=0:01.22\n";

// The descriptions' own warnings, as for a build.
const char* const kEndingStack =
    "ending.ini:2: warning: song 0: the stack (0x8120) grows down into block 1 (at 0x8000): the player's first push "
    "overwrites its bytes\n";
const char* const kWrongInit =
    "wrong_init.ini:7: warning: song 0: init (0x9000) lies where no block of the song loads: the player's call of "
    "init runs none of its code\n";

const char* const kWrongInterrupt =
    "wrong_interrupt.ini:2: warning: song 0: the interrupt routine (0x9000) lies where no block of the song loads: "
    "unless init puts code there, the player calls none of the song's code each frame\n";
const char* const kStackInCode =
    "stack_in_code.ini:2: warning: song 0: the stack (0x8009) grows down into block 1 (at 0x8000): the player's "
    "first push overwrites its bytes\n";

// text with its one %s replaced by what.
std::string msg_with(const std::string& text, const std::string& what) {
    std::string out = text;
    out.replace(out.find("%s"), 2, what);
    return out;
}

const char* warnings_of(const std::string& tune) {
    return tune == "ending"            ? kEndingStack
           : tune == "wrong_init"      ? kWrongInit
           : tune == "wrong_interrupt" ? kWrongInterrupt
           : tune == "stack_in_code"   ? kStackInCode
                                       : "";
}

TEST(MeasureProgram, EachSongsLoopOrEnd) {
    Tunes t;
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"loop", kLoopLine},
        // Ends: to the next whole second.
        {"ending", "ending.ini: song 0 \"ending\": ends at frame 31 (0:00.62); songlen=0:01\n"},
        {"beeper", "beeper.ini: song 0 \"beeper\": ends at frame 39 (0:00.78); songlen=0:01\n"},
        // Its one note sounds on for ever, a tone held: what the stray code
        // does at 0xC000 is not heard.
        {"far_call",
         "far_call.ini: song 0 \"far_call\": ends at frame 1 (0:00.02), a tone held unchanged from there on; "
         "songlen=0:01\n"},
        {"halt_di", "halt_di.ini: song 0 \"halt_di\": ends at frame 21 (0:00.42); songlen=0:01\n"},
        {"wrong_init", "wrong_init.ini: song 0 \"wrong_init\": no sound in its first 0:10; no length to suggest\n"},
    };
    std::string all;
    std::vector<std::string> args = {"/measure"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Run run = t.run({"/measure", c.name});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.line);
        EXPECT_EQ(run.err, warnings_of(c.name));
        all += c.line;
        args.push_back(c.name);
    }
    // All at once, on every core: the same lines in the order of the names.
    support::Run run = t.run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, all);
}

// With /json standard output is JSON only, one document a line in the
// order of the files, good and failed ones alike, whatever bytes their
// names hold; what a failed file has to say goes to standard error.
TEST(ListeningPrograms, JsonLineByLineWithFailures) {
    Tunes t;
    ASSERT_EQ(t.run({"loop"}).status, 0);
    support::write_file(t.dir / "m\xC3\xBAsica.ay", support::read_file(t.dir / "loop.ay"));
    support::write_file(t.dir / "bad.ay", "short");
    support::write_file(t.dir / "nocode.ini", description("nocode", "nocode"));
    struct File {
        std::string arg, label;
        bool fails;
    };
    std::vector<File> files = {
        {"loop", "loop.ini", false},           {"missing", "missing.ini", true},
        {"bad.ay", "bad.ay", true},            {"m\xC3\xBAsica.ay", "m\xC3\xBAsica.ay", false},
        {"nocode", "nocode.ini", true},        {"wrong_init", "wrong_init.ini", false},
    };
#ifndef _WIN32
    // Bytes that are no UTF-8, and controls, in a file name.
    support::write_file(t.dir / "b\xFF\x01\xC3.ay", support::read_file(t.dir / "loop.ay"));
    files.insert(files.begin() + 1, {"b\xFF\x01\xC3.ay", "b\xFF\x01\xC3.ay", false});
#endif
    for (const char* mode : {"/measure", "/check", "/info"}) {
        SCOPED_TRACE(mode);
        const bool info = std::string(mode) == "/info";
        std::vector<std::string> args{mode, "/json"};
        std::vector<File> named;
        for (const File& f : files) {
            if (info && f.arg.find(".ay") == std::string::npos) continue;  // /info reads AY files only
            args.push_back(f.arg);
            named.push_back(f);
        }
        const support::Run run = t.run(args);
        EXPECT_EQ(run.status, 2);
        size_t line_start = 0;
        for (const File& f : named) {
            SCOPED_TRACE(f.arg);
            const size_t end = run.out.find('\n', line_start);
            ASSERT_NE(end, std::string::npos) << run.out;
            const std::string line = run.out.substr(line_start, end - line_start);
            line_start = end + 1;
            EXPECT_TRUE(json_check::is_json(line)) << line;
            EXPECT_EQ(line.rfind("{\"format\":1,\"file\":", 0), 0u) << line;
            std::string name;
            EXPECT_TRUE(json_check::string_of(line, "file", name)) << line;
            EXPECT_EQ(name, f.label) << line;  // the bytes of the name, back from the JSON
            EXPECT_EQ(line.find("\"error\":") != std::string::npos, f.fails) << line;
            EXPECT_EQ(line.find("\"songs\":") != std::string::npos, !f.fails) << line;
            // /check's findings, each with its level and text.
            if (std::string(mode) == "/check" && f.arg == "wrong_init") {
                EXPECT_NE(line.find("\"errors\":2,\"warnings\":0,\"notes\":1,\"songs\":[{\"song\":0,\"name\":"
                                    "\"wrong_init\",\"sound\":false,\"first_sound_frame\":null,\"frames_run\":500,"
                                    "\"findings\":[{\"level\":\"error\",\"text\":\"init (0x9000) lies where no block loads"),
                          std::string::npos)
                    << line;
            }
        }
        EXPECT_EQ(line_start, run.out.size()) << run.out;  // nothing else on standard output
        for (const char* said : {"vortil: bad.ay: not an AY file: shorter than the 20-byte header\n"}) {
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        }
        if (!info) {
            for (const char* said : {"\nFile missing.ini not present\nINI file error.\n", "File nocode.bin not present\n",
                                     "Could not find one of the code files.\n"})
                EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        }
    }
}

// A folder given as a name is said to be one, in every mode that runs
// songs, not taken for a missing description.
TEST(MeasureProgram, AFolderIsSaidToBeOne) {
    Tunes t;
    std::filesystem::create_directory(t.dir / "tunes");
    const std::string said = "vortil: tunes: is a folder, not an AY file or a description\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"/measure", "tunes"}, ""},
        {{"/check", "tunes"}, ""},
        {{"/measure", "/json", "tunes"},
         "{\"format\":1,\"file\":\"tunes\",\"error\":\"is a folder, not an AY file or a description\"}\n"},
        {{"/report", "page.html", "tunes"}, "vortil: page.html: 1 file, 0 songs\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const support::Run run = t.run(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, c.out);
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("not present"), std::string::npos) << run.err;
    }
}

TEST(MeasureProgram, AnAyFileAsADescription) {
    Tunes t;
    ASSERT_EQ(t.run({"loop"}).status, 0);
    support::write_file(t.dir / "LOOP.AY", support::read_file(t.dir / "loop.ay"));
    support::Run run = t.run({"-MEASURE", "LOOP.AY"});  // an AY file by its extension, in any letter case
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kLoopLine).replace(0, 8, "LOOP.AY"));
}

TEST(MeasureProgram, Json) {
    Tunes t;
    support::Run run = t.run({"/measure", "/json", "loop", "wrong_init"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "{\"format\":1,\"file\":\"loop.ini\",\"songs\":[{\"song\":0,\"name\":\"loop\",\"heard\":\"loop\",\"loop_start\":21,"
              "\"loop_frames\":40,\"periods\":1,\"certain\":true,\"end_frame\":null,\"suggested_frames\":61,"
              "\"fade_frames\":500,\"frames_run\":62}]}\n"
              "{\"format\":1,\"file\":\"wrong_init.ini\",\"songs\":[{\"song\":0,\"name\":\"wrong_init\",\"heard\":\"silent\","
              "\"loop_start\":null,\"loop_frames\":null,\"periods\":null,\"certain\":null,\"end_frame\":null,"
              "\"suggested_frames\":null,\"fade_frames\":null,\"frames_run\":500}]}\n");
}

#ifndef _WIN32  // script(1) and a POSIX shell
// The progress line goes to standard error only when it is a terminal
// (the golden outputs above show none on a pipe); script(1) gives one.
TEST(MeasureProgram, ProgressOnATerminal) {
    Tunes t;
    const std::string command = support::vortil_binary() + " /measure loop ending >/dev/null";
    support::Run run = support::run_program(t.dir.path(), {"/usr/bin/script", "-qec", command, "/dev/null"});
    EXPECT_EQ(run.status, 0);
    // From the first moment, before any song has ended, to the last.
    EXPECT_NE(run.out.find("\rvortil: running songs: file 1 of 2, 0 songs done"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\rvortil: running songs: file 2 of 2, 2 songs done"), std::string::npos) << run.out;

    // What a file says as it is opened starts where the line was cleared,
    // never behind "... songs done".
    const std::string missing = support::vortil_binary() + " /measure loop missing.ay >/dev/null";
    run = support::run_program(t.dir.path(), {"/usr/bin/script", "-qec", missing, "/dev/null"});
    EXPECT_EQ(run.status, 2);
    const size_t said = run.out.find("vortil: missing.ay: ");
    ASSERT_NE(said, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(0, said).back(), '\r') << run.out;
}
#endif

#ifndef _WIN32
// Results come file by file as they are done, and a Ctrl-C on the terminal
// keeps what was printed: the run ends with the signal, the first file's
// line already shown while the tunes after it still run.
TEST(MeasureProgram, CtrlCKeepsWhatWasPrinted) {
    Tunes t;
    TerminalRun run(t.dir.path(), {"/measure", "/jobs=1", "loop", "endless", "endless", "endless", "endless", "endless",
                                   "endless", "endless", "endless"});
    ASSERT_TRUE(run.started());
    const std::string first = "loop.ini: song 0 \"loop\": loops from frame 21";
    run.read_until("songlen=");
    ASSERT_NE(run.seen().find(first), std::string::npos) << run.seen();
    EXPECT_EQ(run.seen().find("endless.ini: song 0"), std::string::npos) << "the endless tunes took no time";
    ASSERT_TRUE(run.type("\x03"));  // Ctrl-C, as the terminal sends it
    const int status = run.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_NE(run.seen().find(first), std::string::npos);
}
#endif

// /budget=S holds /measure and /unpack /measure to S CPU seconds a song;
// a song past it says so. songlen=auto has no budget unless one is given,
// so that a build gives the same bytes on every machine.
TEST(MeasureProgram, TheBudgetIsTheUsers) {
    Tunes t;
    support::Run run = t.run({"/measure", "/budget=1", "endless"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("endless.ini: song 0 \"endless\": neither loops nor ends within its budget of 1 s ("),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("no length to suggest\n"), std::string::npos) << run.out;
    support::write_file(t.dir / "auto.ini", description("auto", "endless", "0xF000", "0x8000", "songlen=auto\n"));
    run = t.run({"auto", "/budget=1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("songlen=auto: neither loops nor ends within its budget of 1 s"), std::string::npos)
        << run.err;
}

TEST(MeasureProgram, FilesItCannotReadAndNoName) {
    Tunes t;
    support::Run run = t.run({"/measure", "missing.ay", "loop"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, kLoopLine);  // the others are still run
    EXPECT_EQ(run.err, "vortil: missing.ay: cannot be read: No such file or directory\n");
    run = t.run({"/measure"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: /measure needs the name of an AY file or a description: vortil /measure NAME...\n");
}

// Errors where players fail on a song, a warning where they likely do not
// play it as meant; notes (what players ignore) only counted. The RET page
// players give below 0x0100 is a routine that returns at once, as dummy
// means: init or the interrupt routine there is no finding, and neither is
// init playing the tune beside it.
TEST(CheckProgram, FindingsAndExitStatus) {
    Tunes t;
    const struct {
        const char* name;
        int status;
        const char* out;
    } cases[] = {
        {"loop", 0, "loop.ini: 1 song run for 0:10 each: 0 errors, 0 warnings\n"},
        {"ending", 0, "ending.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 2 notes (/verbose shows them)\n"},
        {"beeper", 0, "beeper.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 1 notes (/verbose shows them)\n"},
        {"far_call", 0, "far_call.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 1 notes (/verbose shows them)\n"},
        {"halt_di", 0, "halt_di.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 1 notes (/verbose shows them)\n"},
        {"dummy_init", 0, "dummy_init.ini: 1 song run for 0:10 each: 0 errors, 0 warnings\n"},
        {"beeper_dummy", 0, "beeper_dummy.ini: 1 song run for 0:10 each: 0 errors, 0 warnings\n"},
        {"late", 1,
         "late.ini: song 0 \"late\": warning: no sound in its first 0:04: players play nothing before frame 200\n"
         "late.ini: 1 song run for 0:10 each: 0 errors, 1 warnings\n"},
        // A song that makes no sound shows its notes: they may tell why.
        {"wrong_init", 2,
         "wrong_init.ini: song 0 \"wrong_init\": error: init (0x9000) lies where no block loads (players give 0x00 "
         "there): the player's call of init runs none of the song's code\n"
         "wrong_init.ini: song 0 \"wrong_init\": note: init (0x9000) has not returned after 0:02: players call "
         "the interrupt routine (0x8003) only once it does\n"
         "wrong_init.ini: song 0 \"wrong_init\": error: no sound in its first 0:10 (no AY channel with volume and "
         "tone or noise, no beeper); init runs none of the song's code\n"
         "wrong_init.ini: 1 song run for 0:10 each: 2 errors, 0 warnings, 1 notes\n"},
        {"wrong_interrupt", 2,
         "wrong_interrupt.ini: song 0 \"wrong_interrupt\": error: the interrupt routine (0x9000) lies where no block "
         "loads (players give 0x00 there): the player calls it every frame\n"
         "wrong_interrupt.ini: 1 song run for 0:10 each: 1 errors, 0 warnings\n"},
        {"stack_in_code", 2,
         "stack_in_code.ini: song 0 \"stack_in_code\": error: the stack players give (0x8009) overwrites code the "
         "block at 0x8000 loads, and the song then runs it (0x8005, in the instruction at 0x8003)\n"
         "stack_in_code.ini: 1 song run for 0:10 each: 1 errors, 0 warnings, 2 notes (/verbose shows them)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Run run = t.run({"/check", c.name});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, warnings_of(c.name));
    }
}

#ifndef _WIN32
// File and song names with control bytes (C0, and C1 as single bytes
// and as UTF-8) reach a terminal escaped, in /measure's song lines and in
// /check's song and summary lines; through a pipe they are the bytes.
TEST(ListeningPrograms, HostileNamesOnATerminalAndThroughAPipe) {
    Tunes t;
    const std::string song = "s\x1B[1m\x9B\xC2\x9B\xC3\xBC";
    support::write_file(t.dir / "c\x1B[2J.ini", description(song, "ending", "0x8120"));
    const std::string escaped_label = "c\\x1B[2J.ini: song 0 \"s\\x1B[1m\\x9B\\xC2\\x9B\xC3\xBC\": ";
    const std::string raw_label = "c\x1B[2J.ini: song 0 \"" + song + "\": ";
    const struct {
        std::vector<std::string> args;
        // Parts of the lines that hold the names: as a terminal shows them, as a pipe carries them.
        std::vector<std::pair<std::string, std::string>> parts;
    } cases[] = {
        {{"/measure", "c\x1B[2J"}, {{escaped_label + "ends at frame", raw_label + "ends at frame"}}},
        {{"/check", "/verbose", "c\x1B[2J"},
         {{escaped_label + "note: the stack", raw_label + "note: the stack"},
          {"\nc\\x1B[2J.ini: 1 song run for 0:10 each", "\nc\x1B[2J.ini: 1 song run for 0:10 each"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const support::Run terminal = support::run_vortil_on_terminal(t.dir.path(), c.args);
        EXPECT_EQ(terminal.status, 0) << terminal.err;
        const support::Run piped = t.run(c.args);
        EXPECT_EQ(piped.status, 0) << piped.err;
        for (const auto& [shown, bytes] : c.parts) {
            EXPECT_NE(terminal.out.find(shown), std::string::npos) << terminal.out;
            EXPECT_NE(piped.out.find(bytes), std::string::npos) << piped.out;
        }
        for (const char* control : {"\x1B", "\x9B"}) {
            EXPECT_EQ(terminal.out.find(control), std::string::npos) << terminal.out;
            EXPECT_EQ(terminal.err.find(control), std::string::npos) << terminal.err;
            EXPECT_EQ(piped.err.find(control), std::string::npos) << piped.err;
        }
    }
}
#endif

// /verbose shows the notes, each with the fact it rests on; they change
// no exit status.
TEST(CheckProgram, VerboseShowsTheNotes) {
    Tunes t;
    support::Run run = t.run({"/check", "/verbose", "ending", "beeper", "far_call", "halt_di"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "ending.ini: song 0 \"ending\": note: the stack (0x8120) grows down into the bytes of the block at "
              "0x8000: its first push overwrites them\n"
              "ending.ini: song 0 \"ending\": note: writes 0x10 to port 0x7FFD, which no player decodes (first in "
              "frame 0); players ignore it\n"
              "ending.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 2 notes\n"
              "beeper.ini: song 0 \"beeper\": note: init (0x8000) has not returned after 0:02: players call the "
              "interrupt routine (0x8003) only once it does\n"
              "beeper.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 1 notes\n"
              "far_call.ini: song 0 \"far_call\": note: fetches code at 0xC000, which no block loads and the song "
              "does not write (players give 0x00 there); reached by CALL from 0x8016\n"
              "far_call.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 1 notes\n"
              "halt_di.ini: song 0 \"halt_di\": note: halts at 0x801C with interrupts off in frame 21 (0:00.42): "
              "players stay halted there, and the song stops\n"
              "halt_di.ini: 1 song run for 0:10 each: 0 errors, 0 warnings, 1 notes\n");
    EXPECT_EQ(run.err, kEndingStack);
}

// Songs whose interrupt address misses the player (0x8030 inside the
// looping tune, for 0x8003) hold one tone from their first frame: where
// every song of a file does so and nothing else is found, each gets a
// warning that names the address. A file with one song that plays, a
// tune that ends on a held tone and a song that plays from init stay
// quiet.
TEST(CheckProgram, EverySongOneHeldToneNamesTheInterruptAddress) {
    Tunes t;
    assemble_tunes(t.dir, {"held_tone"});
    const std::string head =
        "creator=Tests\nallcodename1=loop.bin\nallcodestartaddr1=0x8000\nallstack=0xF000\nalljpaddr=0x8000\n"
        "allintaddr=0x8030\n";
    support::write_file(t.dir / "held.ini", head + "newsong=1\nsongname=one\nnewsong=1\nsongname=two\n");
    support::write_file(t.dir / "alone.ini", head + "newsong=1\nsongname=one\n");
    support::write_file(t.dir / "mixed.ini", head + "newsong=1\nsongname=one\nnewsong=1\nintaddr=0x8003\n");
    support::write_file(t.dir / "from_init.ini", head + "newsong=1\nintaddr=dummy\n");
    support::write_file(t.dir / "held_tone.ini", description("held_tone", "held_tone"));
    const std::string warning =
        "warning: holds one tone, unchanged from frame 0 (0:00) to the end of the 0:10 run, %s: no music plays; the "
        "interrupt routine (0x8030) that players call every frame is likely not the song's player: is its address "
        "right?\n";
    const std::string every = msg_with(warning, "as every song of the file does");
    support::Run run = t.run({"/check", "held", "alone"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "held.ini: song 0 \"one\": " + every + "held.ini: song 1 \"two\": " + every +
                           "held.ini: 2 songs run for 0:10 each: 0 errors, 2 warnings\n"
                           "alone.ini: song 0 \"one\": " + msg_with(warning, "and it is the file's only song") +
                           "alone.ini: 1 song run for 0:10 each: 0 errors, 1 warnings\n");
    EXPECT_EQ(run.err, "");
    // The record carries it too.
    run = t.run({"/check", "/json", "held"});
    EXPECT_NE(run.out.find("{\"level\":\"warning\",\"text\":\"holds one tone, unchanged from frame 0"), std::string::npos)
        << run.out;
    for (const char* quiet : {"mixed", "from_init", "held_tone"}) {
        SCOPED_TRACE(quiet);
        run = t.run({"/check", quiet});
        EXPECT_EQ(run.out.find("holds one tone"), std::string::npos) << run.out;
    }
}

// An init where no block loads, from which the 0x00 players give run on
// into the song's code: the build and /check say the same, by one rule,
// and the build once, at the line that set the address, for every song
// that line gave it; what slides into the interrupt routine plays no song.
TEST(CheckProgram, InitThatSlidesIsOneRule) {
    Tunes t;
    support::write_file(t.dir / "slides.ini",
                        "creator=Tests\nallcodename1=loop.bin\nallcodestartaddr1=0x8000\nallstack=0xF000\n"
                        "alljpaddr=0x7000\nallintaddr=0x8003\nnewsong=1\nnewsong=1\nnewsong=1\n"
                        "newsong=1\nintaddr=0x8000\n");
    support::Run run = t.run({"slides"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "slides.ini:5: warning: songs 0 to 2: init (0x7000) lies where no block loads: the player's call runs "
              "on through the 0x00 (NOP) players give there into the song's code at 0x8000\n"
              "slides.ini:5: warning: song 3: init (0x7000) lies where no block of the song loads: the player's call "
              "of init runs none of its code\n");
    run = t.run({"/check", "/verbose", "slides.ay"});
    const std::string note =
        "note: init (0x7000) lies where no block loads: the player's call runs on through the 0x00 (NOP) players give "
        "there into the song's code at 0x8000\n";
    for (int song : {0, 1, 2})
        EXPECT_NE(run.out.find("slides.ay: song " + std::to_string(song) + " \"\": " + note), std::string::npos)
            << run.out;
    EXPECT_NE(run.out.find("slides.ay: song 3 \"\": error: init (0x7000) lies where no block loads (players give "
                           "0x00 there)"),
              std::string::npos)
        << run.out;
}

// songlen=auto: the build measures, the listing says so, and two builds
// give the same bytes.
TEST(AutoLength, MeasuredDeterministicAndListed) {
    Tunes t;
    support::write_file(t.dir / "album.ini",
                        "creator=Tests\nallcodename1=loop.bin\nallcodestartaddr1=0x8000\nallstack=0xF000\n"
                        "alljpaddr=0x8000\nallintaddr=0x8003\nallsonglen=auto\n"
                        "newsong=1\nsongname=Measured\n"
                        "newsong=2\nsongname=Given\nsonglen=0:05\n"
                        "newsong=3\nsongname=Lost\njpaddr=0x9000\n");
    support::Run first = t.run({"album", "/debug"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string bytes = support::read_file(t.dir / "album.ay");
    EXPECT_NE(first.out.find("A=000 : SP=61440 : INIT=32768 : INTER=32771 : LO=000 : LEN=00061 : FADE=00500\n"
                             "MEASURED: loops from frame 21 (0:00.42) every 40 frames (0:00.8)\n"),
              std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("LEN=00250 : FADE=00000\n000:"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("MEASURED: no sound in its first 0:10\n"), std::string::npos) << first.out;
    EXPECT_EQ(first.err,
              "album.ini:15: warning: song 2: init (0x9000) lies where no block of the song loads: the player's call "
              "of init runs none of its code\n"
              "album.ini:13: warning: song 2: songlen=auto: no sound in its first 0:10; the length stays 0, which "
              "leaves it to players\n");
    // The data records carry 61, 250 and 0 frames, and the loop a fade of 500.
    support::Run again = t.run({"album"});
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(support::read_file(t.dir / "album.ay"), bytes);
    support::Run measured = t.run({"/measure", "album.ay"});
    EXPECT_NE(measured.out.find("song 0 \"Measured\": loops from frame 21"), std::string::npos) << measured.out;
    // Measuring the written file finds what the build wrote.
    support::write_file(t.dir / "plain.ini",
                        "creator=Tests\nallcodename1=loop.bin\nallcodestartaddr1=0x8000\nallstack=0xF000\n"
                        "alljpaddr=0x8000\nallintaddr=0x8003\nallsonglen=61\n"
                        "newsong=1\nsongname=Measured\nfadelen=500\n"
                        "newsong=2\nsongname=Given\nsonglen=0:05\n"
                        "newsong=3\nsongname=Lost\njpaddr=0x9000\nsonglen=0\n");
    ASSERT_EQ(t.run({"plain"}).status, 0);
    EXPECT_EQ(support::read_file(t.dir / "plain.ay"), bytes);
}

}  // namespace

namespace {

// Asked to (/unpack /measure), unpack remarks what running a song without
// a length found; a song with a length gets no remark, and the description
// builds the same bytes. A plain unpack runs no song.
TEST(UnpackMeasure, RemarksTheMeasuredLengthOfSongsWithout) {
    Tunes t;
    support::write_file(t.dir / "pair.ini",
                        "creator=Tests\nallcodename1=loop.bin\nallcodestartaddr1=0x8000\nallstack=0xF000\n"
                        "alljpaddr=0x8000\nallintaddr=0x8003\n"
                        "newsong=1\nsongname=Open\n"
                        "newsong=2\nsongname=Timed\nsonglen=100\n");
    ASSERT_EQ(t.run({"pair"}).status, 0);
    const std::string bytes = support::read_file(t.dir / "pair.ay");
    support::write_file(t.dir / "plain.ay", bytes);
    ASSERT_EQ(t.run({"/unpack", "plain"}).status, 0);
    EXPECT_EQ(support::read_file(t.dir / "plain.ini").find("Measured"), std::string::npos);
    support::write_file(t.dir / "out.ay", bytes);
    support::Run run = t.run({"/unpack", "/measure", "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = support::read_file(t.dir / "out.ini");
    EXPECT_NE(text.find("newsong=0\nsongname=Open\nareg=0\n; Measured by running it: loops from frame 21 (0:00.42) "
                        "every 40 frames (0:00.8); songlen=0:01.22 would give that length.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("newsong=1\nsongname=Timed\nareg=0\nsonglen=0:02\n"), std::string::npos) << text;
    ASSERT_EQ(t.run({"out"}).status, 0);
    EXPECT_EQ(support::read_file(t.dir / "out.ay"), bytes);
#ifndef _WIN32
    // On a terminal the songs it runs show /measure's progress line.
    support::write_file(t.dir / "shown.ay", bytes);
    const std::string command = support::vortil_binary() + " /unpack /measure shown >/dev/null";
    const support::Run shown = support::run_program(t.dir.path(), {"/usr/bin/script", "-qec", command, "/dev/null"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("\rvortil: running songs: file 1 of 1, 1 song done"), std::string::npos) << shown.out;
#endif
}

}  // namespace

#include <memory>

#include "build.h"

namespace {

// The AY file assembled in memory, which songs are run on, is the file the
// writer writes: for the demo, and for songlen=auto once measured.
TEST(AyImage, IsTheFileTheWriterWrites) {
    for (const std::string lengths : {"", "allsonglen=auto\n"}) {
        SCOPED_TRACE(lengths);
        support::TempDir dir;
        support::write_demo(dir.path(), lengths);
        support::InDir in(dir.path());
        vortil::BuildSettings settings;
        settings.the_ini_path = "GAME1.ini";
        settings.the_ay_path = "GAME1.ay";
        std::string image;
        vortil::BuildStages stages;
        stages.write = false;
        stages.image = &image;
        auto model = std::make_unique<vortil::Model>();
        ASSERT_EQ(vortil::build_ay(*model, settings, support::console(), vortil::system_io(), stages), vortil::BuildResult::kDone);
        EXPECT_FALSE(support::exists(dir / "GAME1.ay"));
        model = std::make_unique<vortil::Model>();
        ASSERT_EQ(vortil::build_ay(*model, settings, support::console()), vortil::BuildResult::kDone);
        EXPECT_EQ(image, support::read_file(dir / "GAME1.ay"));
        // Given, or measured: every 120 frames from the first, which is as
        // silent as the 121st (only a silent channel's tone differs).
        EXPECT_EQ(model->SONG[0].songlen, 120);
    }
}

}  // namespace
