// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "batch.h"
#include "build.h"
#include "line_syntax.h"
#include "listening.h"
#include "messages.h"
#include "nearest.h"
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
    {"unpack",   ParseResult::kRun, &RunSettings::unpack},
    {"measure",  ParseResult::kRun, &RunSettings::measure},
    {"check",    ParseResult::kRun, &RunSettings::check},
    {"verbose",  ParseResult::kRun, &RunSettings::verbose},
    {"json",     ParseResult::kRun, &RunSettings::json},
    {"info",     ParseResult::kRun, &RunSettings::info},
};
// clang-format on

const Option* find_option(const std::string& name) {
    for (const Option& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// The option an unknown one is a typo of, with the argument's own first
// character; "" when none is near. Names of one character ("?", "h") are
// near too much to be offered.
std::string nearest_option(const char* argument, const std::string& name) {
    size_t best = kFar;
    std::string nearest;
    for (const Option& option : kOptions) {
        if (std::strlen(option.name) < 2) continue;
        const size_t distance = edit_distance(name, option.name);
        if (near_enough(distance, option.name) && distance < best) {
            best = distance;
            nearest = argument[0] + std::string(option.name);
        }
    }
    return nearest;
}

#ifdef _WIN32
bool names_a_file(const std::string&) { return false; }  // "/" begins no path here
#else
// Whether something other than a directory is at path.
bool file_at(const std::string& path) {
    struct stat st;
    return ::stat(native_path(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// On POSIX hosts a path from the root begins with "/" as options do: an
// argument that is no option and names a file there (as the description
// or the AY file it means, or as given) is the file argument.
bool names_a_file(const std::string& argument) {
    std::string base = argument;
    strip_extension(base);
    return file_at(base + ".ini") || file_at(base + ".ay") || file_at(argument);
}
#endif

void warn_unknown_option(const char* argument, const std::string& name) {
    const std::string text = shown(argument);
#ifndef _WIN32
    // A path from the root that names nothing: say where it looked.
    if (argument[0] == '/' && name.find('/') != std::string::npos) {
        std::string base = argument;
        strip_extension(base);
        std::fprintf(stderr, msg::kNoSuchPath, text.c_str(), shown(base + ".ini").c_str());
        return;
    }
#endif
    const std::string nearest = nearest_option(argument, name);
    if (nearest.empty())
        std::fprintf(stderr, msg::kUnknownOption, text.c_str());
    else
        std::fprintf(stderr, msg::kUnknownOptionNear, text.c_str(), shown(nearest).c_str());
}

// An argument as a command line of this host's shell takes it: quoted
// where a character would be read otherwise (POSIX: in single quotes, a
// quote as '\''; Windows: in double quotes, which file names never hold).
std::string shell_word(const std::string& word) {
#ifdef _WIN32
    const char* const marks = "_-./\\:+@";  // "\\" separates directories
#else
    const char* const marks = "_-./:+@";
#endif
    auto plain = [marks](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr(marks, c) != nullptr;
    };
    bool quote = word.empty();
    for (char c : word) quote = quote || c == '\0' || !plain(c);
    if (!quote) return word;
#ifdef _WIN32
    return '"' + word + '"';
#else
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

}  // namespace

ParseResult parse_params(RunSettings& settings, int argc, const char* const* param) {
    if (argc <= 1) return ParseResult::kShowUsage;
    for (int arg_num = 1; arg_num < argc; ++arg_num) {
        const char* argument = param[arg_num];
        if (argument[0] == '-' || argument[0] == '/') {
            std::string temp_str = argument + 1;
            lower_it(temp_str);
            if (const Option* option = find_option(temp_str)) {
                // Help, usage and version end the reading: nothing after them is read.
                if (option->flag != nullptr) settings.*option->flag = 1;
                const ParseResult result = option->result;
                if (result != ParseResult::kRun) return result;
                continue;
            }
            if (argument[0] != '/' || !names_a_file(argument)) {
                warn_unknown_option(argument, temp_str);
                continue;
            }
        }
        settings.names.push_back(argument);
        std::string temp_str = argument;
        strip_extension(temp_str);
        settings.the_ay_path = temp_str + ".ay";
        settings.the_ini_path = temp_str + ".ini";
    }
    return ParseResult::kRun;
}

void show_help() {
    std::printf(msg::kUsageTitle, version_no);
    for (const char* line : msg::kUsageLines) std::printf("%s", line);
}

void show_full_help() {
    std::printf(msg::kUsageTitle, version_no);
    for (const char* line : msg::kHelpLines) std::printf("%s", line);
}

std::string rebuild_command(const std::string& base) {
    // strip_extension must give base back: a base whose last part has a
    // "." (or is empty) is given with ".ini", which it cuts. So is a path
    // from the root, so that it cannot be an option.
    const size_t name = base.find_last_of("/\\") + 1;  // 0 when there is no directory
    std::string argument = base;
    if (base.find('.', name) != std::string::npos || name == base.size() || base[0] == '/') argument += ".ini";
    if (argument[0] == '-') argument = "./" + argument;
    return "vortil " + shell_word(argument);
}

void strip_extension(std::string& this_path) {
    if (this_path.empty()) return;
    size_t pos = this_path.size() - 1;
    while (this_path[pos] != '.' && pos != 0 && this_path[pos] != '\\' && this_path[pos] != '/')
        --pos;
    if (this_path[pos] == '.') this_path.resize(pos);
}

namespace {

// Standard output carries the tool's messages and the listing: a caller
// must learn when they were lost.
bool stdout_ok() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, msg::kStdoutFailed, std::strerror(errno));
    return false;
}

// The build, and the closing message its ending asks for.
int build(const RunSettings& settings) {
    auto model = std::make_unique<Model>();
    const BuildResult result = build_ay(*model, settings);
    if (result == BuildResult::kDone) return kExitOk;
    // A lost listing: run() names standard output.
    if (const char* closing = closing_message(result)) std::printf("%s", closing);
    return kExitFailed;
}

}  // namespace

int run(int argc, const char* const* argv) {
    RunSettings settings;
    int status = kExitUsage;
    switch (parse_params(settings, argc, argv)) {
        case ParseResult::kShowUsage: show_help(); break;
        case ParseResult::kShowHelp:
            show_full_help();
            status = kExitOk;
            break;
        case ParseResult::kShowVersion:
            std::printf(msg::kVersionLine, version_no);
            status = kExitOk;
            break;
        case ParseResult::kRun:
            status = settings.measure ? run_measure(settings)
                     : settings.check ? run_check(settings)
                     : settings.info ? run_info(settings)
                     : settings.unpack ? run_unpack_files(settings)
                                       : build(settings);
            break;
    }
    return stdout_ok() ? status : kExitFailed;
}

}  // namespace vortil
