// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's table: one row an option, in the order the help lists
// them. A row makes the option's reading and its help line(s); a mode's row
// also makes its usage line and its dispatch. A new option is a row; a new
// mode is a row and the function it runs.
#ifndef VORTIL_OPTIONS_H
#define VORTIL_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "run_settings.h"

namespace vortil {

enum class Does {
    kShowUsage,    // these three end the reading: run() shows what they ask for
    kShowHelp,
    kShowVersion,
    kEndOptions,   // "--": every argument after it is a file
    kFlag,         // turns a setting on
    kNumber,       // "/NAME=N", N within a range
    kText,         // "/NAME=TEXT", the last one given
    kTexts,        // "/NAME=TEXT", every one given, in order
    kMode,         // chooses what the run does
};

using ModeRun = int (*)(const RunSettings&, Console&);

// What the run does. Modes are ordered twice besides the table: by their
// usage lines, and by rank when two are given (the first runs and is named
// first; a second runs within it only when it is the first's `beside`).
struct Mode {
    ModeRun run = nullptr;
    const char* usage = "";         // its line under "Usage:"
    int usage_place = 0;            // where that line stands among the modes' (0: first)
    int rank = 0;
    const char* takes = "";         // the other options it uses, by name: "debug jobs"
    const char* beside = nullptr;   // a mode that may come with it and runs within it
    const char* beside_takes = "";  // the options that mode brings along
};

struct Option {
    const char* names[3] = {};  // after "-" or "/", in any letter case; messages show the first (none: the build)
    Does does = Does::kFlag;
    const char* help = "";      // its line(s) in the help's option list, exactly
    bool typo_stops = false;    // a typo of it stops the run: it would change what the run does
    uint8_t RunSettings::*flag = nullptr;
    unsigned RunSettings::*number = nullptr;
    unsigned least = 0, most = 0;
    std::string RunSettings::*text = nullptr;
    std::vector<std::string> RunSettings::*texts = nullptr;
    const char* what = "";   // what a text names and its shape, for the message when it is missing
    const char* shape = "";
    // Given to a mode that has no use for it: its warning (the option as
    // shown, the mode), or, when the one mode it goes with was not given,
    // msg::kGoesWith. The warnings come in the order of `warned`.
    const char* unused = nullptr;
    const char* goes_with = nullptr;
    int warned = 0;
    Mode mode;  // kMode

    bool is(Does kind) const { return does == kind; }
    bool takes_text() const { return does == Does::kText || does == Does::kTexts; }
    bool valued() const { return does == Does::kNumber || takes_text(); }  // written "/NAME=VALUE"
    // As messages show it: "/debug", "/jobs=N", "/svg=DIR".
    std::string shown() const;
    // Whether the settings hold it (an option a mode may use or not).
    bool given(const RunSettings& settings) const;
};

// The rows, in the order the help lists them; the first is the build, the
// mode no option names.
struct OptionRows {
    const Option* first;
    const Option* last;
    const Option* begin() const { return first; }
    const Option* end() const { return last; }
};
OptionRows option_rows();

// The row with this name (in lower case, after its "-" or "/"), or nullptr.
// "--" is no row's name: the reading takes it before it looks for one.
const Option* find_option(const std::string& name);
// A mode as messages name it: "/info", "a build".
std::string mode_name(const Option& mode);

// The mode that runs: the given mode of least rank, or the build. other: a
// second mode given that cannot run with it, or nullptr.
const Option& chosen_mode(const RunSettings& settings, const Option*& other);
// Whether the mode that runs (with the mode beside it) uses the option.
bool takes_option(const RunSettings& settings, const Option& mode, const Option& option);
// A warning for each option given that the mode that runs has no use for.
void warn_unused_options(const RunSettings& settings, const Option& mode, Console& console);

// The help's lines after its title: usage lines, the modes, the options,
// the exit status.
std::string help_text();

}  // namespace vortil

#endif
