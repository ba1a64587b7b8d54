// SPDX-License-Identifier: GPL-3.0-or-later
// The option rows: the help they make, and what they say of each other.
#include "options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "test_support.h"

using namespace vortil;

namespace {

// Uses getline, so text ending in a newline gives no empty last line, and a last line without a
// newline still counts.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// rfind with position 0 can only match at the start, so this is a prefix test; an empty start
// matches any line.
bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// Stream extraction splits on any run of whitespace, so a list made only of spaces gives no words.
std::vector<std::string> words_of(const char* list) {
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

// The help is made from the rows: every byte stays as it was written by hand.
TEST(Options, HelpTextByteForByte) {
    // The help is caught from standard output through the console, so the text is compared with
    // its final newline included.
    EXPECT_EQ(support::stdout_of([] { show_full_help(support::console()); }),
              "VORTIL V0.0 By Tarrowby\n"
              "\n"
              "Usage:\n"
              "  vortil NAME [/debug]             build NAME.ay from the description NAME.ini\n"
              "  vortil /unpack NAME [/measure]   turn NAME.ay into NAME.ini and code files\n"
              "  vortil /measure [/json] NAME...  run the songs: where each loops or ends\n"
              "  vortil /check NAME...            run the songs: what players cannot follow\n"
              "  vortil /info NAME...             tell what each AY file holds\n"
              "  vortil /fill [/all] NAME.ay...   write measured lengths into AY files\n"
              "  vortil /report OUT.html NAME...  one web page: lengths, findings, pictures\n"
              "\n"
              "The two modes:\n"
              "  Build: NAME.ini is read and NAME.ay written; NAME's extension is dropped\n"
              "  (GAME1, GAME1.INI and GAME1.txt all mean GAME1.ini). Code file names in\n"
              "  the description are relative to the working directory.\n"
              "  Unpack: NAME.ay is read and NAME.ini, NAME-1.bin, NAME-2.bin, ... are\n"
              "  written, so that \"vortil NAME\" builds it again; nothing is overwritten.\n"
              "/measure and /check take AY files (NAME.ay) and descriptions (other NAMEs).\n"
              "\n"
              "Options (\"/\" or \"-\" and a name in any letter case, anywhere on the line):\n"
              "  /debug      print what was read: each song's blocks, registers, code files\n"
              "  /unpack     unpack NAME.ay instead of building\n"
              "  /measure    run each song on an emulated Z80 and suggest its songlen\n"
              "  /json       with /measure, /check or /info: one JSON document per file\n"
              "  /check      run each song for 10 seconds: what players cannot follow\n"
              "  /verbose    with /check: also the notes (what players ignore)\n"
              "  /jobs=N     run songs on N threads (default: one per core)\n"
              "  /budget=S   measure each song for at most S seconds of CPU time\n"
              "  /svg=DIR    with /measure: a picture of each song, DIR/NAME-SONG.svg\n"
              "  /report     write the page OUT.html about the files after it\n"
              "  /from=FILE  with /report: the results of earlier /measure /json and\n"
              "              /check /json runs in FILE (- : standard input); no song runs\n"
              "  /info       tell what each AY file holds\n"
              "  /fill       run each song of length 0 and write the length /measure\n"
              "              suggests into the AY file, in place\n"
              "  /all        with /fill: every song, also those with a length\n"
              "  /strict     with a build: exit status 1 when it warned (for Makefiles)\n"
              "  --          the end of the options: every argument after it is a file\n"
              "  -h, --help  this help (exit status 0)\n"
              "  /?          the short usage text (exit status 1)\n"
              "  --version   the title line\n"
              "\n"
              "Exit status: 0 done; 1 the usage text, or /check (or /strict) found\n"
              "warnings; 2 failed.\n"
              "Warnings and notes go to standard error, with the description's line.\n"
              "The manual: man vortil; the whole language and its common mistakes in\n"
              "README.md of the source tree.\n");
}

// A row without its help line would be an option no user learns of: each
// named row has a line of the option list that begins with its name, and
// each mode a usage line that begins with its name (the build's: NAME).
TEST(Options, EveryRowHasAHelpLine) {
    const std::vector<std::string> lines = lines_of(help_text());
    for (const Option& option : option_rows()) {
        // names[0] is the row's first name; a row with none gets no option-list check, and if it
        // is a mode its usage line is looked for as "  vortil NAME " below.
        const char* name = option.names[0];
        if (name != nullptr) {
            SCOPED_TRACE(name);
            bool found = false;
            // The prefix and ending pairs cover lines such as "  /debug ", "  -h, --help" and "
            // /jobs=N"; requiring a space, comma or "=" after the name stops it from matching a
            // longer name that begins with the same letters.
            for (const char* prefix : {"  /", "  -", "  --"})
                for (const char* after : {" ", ",", "="})
                    found = found || has_line_starting(lines, prefix + std::string(name) + after);
            EXPECT_TRUE(found);
        }
        if (option.is(Does::kMode)) {
            // mode_name labels the failure, since a mode row may have no name to show.
            EXPECT_TRUE(has_line_starting(lines, name != nullptr ? "  vortil /" + std::string(name) + " " : "  vortil NAME "))
                << mode_name(option);
        }
    }
}

// What a mode's row says of the other rows names rows of the right kind:
// a misspelt option in `takes` would be warned about as unused.
TEST(Options, ModeRowsNameOptionRows) {
    // set::insert reports in .second whether the value was new, which is how ranks, usage places
    // and warned values are each checked for duplicates.
    std::set<std::string> options, modes;
    std::set<int> ranks, places, warned;
    size_t valued_or_flags = 0;
    for (const Option& option : option_rows()) {
        if (option.is(Does::kMode)) {
            if (option.names[0] != nullptr) modes.insert(option.names[0]);
            // Each mode needs its own rank and its own usage_place, and a run function.
            EXPECT_TRUE(ranks.insert(option.mode.rank).second) << mode_name(option);
            EXPECT_TRUE(places.insert(option.mode.usage_place).second) << mode_name(option);
            EXPECT_NE(option.mode.run, nullptr) << mode_name(option);
        } else if (option.is(Does::kFlag) || option.valued()) {
            options.insert(option.names[0]);
            ++valued_or_flags;
            EXPECT_TRUE(warned.insert(option.warned).second) << option.names[0];
        }
    }
    // The set drops duplicates, so equal sizes mean no two flag or valued rows share a first name.
    EXPECT_EQ(options.size(), valued_or_flags);
    for (const Option& option : option_rows()) {
        // goes_with must name a mode that has a name; count on a set is only ever 0 or 1.
        if (option.goes_with != nullptr) {
            EXPECT_EQ(modes.count(option.goes_with), 1u) << option.names[0];
        }
        if (!option.is(Does::kMode)) continue;
        SCOPED_TRACE(mode_name(option));
        // Both lists are whitespace-separated names, and each word must be the first name of a
        // flag or valued option.
        for (const char* list : {option.mode.takes, option.mode.beside_takes})
            for (const std::string& word : words_of(list)) EXPECT_EQ(options.count(word), 1u) << word;
        if (option.mode.beside != nullptr) {
            EXPECT_EQ(modes.count(option.mode.beside), 1u);
        }
    }
    // With the places distinct, a smallest of 0 and a largest of size - 1 leave no gap: for three
    // modes the places must be exactly 0, 1 and 2.
    EXPECT_EQ(*places.begin(), 0);
    EXPECT_EQ(*places.rbegin(), static_cast<int>(places.size()) - 1);
}

// Of two names as near to a typo, the one offered first wins; the names of
// help, usage and version come first: "/verbon" is two edits from both
// /version and /verbose.
TEST(Options, NearestNameTies) {
    const struct {
        const char* arg;
        std::string err;
    } cases[] = {
        {"/verbon", "vortil: warning: unknown option /verbon; did you mean /version?\n"},
        {"/verbos", "vortil: warning: unknown option /verbos; did you mean /verbose?\n"},
        {"/ill", "vortil: unknown option /ill; did you mean /fill? Nothing was done\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        // A file name follows the typo so that the option is the only problem on the line; the
        // count 3 passed below matches this array.
        const char* argv[] = {"vortil", c.arg, "x.ay"};
        // A fresh RunSettings in each case keeps one parse from changing the next.
        RunSettings settings;
        const support::Printed printed =
            support::printed_by([&] { (void)parse_params(settings, 3, argv, support::console()); });
        EXPECT_EQ(printed.err, c.err);
    }
}
