// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>

#include "batch.h"
#include "build.h"
#include "fill.h"
#include "line_syntax.h"
#include "listening.h"
#include "system_failure.h"
#include "messages.h"
#include "escaping.h"
#include "nearest.h"
#include "std_console.h"
#include "terminal.h"
#include "report.h"
#include "unpack.h"
#include "warnings.h"

namespace vortil {

namespace {

// Options: "-" or "/" and a name, in any letter case. A new option is a row
// here; a name no row has is ignored, with a warning.
struct Option {
    const char* name;
    ParseResult result;                  // kRun: the reading goes on
    uint8_t RunSettings::*flag = nullptr;  // the setting the option turns on
    bool mode = false;                     // it chooses what the run does: a typo of it stops the run
};

// Options that take a number: "/NAME=N", N from least to most.
struct NumberOption {
    const char* name;
    unsigned RunSettings::*value;
    unsigned least, most;
};

// clang-format off
constexpr Option kOptions[] = {
    {"?",        ParseResult::kShowUsage},
    {"h",        ParseResult::kShowHelp},
    {"help",     ParseResult::kShowHelp},
    {"-help",    ParseResult::kShowHelp},
    {"version",  ParseResult::kShowVersion},
    {"-version", ParseResult::kShowVersion},
    {"debug",    ParseResult::kRun, &RunSettings::show_debug},
    {"unpack",   ParseResult::kRun, &RunSettings::unpack,  true},
    {"measure",  ParseResult::kRun, &RunSettings::measure, true},
    {"check",    ParseResult::kRun, &RunSettings::check,   true},
    {"verbose",  ParseResult::kRun, &RunSettings::verbose},
    {"json",     ParseResult::kRun, &RunSettings::json,    true},
    {"info",     ParseResult::kRun, &RunSettings::info,    true},
    {"fill",     ParseResult::kRun, &RunSettings::fill,    true},
    {"all",      ParseResult::kRun, &RunSettings::all},
    {"report",   ParseResult::kRun, &RunSettings::report,  true},
    {"strict",   ParseResult::kRun, &RunSettings::strict},
};
constexpr NumberOption kNumberOptions[] = {
    {"jobs",   &RunSettings::jobs,           1, 256},
    {"budget", &RunSettings::budget_seconds, 1, 24 * 60 * 60},
};
// Options that take a text: "/NAME=TEXT", TEXT not empty; take() keeps
// it (as given, its letter case kept).
struct TextOption {
    const char* name;
    const char* names;  // what the text names, and its shape, for the message when it is missing
    const char* shape;
    void (*take)(RunSettings& settings, const char* text);
};
void take_svg(RunSettings& settings, const char* text) { settings.svg_dir = text; }
void take_from(RunSettings& settings, const char* text) { settings.from.push_back(text); }  // each, in order
constexpr TextOption kTextOptions[] = {
    {"svg",  "folder", "DIR",  take_svg},
    {"from", "file",   "FILE", take_from},
};
// clang-format on

const Option* find_option(const std::string& name) {
    for (const Option& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

const NumberOption* find_number_option(const std::string& name) {
    for (const NumberOption& option : kNumberOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// The option an unknown one is a typo of, with the argument's own first
// character ("" when none is near), and whether it is a mode. Names of one
// character ("?", "h") are near too much to be offered.
struct Nearest {
    std::string option;
    bool mode = false;
};
Nearest nearest_option(const char* argument, const std::string& name) {
    size_t best = kFar;
    Nearest nearest;
    for (const Option& option : kOptions) {
        if (std::strlen(option.name) < 2) continue;
        const size_t distance = edit_distance(name, option.name);
        if (near_enough(distance, option.name) && distance < best) {
            best = distance;
            nearest = {argument[0] + std::string(option.name), option.mode};
        }
    }
    const std::string before_value = name.substr(0, name.find('='));
    for (const NumberOption& option : kNumberOptions) {
        const size_t distance = edit_distance(before_value, option.name);
        if (near_enough(distance, option.name) && distance < best) {
            best = distance;
            nearest = {argument[0] + std::string(option.name) + "=N", false};
        }
    }
    return nearest;
}

// "/NAME=N": the number, when it is a decimal within the option's range.
bool number_value(const NumberOption& option, const std::string& text, unsigned& value) {
    if (text.empty() || text.size() > 9) return false;
    unsigned long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (number < option.least || number > option.most) return false;
    value = static_cast<unsigned>(number);
    return true;
}

// A text option without its text ("/svg", "/svg="): it names nothing to
// write into or read, so nothing runs. nullptr when it is no such option.
const TextOption* text_missing(const std::string& lowered) {
    const std::string name = lowered.substr(0, lowered.find('='));
    if (name.size() + 1 < lowered.size()) return nullptr;
    for (const TextOption& option : kTextOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// "/NAME=TEXT": true when the argument is one; the text as given (its
// letter case kept).
bool text_option(const char* argument, const std::string& lowered, size_t equals, RunSettings& settings) {
    if (equals == std::string::npos || equals + 1 >= lowered.size()) return false;
    for (const TextOption& option : kTextOptions) {
        if (lowered.compare(0, equals, option.name) != 0 || std::strlen(option.name) != equals) continue;
        option.take(settings, argument + 1 + equals + 1);
        return true;
    }
    return false;
}

#ifdef _WIN32
bool names_a_file(const std::string&) { return false; }  // "/" begins no path here
#else
// Whether something other than a directory is at path, opened as given.
bool file_at(const std::string& path) {
    const PathKind kind = path_kind(path);
    return kind != PathKind::kNothing && kind != PathKind::kDirectory;
}

// On POSIX hosts a path from the root begins with "/" as options do: an
// argument that is no option and names a file there is the file argument:
// the description or the AY file a build means (whose "\\" separates
// directories), or the file as given (as /info, /unpack, /measure and
// /check open it). A page /report is to write need not exist yet: a path
// from the root that ends in .html or .htm names one.
bool names_a_file(const std::string& argument) {
    if (is_page_name(argument) && argument.find('/', 1) != std::string::npos) return true;
    std::string base = argument;
    strip_extension(base);
    for (const std::string& path : {base + ".ini", base + ".ay", argument})
        if (file_at(path) || file_at(native_path(path))) return true;
    return false;
}
#endif

// An argument after its "/" that holds another: a path from the root on
// POSIX hosts ("/" begins no path on Windows).
bool from_the_root(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return false;
#else
    return name.find('/') != std::string::npos;
#endif
}

// An unknown option: a warning, and the run goes on; but a typo of a mode
// would run another mode than the one meant (a build that replaces the AY
// file an unpack came from, say): that stops the run. True when it stops.
bool unknown_option(const char* argument, const std::string& name, Console& console) {
    const std::string text = shown(argument);
#ifndef _WIN32
    // A path from the root that names nothing: say where it looked.
    if (argument[0] == '/' && from_the_root(name)) {
        std::string base = argument;
        strip_extension(base);
        console.err(format(msg::kNoSuchPath, text.c_str(), shown(base + ".ini").c_str()));
        return false;
    }
#endif
    const Nearest nearest = nearest_option(argument, name);
    if (nearest.option.empty())
        console.err(format(msg::kUnknownOption, text.c_str()));
    else if (nearest.mode)
        console.err(format(msg::kMistypedMode, text.c_str(), shown(nearest.option).c_str()));
    else
        console.err(format(msg::kUnknownOptionNear, text.c_str(), shown(nearest.option).c_str()));
    return nearest.mode;
}

// The build, and the closing message its ending asks for.
int build(const RunSettings& settings, Console& console) {
    if (settings.names.empty()) {
        console.err(msg::kBuildNoName);
        return kExitFailed;
    }
    auto model = std::make_unique<Model>();
    BuildStages stages;
    int warned = 0;
    stages.warned = &warned;
    const BuildResult result = build_ay(*model, settings, console, system_io(), stages);
    if (result == BuildResult::kDone && warned > 0 && settings.strict) {
        console.err(format(msg::kStrictWarnings, controls_escaped(settings.the_ay_path).c_str(), warned));
        return kExitFindings;
    }
    if (result == BuildResult::kDone) return kExitOk;
    // A lost listing: run() names standard output.
    if (const char* closing = closing_message(result)) console.out(closing);
    return kExitFailed;
}

// The options besides the modes that a mode may use.
enum Takes : unsigned {
    kTakesDebug = 1u << 0,
    kTakesJson = 1u << 1,
    kTakesSvg = 1u << 2,
    kTakesBudget = 1u << 3,
    kTakesJobs = 1u << 4,
    kTakesVerbose = 1u << 5,
    kTakesAll = 1u << 6,
    kTakesStrict = 1u << 7,
    kTakesFrom = 1u << 8,
};

// What the run does: one row a mode. The first row whose option was given
// runs; two given together cannot run, but a row's `beside` mode runs
// within it (/unpack /measure measures while it unpacks). An option the
// mode that runs does not take is warned about and ignored.
struct Mode {
    const char* name;            // as messages name it
    uint8_t RunSettings::*flag;  // nullptr: the build, when no mode was given
    int (*run)(const RunSettings&, Console&);
    unsigned takes;
    uint8_t RunSettings::*beside = nullptr;
    unsigned beside_takes = 0;  // what the mode beside it brings
};

int run_fill_files(const RunSettings& settings, Console& console) { return run_fill(settings, console); }

// clang-format off
constexpr Mode kModes[] = {
    {"/unpack",  &RunSettings::unpack,  run_unpack_files, kTakesDebug, &RunSettings::measure, kTakesBudget | kTakesJobs},
    {"/info",    &RunSettings::info,    run_info,         kTakesJson},
    {"/measure", &RunSettings::measure, run_measure,      kTakesDebug | kTakesJson | kTakesSvg | kTakesBudget | kTakesJobs},
    {"/check",   &RunSettings::check,   run_check,        kTakesDebug | kTakesJson | kTakesVerbose | kTakesJobs},
    {"/fill",    &RunSettings::fill,    run_fill_files,   kTakesAll | kTakesBudget | kTakesJobs},
    {"/report",  &RunSettings::report,  run_report,       kTakesBudget | kTakesJobs | kTakesFrom},
    {"a build",  nullptr,               build,            kTakesDebug | kTakesBudget | kTakesJobs | kTakesStrict},
};
// clang-format on

// The mode that runs: the first given, or the build. other: a second mode
// given that cannot run with it, or nullptr.
const Mode& chosen_mode(const RunSettings& settings, const Mode*& other) {
    const Mode* chosen = nullptr;
    other = nullptr;
    for (const Mode& mode : kModes) {
        if (mode.flag == nullptr || !(settings.*mode.flag)) continue;
        if (chosen == nullptr) {
            chosen = &mode;
        } else if (chosen->beside != mode.flag) {
            other = &mode;
            break;
        }
    }
    return chosen != nullptr ? *chosen : kModes[std::size(kModes) - 1];
}

// The options the mode uses, with those of a mode given beside it.
unsigned options_taken(const RunSettings& settings, const Mode& mode) {
    return mode.takes | (mode.beside != nullptr && settings.*mode.beside ? mode.beside_takes : 0u);
}

// Each option given that the mode does not take: a warning, once.
void warn_unused_options(const RunSettings& settings, const Mode& mode, Console& console) {
    const unsigned takes = options_taken(settings, mode);
    auto unused = [&](bool given, Takes option) { return given && (takes & option) == 0; };
    if (unused(!settings.svg_dir.empty(), kTakesSvg)) {
        if (settings.measure)
            console.err(format(msg::kOptionUnused, "/svg=DIR", mode.name));
        else
            console.err(msg::kSvgIgnored);
    }
    if (unused(!settings.from.empty(), kTakesFrom)) console.err(format(msg::kOptionUnused, "/from=FILE", mode.name));
    if (unused(settings.json != 0, kTakesJson)) console.err(format(msg::kJsonIgnored, mode.name));
    if (unused(settings.all != 0, kTakesAll)) console.err(msg::kAllIgnored);
    if (unused(settings.show_debug != 0, kTakesDebug)) console.err(format(msg::kOptionUnused, "/debug", mode.name));
    if (unused(settings.strict != 0, kTakesStrict)) console.err(format(msg::kOptionUnused, "/strict", mode.name));
    if (unused(settings.verbose != 0, kTakesVerbose)) console.err(format(msg::kOptionUnused, "/verbose", mode.name));
    if (unused(settings.jobs != 0, kTakesJobs)) console.err(format(msg::kOptionUnused, "/jobs=N", mode.name));
    if (unused(settings.budget_seconds != 0, kTakesBudget))
        console.err(format(msg::kOptionUnused, "/budget=N", mode.name));
}

// Whether a mode that reads the files it is given (every mode but the
// build) is among the options before any "--".
bool reads_inputs(int argc, const char* const* param) {
    for (int arg_num = 1; arg_num < argc; ++arg_num) {
        const char* argument = param[arg_num];
        if (std::strcmp(argument, "--") == 0) break;
        if (argument[0] != '-' && argument[0] != '/') continue;
        std::string name = argument + 1;
        lower_it(name);
        const Option* option = find_option(name);
        if (option != nullptr && option->mode && option->flag != &RunSettings::json) return true;
    }
    return false;
}

}  // namespace

ParseResult parse_params(RunSettings& settings, int argc, const char* const* param, Console& console) {
    if (argc <= 1) return ParseResult::kShowUsage;
    // A name that ends in .ay or .ini is a file, whatever it begins with (a
    // glob's "-dash.ay"); where a mode reads the files it is given, so is a
    // path from the root that is no option, found or not: it is read, or
    // said to be missing, never dropped.
    const bool inputs = reads_inputs(argc, param);
    bool options_end = false;  // after "--" every argument is a file
    for (int arg_num = 1; arg_num < argc; ++arg_num) {
        const char* argument = param[arg_num];
        if (!options_end && std::strcmp(argument, "--") == 0) {
            options_end = true;
            continue;
        }
        if (!options_end && (argument[0] == '-' || argument[0] == '/')) {
            std::string temp_str = argument + 1;
            lower_it(temp_str);
            if (const Option* option = find_option(temp_str)) {
                // Help, usage and version end the reading: nothing after them is read.
                if (option->flag != nullptr) settings.*option->flag = 1;
                const ParseResult result = option->result;
                if (result != ParseResult::kRun) return result;
                continue;
            }
            const size_t equals = temp_str.find('=');
            if (text_option(argument, temp_str, equals, settings)) continue;
            if (const TextOption* option = text_missing(temp_str)) {
                console.err(format(msg::kTextOptionEmpty, shown(argument).c_str(), option->names,
                                   shown(argument[0] + temp_str.substr(0, temp_str.find('=')) + "=" + option->shape).c_str()));
                return ParseResult::kRefused;
            }
            if (equals != std::string::npos) {
                if (const NumberOption* option = find_number_option(temp_str.substr(0, equals))) {
                    if (!number_value(*option, temp_str.substr(equals + 1), settings.*option->value)) {
                        console.err(format(msg::kBadOptionValue, shown(argument).c_str(), option->least, option->most));
                        return ParseResult::kRefused;
                    }
                    continue;
                }
            }
            const bool a_file = is_ay_name(argument) || is_ini_name(argument) ||
                                (argument[0] == '/' && (names_a_file(argument) || (inputs && from_the_root(temp_str))));
            if (!a_file) {
                if (unknown_option(argument, temp_str, console)) return ParseResult::kRefused;
                continue;
            }
        }
        settings.names.push_back(argument);
        std::string temp_str = argument;
        strip_extension(temp_str);
        settings.the_ay_path = temp_str + ".ay";
        settings.the_ini_path = temp_str + ".ini";
    }
    const Mode* other = nullptr;
    const Mode& mode = chosen_mode(settings, other);
    if (other != nullptr) {
        console.err(format(msg::kModesConflict, mode.name, other->name));
        return ParseResult::kRefused;
    }
    warn_unused_options(settings, mode, console);
    return ParseResult::kRun;
}

void show_help(Console& console) {
    console.result(format(msg::kUsageTitle, version_no));
    for (const char* line : msg::kUsageLines) console.result(line);
}

void show_full_help(Console& console) {
    console.result(format(msg::kUsageTitle, version_no));
    for (const char* line : msg::kHelpLines) console.result(line);
}

namespace {

// Standard output carries the tool's messages and the listing: a caller
// must learn when they were lost.
bool stdout_ok(Console& console) {
    const Outcome flushed = console.flushed();
    if (flushed) return true;
    console.err(format(msg::kStdoutFailed, flushed.reason().c_str()));
    return false;
}

}  // namespace

int run(int argc, const char* const* argv) {
    // The one console of the run: every message goes through it.
    StandardConsole console;
    RunSettings settings;
    int status = kExitUsage;
    switch (parse_params(settings, argc, argv, console)) {
        case ParseResult::kShowUsage:
            show_help(console);
            // Nothing asked for: the way on, where the usage text stays as it is.
            if (argc <= 1) console.err(msg::kUsageMore);
            break;
        case ParseResult::kShowHelp:
            show_full_help(console);
            status = kExitOk;
            break;
        case ParseResult::kShowVersion:
            console.result(format(msg::kVersionLine, version_no));
            status = kExitOk;
            break;
        case ParseResult::kRefused: status = kExitFailed; break;
        case ParseResult::kRun:
            settings.stdout_terminal = stdout_is_terminal();
            const Mode* other = nullptr;
            const Mode& mode = chosen_mode(settings, other);
            settings.stdout_json = settings.json && (options_taken(settings, mode) & kTakesJson) != 0;
            console.route(out_to(settings));
            status = mode.run(settings, console);
            break;
    }
    return stdout_ok(console) ? status : kExitFailed;
}

}  // namespace vortil
