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
    ParseResult r = parse_params(settings, static_cast<int>(argv.size()), argv.data());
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
    const auto run = ParseResult::kRun, usage = ParseResult::kShowUsage,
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
        {{"/tmp/GAME1"}, run, "", 0},              // a leading "/" always makes an option
        {{std::string(5000, 'x') + ".ini"}, run, std::string(5000, 'x') + ".ini", 0},
        {{"/" + std::string(5000, 'd')}, run, "", 0},
        {{"-h"}, usage, "", 0},
        {{"--help", "GAME1"}, usage, "", 0},
        {{"GAME1", "/h"}, usage, "", 0},
        {{"GAME1", "/HELP"}, usage, "", 0},
        {{"-help"}, usage, "", 0},
        {{"--version", "/?"}, version, "", 0},
        {{"GAME1", "/version"}, version, "", 0},
        {{"-Version"}, version, "", 0},
        {{"GAME1", "--h"}, run, "GAME1.ini", 0},
        {{"GAME1", "/v"}, run, "GAME1.ini", 0},
        {{"GAME1", "---version"}, run, "GAME1.ini", 0},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.args);
        std::string name = c.args.empty() ? "(none)" : c.args[0].substr(0, 20);
        EXPECT_EQ(p.result, c.result) << name;
        if (c.result == run) {
            EXPECT_EQ(p.ini, c.ini) << name;
            EXPECT_EQ(p.debug, c.debug) << name;
        }
    }
}

TEST(CommandLine, UsageTextByteForByte) {
    EXPECT_EQ(support::stdout_of(show_help),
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

}  // namespace
