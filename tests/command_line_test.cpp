// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_support.h"

using namespace vortil;

namespace {

struct Parsed {
    ParseResult result;
    std::string ini, ay;
    int debug;
};

Parsed parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"vortil"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    RunSettings settings;
    ParseResult r = parse_params(settings, static_cast<int>(argv.size()), argv.data(), support::console());
    return {r, settings.the_ini_path, settings.the_ay_path, settings.show_debug};
}

TEST(CommandLine, PathsFromTheFileArgument) {
    const struct {
        std::string arg, ini, ay;
    } cases[] = {
        {"GAME1", "GAME1.ini", "GAME1.ay"},
        {"GAME1.INI", "GAME1.ini", "GAME1.ay"},
        {"GAME1.TXT", "GAME1.ini", "GAME1.ay"},
        {"GAME1.TAR.GZ", "GAME1.TAR.ini", "GAME1.TAR.ay"},
        {"GAME1.", "GAME1.ini", "GAME1.ay"},
        {"MUSIC.V2\\GAME1", "MUSIC.V2\\GAME1.ini", "MUSIC.V2\\GAME1.ay"},
        {"MUSIC.V2/GAME1", "MUSIC.V2/GAME1.ini", "MUSIC.V2/GAME1.ay"},
        {".INI", ".ini", ".ay"},
        {"Game1", "Game1.ini", "Game1.ay"},
        {"", ".ini", ".ay"},
        {"a.b/c.d\\e", "a.b/c.d\\e.ini", "a.b/c.d\\e.ay"},
    };
    for (const auto& c : cases) {
        Parsed p = parse({c.arg});
        EXPECT_EQ(p.result, ParseResult::kRun) << c.arg;
        EXPECT_EQ(p.ini, c.ini) << c.arg;
        EXPECT_EQ(p.ay, c.ay) << c.arg;
    }
}

TEST(CommandLine, ArgumentLists) {
    const auto run = ParseResult::kRun, usage = ParseResult::kShowUsage, help = ParseResult::kShowHelp,
               version = ParseResult::kShowVersion;
    const struct {
        std::vector<std::string> args;
        ParseResult result;
        std::string ini;  // checked when the run goes on
        int debug;
    } cases[] = {
        {{}, usage, "", 0},
        {{"GAME1", "/debug"}, run, "GAME1.ini", 1},
        {{"/debug", "GAME1"}, run, "GAME1.ini", 1},
        {{"GAME1", "GAME2"}, run, "GAME2.ini", 0},
        {{"GAME1", "/?"}, usage, "", 0},
        {{"/?", "GAME1"}, usage, "", 0},
        {{"/debug", "/?"}, usage, "", 0},
        {{"GAME1", "-?"}, usage, "", 0},
        {{"GAME1", "/DEBUG"}, run, "GAME1.ini", 1},
        {{"GAME1", "-Debug"}, run, "GAME1.ini", 1},
        {{"GAME1", "-debug"}, run, "GAME1.ini", 1},
        {{"GAME1", "/debugx"}, run, "GAME1.ini", 0},
        {{"GAME1", "--debug"}, run, "GAME1.ini", 0},
        {{"GAME1", "/deb"}, run, "GAME1.ini", 0},
        {{"GAME1", "/"}, run, "GAME1.ini", 0},
        {{"GAME1", "-"}, run, "GAME1.ini", 0},
        {{"/debug"}, run, "", 1},                  // options only: paths stay empty
        {{"/tmp/GAME1"}, run, "", 0},              // a leading "/" that names no file makes an option
        {{std::string(5000, 'x') + ".ini"}, run, std::string(5000, 'x') + ".ini", 0},
        {{"/" + std::string(5000, 'd')}, run, "", 0},
        {{"-h"}, help, "", 0},
        {{"--help", "GAME1"}, help, "", 0},
        {{"GAME1", "/h"}, help, "", 0},
        {{"GAME1", "/HELP"}, help, "", 0},
        {{"-help"}, help, "", 0},
        {{"--help", "/?"}, help, "", 0},
        {{"/?", "--help"}, usage, "", 0},
        {{"--version", "/?"}, version, "", 0},
        {{"GAME1", "/version"}, version, "", 0},
        {{"-Version"}, version, "", 0},
        {{"GAME1", "--h"}, run, "GAME1.ini", 0},
        {{"GAME1", "/v"}, run, "GAME1.ini", 0},
        {{"GAME1", "---version"}, run, "GAME1.ini", 0},
    };
    for (const auto& c : cases) {
        Parsed p;
        support::printed_by([&] { p = parse(c.args); });  // unknown options warn: their own test
        std::string name = c.args.empty() ? "(none)" : c.args[0].substr(0, 20);
        EXPECT_EQ(p.result, c.result) << name;
        if (c.result == run) {
            EXPECT_EQ(p.ini, c.ini) << name;
            EXPECT_EQ(p.debug, c.debug) << name;
        }
    }
}

TEST(CommandLine, UsageTextByteForByte) {
    EXPECT_EQ(support::stdout_of([] { show_help(support::console()); }),
              "VORTIL V0.0 By Tarrowby\n"
              "\n"
              "Usage:\n"
              "VORTIL GAME1\n"
              "Would read in GAME1.INI and make GAME1.AY\n"
              "\n"
              "Options:\n"
              "/?     - This help.\n"
              "/debug - Debug Output to stdout.\n");
}

// A typo of a mode option would run another mode than the one meant (a
// build that replaces the AY file an unpack came from): it stops the run,
// and so does a number option out of its range. Nothing after it is read.
TEST(CommandLine, MistypedModesAndBadNumbersRefuse) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"/unpak", "GAME1"}, "vortil: unknown option /unpak; did you mean /unpack? Nothing was done\n"},
        {{"GAME1", "-MESURE"}, "vortil: unknown option -MESURE; did you mean -measure? Nothing was done\n"},
        {{"/mesure", "1999.ay", "/zzz"}, "vortil: unknown option /mesure; did you mean /measure? Nothing was done\n"},
        {{"GAME1", "/chek"}, "vortil: unknown option /chek; did you mean /check? Nothing was done\n"},
        {{"GAME1", "/jsn"}, "vortil: unknown option /jsn; did you mean /json? Nothing was done\n"},
        {{"GAME1", "-infp"}, "vortil: unknown option -infp; did you mean -info? Nothing was done\n"},
        {{"GAME1", "/jobs=0"}, "vortil: /jobs=0: the value must be a whole number from 1 to 256; nothing was done\n"},
        {{"GAME1", "/budget=x"}, "vortil: /budget=x: the value must be a whole number from 1 to 86400; nothing was done\n"},
        {{"GAME1", "/jobs="}, "vortil: /jobs=: the value must be a whole number from 1 to 256; nothing was done\n"},
        {{"/measure", "/svg", "x.ay"}, "vortil: /svg names no folder: write /svg=DIR; nothing was done\n"},
        {{"/measure", "-SVG=", "x.ay"}, "vortil: -SVG= names no folder: write -svg=DIR; nothing was done\n"},
        {{"/report", "/from", "p.html"}, "vortil: /from names no file: write /from=FILE; nothing was done\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Parsed p;
        support::Printed printed = support::printed_by([&] { p = parse(c.args); });
        EXPECT_EQ(p.result, ParseResult::kRefused);
        EXPECT_EQ(printed.err, c.err);
        EXPECT_EQ(printed.out, "");
    }
    // Numbers in range are taken; a typo of a number option only warns.
    std::vector<const char*> argv{"vortil", "/measure", "-JOBS=3", "/budget=20", "/jbos=2", "x.ay"};
    RunSettings settings;
    support::Printed printed = support::printed_by([&] {
        EXPECT_EQ(parse_params(settings, static_cast<int>(argv.size()), argv.data(), support::console()), ParseResult::kRun);
    });
    EXPECT_EQ(settings.jobs, 3u);
    EXPECT_EQ(settings.budget_seconds, 20u);
    EXPECT_EQ(printed.err, "vortil: warning: unknown option /jbos=2; did you mean /jobs=N?\n");
}

// Two modes that cannot run together stop the run naming both, rather
// than one of them being left out without a word; /unpack /measure unpacks
// with the measured lengths.
TEST(CommandLine, ConflictingModesRefuse) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
        std::string err;
    } cases[] = {
        {{"/unpack", "/info", "x.ay"}, ParseResult::kRefused,
         "vortil: /unpack and /info cannot run together; nothing was done\n"},
        {{"/check", "x.ay", "/measure"}, ParseResult::kRefused,
         "vortil: /measure and /check cannot run together; nothing was done\n"},
        {{"/info", "/check", "x.ay"}, ParseResult::kRefused,
         "vortil: /info and /check cannot run together; nothing was done\n"},
        {{"/unpack", "/measure", "x.ay"}, ParseResult::kRun, ""},
        {{"/measure", "/json", "x.ay"}, ParseResult::kRun, ""},
        {{"/info", "/json", "x.ay"}, ParseResult::kRun, ""},
        {{"/check", "/json", "x.ay"}, ParseResult::kRun, ""},
        {{"/unpack", "/json", "x.ay"}, ParseResult::kRun, "vortil: warning: /json has no form for /unpack; it is ignored\n"},
        {{"x", "/json"}, ParseResult::kRun, "vortil: warning: /json has no form for a build; it is ignored\n"},
        {{"/fill", "/json", "x.ay"}, ParseResult::kRun, "vortil: warning: /json has no form for /fill; it is ignored\n"},
        {{"/report", "/json", "p.html"}, ParseResult::kRun,
         "vortil: warning: /json has no form for /report; it is ignored\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Parsed p;
        support::Printed printed = support::printed_by([&] { p = parse(c.args); });
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(printed.err, c.err);
        EXPECT_EQ(printed.out, "");
    }
}

// "/svg=DIR" keeps its text as written; it goes with /measure only.
// /report is a mode; its page, a path from the root that does not exist
// yet, is a file argument when it ends in .html.
TEST(CommandLine, PicturesAndReport) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
        std::string svg, err;
    } cases[] = {
        {{"/measure", "/SVG=Pics/Out", "x.ay"}, ParseResult::kRun, "Pics/Out", ""},
        {{"x", "/svg=pics"}, ParseResult::kRun, "pics", "vortil: warning: /svg=DIR goes with /measure; it is ignored\n"},
        {{"/report", "/measure", "x.ay"}, ParseResult::kRefused, "",
         "vortil: /measure and /report cannot run together; nothing was done\n"},
#ifndef _WIN32
        {{"/report", "/no/such/folder/page.HTML", "x.ay"}, ParseResult::kRun, "", ""},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<const char*> argv{"vortil"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        RunSettings settings;
        support::Printed printed = support::printed_by([&] {
            EXPECT_EQ(parse_params(settings, static_cast<int>(argv.size()), argv.data(), support::console()), c.result);
        });
        EXPECT_EQ(settings.svg_dir, c.svg);
        EXPECT_EQ(printed.err, c.err);
        if (c.args[1] == "/no/such/folder/page.HTML") {
            EXPECT_EQ(settings.names, (std::vector<std::string>{"/no/such/folder/page.HTML", "x.ay"}));
        }
    }
}

// "/from=FILE" is taken each time it is given, in order, its text as
// written ("-": standard input); it goes with /report only.
TEST(CommandLine, FromGoesWithReport) {
    std::vector<const char*> argv{"vortil", "/report", "/from=Runs/M.json", "p.html", "-FROM=-", "x.ay"};
    RunSettings settings;
    support::Printed printed = support::printed_by([&] {
        EXPECT_EQ(parse_params(settings, static_cast<int>(argv.size()), argv.data(), support::console()), ParseResult::kRun);
    });
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(settings.from, (std::vector<std::string>{"Runs/M.json", "-"}));
    EXPECT_EQ(settings.names, (std::vector<std::string>{"p.html", "x.ay"}));
    argv = {"vortil", "/measure", "/from=m.json", "x.ay"};
    printed = support::printed_by([&] {
        RunSettings measure;
        EXPECT_EQ(parse_params(measure, static_cast<int>(argv.size()), argv.data(), support::console()), ParseResult::kRun);
    });
    EXPECT_EQ(printed.err, "vortil: warning: /from=FILE has no use in /measure; it is ignored\n");
}

// "--" ends the options: every argument after it is a file, even one that
// begins with "-" or "/".
TEST(CommandLine, DoubleDashEndsTheOptions) {
    std::vector<const char*> argv{"vortil", "/info", "--", "-weird.ay", "/debug"};
    RunSettings settings;
    support::Printed printed = support::printed_by([&] {
        EXPECT_EQ(parse_params(settings, static_cast<int>(argv.size()), argv.data(), support::console()), ParseResult::kRun);
    });
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(settings.names, (std::vector<std::string>{"-weird.ay", "/debug"}));
    EXPECT_EQ(settings.show_debug, 0);
    EXPECT_EQ(settings.the_ini_path, "/debug.ini");
    // A second "--" after the first is a file too.
    Parsed p = parse({"--", "--"});
    EXPECT_EQ(p.ini, "--.ini");
}

// Unknown options are still ignored, each with a warning on standard
// error; the option it is near, with the argument's own first character.
TEST(CommandLine, UnknownOptionsWarn) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"GAME1", "--debug"}, "vortil: warning: unknown option --debug; did you mean -debug?\n"},
        {{"GAME1", "--hlep"}, "vortil: warning: unknown option --hlep; did you mean --help?\n"},
        {{"GAME1", "/x", "-", "/"},
         "vortil: warning: unknown option /x; it is ignored\n"
         "vortil: warning: unknown option -; it is ignored\n"
         "vortil: warning: unknown option /; it is ignored\n"},
        {{"GAME1", "/\x01\xE9"}, "vortil: warning: unknown option /\\x01\\xE9; it is ignored\n"},
        // Read left to right: an option after the usage is not read.
        {{"/dbug", "/?", "/zzz"}, "vortil: warning: unknown option /dbug; did you mean /debug?\n"},
        {{"GAME1", "/debug", "-Unpack", "--version"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Parsed p;
        support::Printed printed = support::printed_by([&] { p = parse(c.args); });
        EXPECT_EQ(printed.err, c.err);
        EXPECT_EQ(printed.out, "");
        if (p.result == ParseResult::kRun) {
            EXPECT_EQ(p.ini, "GAME1.ini");
        }
    }
#ifndef _WIN32
    // A path from the root that names no file: what was looked for.
    Parsed p;
    support::Printed printed = support::printed_by([&] { p = parse({"/no/such/dir/GAME1.v2"}); });
    EXPECT_EQ(printed.err,
              "vortil: warning: /no/such/dir/GAME1.v2 is no option, and there is no description "
              "/no/such/dir/GAME1.ini; it is ignored\n");
    EXPECT_EQ(p.ini, "");
#endif
}

#ifndef _WIN32
// On POSIX hosts a path from the root is the file argument when it names a
// file: the description or AY file it means, or itself.
TEST(CommandLine, PathsFromTheRoot) {
    support::TempDir dir;
    std::filesystem::create_directory(dir / "tunes.v2");
    support::write_file(dir / "tunes.v2/GAME1.ini", "");
    support::write_file(dir / "tunes.v2/GAME2.ay", "");
    support::write_file(dir / "tunes.v2/GAME3.txt", "");
    const std::string d = dir / "tunes.v2/";
    const struct {
        std::vector<std::string> args;
        std::string ini;  // "" : no file argument
        int debug;
    } cases[] = {
        {{d + "GAME1"}, d + "GAME1.ini", 0},
        {{d + "GAME1.INI", "/debug"}, d + "GAME1.ini", 1},
        {{"/unpack", d + "GAME2"}, d + "GAME2.ini", 0},
        {{d + "GAME3.txt"}, d + "GAME3.ini", 0},   // the file as given
        {{d + "GAME4"}, "", 0},                      // nothing there: an option
        {{dir / "tunes.v2"}, "", 0},                 // a directory is no file
        {{d + "GAME1", d + "GAME2.ay"}, d + "GAME2.ini", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Parsed p;
        support::Printed printed = support::printed_by([&] { p = parse(c.args); });
        EXPECT_EQ(p.result, ParseResult::kRun);
        EXPECT_EQ(p.ini, c.ini);
        EXPECT_EQ(p.debug, c.debug);
        EXPECT_EQ(printed.err.empty(), !c.ini.empty()) << printed.err;
    }
}
#endif

// -h and --help print every option, the two modes and where the manual is,
// and end with status 0; /? keeps the usage text and status 1.
TEST(CommandLine, HelpAndUsage) {
    const std::string help = support::stdout_of([] { show_full_help(support::console()); });
    EXPECT_EQ(help.rfind("VORTIL V0.0 By Tarrowby\n\nUsage:\n", 0), 0u) << help;
    for (const char* part : {"vortil NAME [/debug]", "vortil /unpack NAME", "vortil /measure [/json] NAME...",
                             "vortil /check NAME...", "vortil /info NAME...", "Build:", "Unpack:", "  /debug ",
                             "  /unpack ", "  /measure ", "  /json ", "  /check ", "  /info ", "  -h, --help ",
                             "  /? ", "  --version ", "man vortil", "README.md"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);

    const struct {
        std::vector<const char*> args;
        int status;
        std::string out;
    } runs[] = {
        {{"vortil", "-h"}, kExitOk, help},
        {{"vortil", "GAME1", "--HELP"}, kExitOk, help},
        {{"vortil", "/help", "/?"}, kExitOk, help},
        {{"vortil", "-?"}, kExitUsage, support::stdout_of([] { show_help(support::console()); })},
        {{"vortil"}, kExitUsage, support::stdout_of([] { show_help(support::console()); })},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.args.back());
        int status = -1;
        EXPECT_EQ(support::stdout_of([&] { status = run(static_cast<int>(r.args.size()), r.args.data()); }), r.out);
        EXPECT_EQ(status, r.status);
    }
}

// The command unpack's remark gives builds exactly the file unpacked: the
// name strip_extension leaves is the base, and the shell reads the word
// back as it was.
TEST(CommandLine, RebuildCommand) {
    const struct {
        std::string base, command;
    } cases[] = {
        {"GAME1", "vortil GAME1"},
        {"OUT/GAME1", "vortil OUT/GAME1"},
        {"music.v2/GAME1", "vortil music.v2/GAME1"},
        {"my.song", "vortil my.song.ini"},
        {"x.", "vortil x..ini"},
        {"", "vortil .ini"},
        {"-GAME1", "vortil ./-GAME1"},
#ifdef _WIN32
        {"my song", "vortil \"my song\""},
        {"sub\\my.song", "vortil sub\\my.song.ini"},
#else
        {"/home/me/GAME1", "vortil /home/me/GAME1.ini"},
        {"my song.v2", "vortil 'my song.v2.ini'"},
        {"it's", "vortil 'it'\\''s'"},
        {"sub\\GAME1", "vortil 'sub\\GAME1'"},
        {"$HOME;rm", "vortil '$HOME;rm'"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(rebuild_command(c.base), c.command);
    }
}

}  // namespace

// An option the mode that runs does not use is said to be ignored, once;
// /unpack uses /budget=N only while it measures.
TEST(CommandLine, OptionsTheModeDoesNotUse) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"/fill", "/debug", "x.ay", "/debug"}, "vortil: warning: /debug has no use in /fill; it is ignored\n"},
        {{"/unpack", "/measure", "/svg=pics", "x.ay"},
         "vortil: warning: /svg=DIR has no use in /unpack; it is ignored\n"},
        {{"/unpack", "/budget=3", "x.ay"}, "vortil: warning: /budget=N has no use in /unpack; it is ignored\n"},
        {{"/unpack", "/measure", "/budget=3", "/jobs=2", "x.ay"}, ""},
        {{"/unpack", "/jobs=2", "x.ay"}, "vortil: warning: /jobs=N has no use in /unpack; it is ignored\n"},
        {{"/check", "/budget=5", "/jobs=2", "x.ay"}, "vortil: warning: /budget=N has no use in /check; it is ignored\n"},
        {{"/measure", "/verbose", "x.ay"}, "vortil: warning: /verbose has no use in /measure; it is ignored\n"},
        {{"/info", "/jobs=2", "/json", "x.ay"}, "vortil: warning: /jobs=N has no use in /info; it is ignored\n"},
        {{"x", "/verbose", "/budget=2"}, "vortil: warning: /verbose has no use in a build; it is ignored\n"},
        {{"/check", "/verbose", "/debug", "x"}, ""},
        {{"/measure", "/strict", "x"}, "vortil: warning: /strict has no use in /measure; it is ignored\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Parsed p;
        support::Printed printed = support::printed_by([&] { p = parse(c.args); });
        EXPECT_EQ(p.result, ParseResult::kRun);
        EXPECT_EQ(printed.err, c.err);
    }
}

// A name that ends in .ay or .ini is a file whatever it begins with; where
// a mode reads files, so is a path from the root that names nothing: it
// gets its error later, in its place, instead of being dropped.
TEST(CommandLine, InputsAreNeverDropped) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> names;
        std::string err;
    } cases[] = {
        {{"/info", "-dash.ay", "/x"}, {"-dash.ay"}, "vortil: warning: unknown option /x; it is ignored\n"},
        {{"-weird.INI"}, {"-weird.INI"}, ""},
#ifndef _WIN32
        {{"/info", "/json", "/no/such/a.ay", "/no/such/b"}, {"/no/such/a.ay", "/no/such/b"}, ""},
        {{"/measure", "/no/such/tune"}, {"/no/such/tune"}, ""},
        {{"/no/such/GAME2.ini"}, {"/no/such/GAME2.ini"}, ""},
        {{"/no/such/GAME2"}, {}, "vortil: warning: /no/such/GAME2 is no option, and there is no description "
                                 "/no/such/GAME2.ini; it is ignored\n"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<const char*> argv{"vortil"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        RunSettings settings;
        support::Printed printed = support::printed_by([&] {
            EXPECT_EQ(parse_params(settings, static_cast<int>(argv.size()), argv.data(), support::console()), ParseResult::kRun);
        });
        EXPECT_EQ(settings.names, c.names);
        EXPECT_EQ(printed.err, c.err);
    }
}
