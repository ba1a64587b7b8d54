// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <cstring>

#include "build.h"
#include "file_io.h"
#include "line_syntax.h"
#include "messages.h"
#include "escaping.h"
#include "model.h"
#include "nearest.h"
#include "options.h"
#include "std_console.h"
#include "terminal.h"

namespace vortil {

namespace {

// The option an unknown one is a typo of, with the argument's own first
// character ("" when none is near), and whether such a typo stops the run.
// Names of one character ("?", "h") are near too much to be offered.
struct Nearest {
    std::string option;
    bool stops = false;
};
Nearest nearest_option(const char* argument, const std::string& name) {
    size_t best = kFar;
    Nearest nearest;
    auto offer = [&](const std::string& typed, const char* option, const char* value, bool typo_stops) {
        const size_t distance = edit_distance(typed, option);
        if (near_enough(distance, option) && distance < best) {
            best = distance;
            nearest = {argument[0] + std::string(option) + value, typo_stops};
        }
    };
    // The whole name against the names of options without a value, then
    // the name before its "=" against the number options'. Of two names as
    // near, the one offered first wins: those of help, usage and version
    // before the rest ("/verbon" means /version). Text options are offered
    // for no typo.
    auto ends_reading = [](const Option& option) {
        return option.is(Does::kShowUsage) || option.is(Does::kShowHelp) || option.is(Does::kShowVersion);
    };
    for (bool first : {true, false})
        for (const Option& option : option_rows()) {
            if (option.valued() || ends_reading(option) != first) continue;
            for (const char* alias : option.names)
                if (alias != nullptr && std::strlen(alias) >= 2) offer(name, alias, "", option.typo_stops);
        }
    const std::string before_value = name.substr(0, name.find('='));
    for (const Option& option : option_rows())
        if (option.is(Does::kNumber)) offer(before_value, option.names[0], "=N", option.typo_stops);
    return nearest;
}

// "/NAME=N": the number, when it is a decimal within the option's range.
bool number_value(const Option& option, const std::string& text, unsigned& value) {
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
    else if (nearest.stops)
        console.err(format(msg::kMistypedMode, text.c_str(), shown(nearest.option).c_str()));
    else
        console.err(format(msg::kUnknownOptionNear, text.c_str(), shown(nearest.option).c_str()));
    return nearest.stops;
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
        if (option != nullptr && option->is(Does::kMode)) return true;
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
            const size_t equals = temp_str.find('=');
            const Option* option = find_option(temp_str.substr(0, equals));
            if (option != nullptr && !option->valued() && equals == std::string::npos) {
                switch (option->does) {
                    case Does::kFlag: settings.*option->flag = 1; break;
                    case Does::kMode:
                        if (!settings.given(option->names[0])) settings.modes.push_back(option->names[0]);
                        break;
                    // Help, usage and version end the reading: nothing after them is read.
                    case Does::kShowUsage: return ParseResult::kShowUsage;
                    case Does::kShowHelp: return ParseResult::kShowHelp;
                    case Does::kShowVersion: return ParseResult::kShowVersion;
                    default: break;
                }
                continue;
            }
            if (option != nullptr && option->takes_text()) {
                // Without its text it names nothing to write into or read: nothing runs.
                if (equals == std::string::npos || equals + 1 == temp_str.size()) {
                    console.err(format(msg::kTextOptionEmpty, shown(argument).c_str(), option->what,
                                       shown(argument[0] + temp_str.substr(0, equals) + "=" + option->shape).c_str()));
                    return ParseResult::kRefused;
                }
                const char* text = argument + 1 + equals + 1;  // as given, its letter case kept
                if (option->is(Does::kTexts))
                    (settings.*option->texts).push_back(text);
                else
                    settings.*option->text = text;
                continue;
            }
            if (option != nullptr && option->is(Does::kNumber) && equals != std::string::npos) {
                if (!number_value(*option, temp_str.substr(equals + 1), settings.*option->number)) {
                    console.err(format(msg::kBadOptionValue, shown(argument).c_str(), option->least, option->most));
                    return ParseResult::kRefused;
                }
                continue;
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
    const Option* other = nullptr;
    const Option& mode = chosen_mode(settings, other);
    if (other != nullptr) {
        console.err(format(msg::kModesConflict, mode_name(mode).c_str(), mode_name(*other).c_str()));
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
    console.result(format(msg::kUsageTitle, version_no) + help_text());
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
            const Option* other = nullptr;
            const Option& mode = chosen_mode(settings, other);
            settings.stdout_json = settings.json && takes_option(settings, mode, *find_option("json"));
            console.route(out_to(settings));
            status = mode.mode.run(settings, console);
            break;
    }
    return stdout_ok(console) ? status : kExitFailed;
}

}  // namespace vortil
