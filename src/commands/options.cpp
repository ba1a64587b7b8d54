// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "batch.h"
#include "build_command.h"
#include "fill.h"
#include "listening.h"
#include "messages.h"
#include "model.h"
#include "report.h"

namespace vortil {

namespace {

// Gives the /fill row a ModeRun to point at; it passes the settings and the console to run_fill
// unchanged.
int run_fill_files(const RunSettings& settings, Console& console) { return run_fill(settings, console); }

// The makers of rows, one a kind of option. `warned` orders the warnings
// about options the mode that runs has no use for.
constexpr Option shows(Does does, const char* help, const char* name, const char* alias = nullptr,
                       const char* other_alias = nullptr) {
    // Names left out stay nullptr: find_option skips them, and messages show names[0] alone.
    Option option;
    option.names[0] = name;
    option.names[1] = alias;
    option.names[2] = other_alias;
    option.does = does;
    option.help = help;
    return option;
}
constexpr Option flag(const char* name, uint8_t RunSettings::*setting, int warned, const char* help) {
    Option option = shows(Does::kFlag, help, name);
    // Option::given counts a flag as given when the setting it points at is nonzero.
    option.flag = setting;
    option.warned = warned;
    return option;
}
constexpr Option number(const char* name, unsigned RunSettings::*setting, unsigned least, unsigned most, int warned,
                        const char* help) {
    Option option = shows(Does::kNumber, help, name);
    // given() counts a number as given only when its setting is nonzero; least and most bound N,
    // as 1 to 256 for /jobs or 1 to 86400 seconds for /budget.
    option.number = setting;
    option.least = least;
    option.most = most;
    option.warned = warned;
    return option;
}
constexpr Option text(const char* name, std::string RunSettings::*setting, const char* what, const char* shape,
                      int warned, const char* help) {
    Option option = shows(Does::kText, help, name);
    option.text = setting;
    option.what = what;
    option.shape = shape;
    option.warned = warned;
    return option;
}
constexpr Option texts(const char* name, std::vector<std::string> RunSettings::*setting, const char* what,
                       const char* shape, int warned, const char* help) {
    // Built through text with no string member, then turned into kTexts, so only the vector member
    // is set and given() looks at that vector.
    Option option = text(name, nullptr, what, shape, warned, help);
    option.does = Does::kTexts;
    option.texts = setting;
    return option;
}
// A typo of a mode would run another mode than the one meant (a build that
// replaces the AY file an unpack came from, say): it stops the run.
constexpr Option mode(const char* name, const char* help, Mode mode) {
    Option option = shows(Does::kMode, help, name);
    // Set on every mode's row, whatever its name.
    option.typo_stops = true;
    option.mode = mode;
    return option;
}
// What the warning about an unused option says instead of msg::kOptionUnused.
constexpr Option goes_with(const char* mode, Option option) {
    // Holds only a mode's first name: warn_unused_options puts "/" before it and checks it with
    // mode_given.
    option.goes_with = mode;
    return option;
}
constexpr Option warns(const char* message, Option option) {
    // This message replaces msg::kOptionUnused, but the goes_with warning still comes first when
    // it applies.
    option.unused = message;
    return option;
}
// A typo of an option that changes what a mode prints (JSON or text) stops
// the run as a mode's does.
constexpr Option typo_stops(Option option) {
    option.typo_stops = true;
    return option;
}

// Every option, in the order the help lists them. A mode's row: what runs
// it, its usage line, where that line stands, its rank (of two modes given,
// the one of least rank runs, or is named first when they cannot run
// together), the options it takes, the mode that may run beside it and the
// options that mode brings.
// clang-format off
constexpr Option kOptions[] = {
    mode(nullptr, "", {run_build,
        "  vortil NAME [/debug]             build NAME.ay from the description NAME.ini\n", 0, 7,
        "debug budget jobs strict"}),
    flag("debug", &RunSettings::show_debug, 5,
        "  /debug      print what was read: each song's blocks, registers, code files\n"),
    mode("unpack", "  /unpack     unpack NAME.ay instead of building\n", {run_unpack_files,
        "  vortil /unpack NAME [/measure]   turn NAME.ay into NAME.ini and code files\n", 1, 1,
        "debug", "measure", "budget jobs"}),
    mode("measure", "  /measure    run each song on an emulated Z80 and suggest its songlen\n", {run_measure,
        "  vortil /measure [/json] NAME...  run the songs: where each loops or ends\n", 2, 3,
        "debug json svg budget jobs"}),
    typo_stops(warns(msg::kNoForm, flag("json", &RunSettings::json, 3,
        "  /json       with /measure, /check or /info: one JSON document per file\n"))),
    mode("check", "  /check      run each song for 10 seconds: what players cannot follow\n", {run_check,
        "  vortil /check NAME...            run the songs: what players cannot follow\n", 3, 4,
        "debug json verbose jobs"}),
    flag("verbose", &RunSettings::verbose, 7,
        "  /verbose    with /check: also the notes (what players ignore)\n"),
    number("jobs", &RunSettings::jobs, 1, 256, 8,
        "  /jobs=N     run songs on N threads (default: one per core)\n"),
    number("budget", &RunSettings::budget_seconds, 1, 24 * 60 * 60, 9,
        "  /budget=S   measure each song for at most S seconds of CPU time\n"),
    goes_with("measure", text("svg", &RunSettings::svg_dir, "folder", "DIR", 1,
        "  /svg=DIR    with /measure: a picture of each song, DIR/NAME-SONG.svg\n")),
    mode("report", "  /report     write the page OUT.html about the files after it\n", {run_report,
        "  vortil /report OUT.html NAME...  one web page: lengths, findings, pictures\n", 6, 6,
        "budget jobs from"}),
    texts("from", &RunSettings::from, "file", "FILE", 2,
        "  /from=FILE  with /report: the results of earlier /measure /json and\n"
        "              /check /json runs in FILE (- : standard input); no song runs\n"),
    mode("info", "  /info       tell what each AY file holds\n", {run_info,
        "  vortil /info NAME...             tell what each AY file holds\n", 4, 2,
        "json"}),
    mode("fill",
        "  /fill       run each song of length 0 and write the length /measure\n"
        "              suggests into the AY file, in place\n", {run_fill_files,
        "  vortil /fill [/all] NAME.ay...   write measured lengths into AY files\n", 5, 5,
        "all budget jobs"}),
    goes_with("fill", flag("all", &RunSettings::all, 4,
        "  /all        with /fill: every song, also those with a length\n")),
    flag("strict", &RunSettings::strict, 6,
        "  /strict     with a build: exit status 1 when it warned (for Makefiles)\n"),
    shows(Does::kEndOptions,
        "  --          the end of the options: every argument after it is a file\n", "-"),
    shows(Does::kShowHelp,
        "  -h, --help  this help (exit status 0)\n", "h", "help", "-help"),
    shows(Does::kShowUsage,
        "  /?          the short usage text (exit status 1)\n", "?"),
    shows(Does::kShowVersion,
        "  --version   the title line\n", "version", "-version"),
};
// clang-format on

// Whether the words of list (split at spaces) hold name.
bool listed(const char* list, const char* name) {
    // A word matches only whole: the length check keeps "js" from matching "json". Example:
    // listed("debug json svg", "json") passes "debug" (5 letters, not 4), then finds "json" before
    // the next space and returns true. An empty list holds no word and gives false.
    const size_t size = std::strlen(name);
    for (const char* word = list; *word != '\0';) {
        const char* end = std::strchr(word, ' ');
        // The last word has no space after it, so it runs to the end of the string.
        const size_t length = end != nullptr ? static_cast<size_t>(end - word) : std::strlen(word);
        if (length == size && std::strncmp(word, name, size) == 0) return true;
        // No space after the word means it was the last, so the search ends there.
        if (end == nullptr) break;
        word = end + 1;
    }
    return false;
}

// A null name is never given: the build's row has no name, and every mode but /unpack has no
// beside.
bool mode_given(const RunSettings& settings, const char* name) { return name != nullptr && settings.given(name); }

}  // namespace

std::string Option::shown() const {
    std::string text = std::string("/") + names[0];
    // A valued option shows what its value looks like: /budget=N, or /from=FILE from the row's
    // shape.
    if (does == Does::kNumber) text += "=N";
    if (does == Does::kText || does == Does::kTexts) text += std::string("=") + shape;
    return text;
}

bool Option::given(const RunSettings& settings) const {
    switch (does) {
        // Each kind is given when its setting differs from its default: a nonzero flag or number,
        // a non-empty text or list.
        case Does::kFlag: return settings.*flag != 0;
        case Does::kNumber: return settings.*number != 0;
        case Does::kText: return !(settings.*text).empty();
        case Does::kTexts: return !(settings.*texts).empty();
        // The build's null name means it is never given here; chosen_mode falls back to it
        // instead.
        case Does::kMode: return mode_given(settings, names[0]);
        // Help, usage, version and "--" rows are never given, so they never draw an unused-option
        // warning.
        default: return false;
    }
}

// Spans the whole table, in table order; the first row is the build.
OptionRows option_rows() { return {std::begin(kOptions), std::end(kOptions)}; }

const Option* find_option(const std::string& name) {
    for (const Option& option : kOptions) {
        // Skipping the "--" row means the name "-" finds nothing.
        if (option.is(Does::kEndOptions)) continue;
        for (const char* alias : option.names)
            if (alias != nullptr && name == alias) return &option;
    }
    return nullptr;
}

std::string mode_name(const Option& mode) {
    return mode.names[0] != nullptr ? std::string("/") + mode.names[0] : std::string("a build");
}

const Option& chosen_mode(const RunSettings& settings, const Option*& other) {
    std::vector<const Option*> given;
    for (const Option& option : kOptions)
        if (option.is(Does::kMode) && option.given(settings)) given.push_back(&option);
    // The build's row is never among these, as its given() is false; the ranks in the table all
    // differ, so the sorted order does not depend on the sort.
    std::sort(given.begin(), given.end(), [](const Option* a, const Option* b) { return a->mode.rank < b->mode.rank; });
    other = nullptr;
    // No mode given: the first row, the build, runs.
    if (given.empty()) return kOptions[0];
    const Option& chosen = *given[0];
    // Only the chosen mode's beside is let through; the first other mode that is not it becomes
    // other and ends the loop. Example: /unpack (rank 1) with /measure (rank 3) leaves other
    // nullptr, as unpack's beside is "measure"; /info (rank 2) with /measure makes other /measure,
    // as /info has no beside.
    for (size_t i = 1; i < given.size() && other == nullptr; ++i) {
        const char* beside = chosen.mode.beside;
        if (beside == nullptr || std::strcmp(beside, given[i]->names[0]) != 0) other = given[i];
    }
    return chosen;
}

bool takes_option(const RunSettings& settings, const Option& mode, const Option& option) {
    if (listed(mode.mode.takes, option.names[0])) return true;
    // Example: with /unpack /measure /budget=S, /unpack takes only debug, but /measure is given
    // and brings "budget jobs", so /budget is taken; without /measure it is warned about.
    return mode_given(settings, mode.mode.beside) && listed(mode.mode.beside_takes, option.names[0]);
}

void warn_unused_options(const RunSettings& settings, const Option& mode, Console& console) {
    std::vector<const Option*> unused;
    // Modes are skipped here: chosen_mode reports a second mode through other.
    for (const Option& option : kOptions)
        if (!option.is(Does::kMode) && option.given(settings) && !takes_option(settings, mode, option))
            unused.push_back(&option);
    // The warned values in the table all differ, so the warnings come in a fixed order, however
    // the table's rows are arranged.
    std::sort(unused.begin(), unused.end(), [](const Option* a, const Option* b) { return a->warned < b->warned; });
    for (const Option* option : unused) {
        const std::string shown = option->shown();
        // Example: /svg=DIR without /measure gets msg::kGoesWith naming /measure; /unpack /measure
        // /svg=DIR gets the usual warning naming /unpack, since /measure was given but brings only
        // budget and jobs.
        if (option->goes_with != nullptr && !mode_given(settings, option->goes_with))
            console.err(format(msg::kGoesWith, shown.c_str(), ("/" + std::string(option->goes_with)).c_str()));
        else
            console.err(format(option->unused != nullptr ? option->unused : msg::kOptionUnused, shown.c_str(),
                               mode_name(mode).c_str()));
    }
}

std::string help_text() {
    std::vector<const Mode*> modes;
    for (const Option& option : kOptions)
        if (option.is(Does::kMode)) modes.push_back(&option.mode);
    // Usage lines follow usage_place, not table order, so a row can move in the option list
    // without moving its usage line.
    std::sort(modes.begin(), modes.end(), [](const Mode* a, const Mode* b) { return a->usage_place < b->usage_place; });
    std::string help = msg::kHelpUsage;
    for (const Mode* mode : modes) help += mode->usage;
    for (const char* line : msg::kHelpModes) help += line;
    // Each row's help is added as written, its own newlines included; the build's empty help adds
    // nothing.
    for (const Option& option : kOptions) help += option.help;
    for (const char* line : msg::kHelpEnd) help += line;
    return help;
}

}  // namespace vortil
