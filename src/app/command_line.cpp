// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "batch.h"
#include "build.h"
#include "line_syntax.h"
#include "listening.h"
#include "messages.h"
#include "unpack.h"

namespace vortil {

namespace {

// Options: "-" or "/" and a name, in any letter case. A new option is a row
// here and a small function; a name no row has is ignored.
struct Option {
    const char* name;
    ParseResult (*apply)(RunSettings& settings);
};

ParseResult usage(RunSettings&) { return ParseResult::kShowUsage; }
ParseResult version(RunSettings&) { return ParseResult::kShowVersion; }
ParseResult debug(RunSettings& settings) {
    settings.show_debug = 1;
    return ParseResult::kRun;
}
ParseResult unpack(RunSettings& settings) {
    settings.unpack = 1;
    return ParseResult::kRun;
}
ParseResult measure(RunSettings& settings) {
    settings.measure = 1;
    return ParseResult::kRun;
}
ParseResult check(RunSettings& settings) {
    settings.check = 1;
    return ParseResult::kRun;
}
ParseResult json(RunSettings& settings) {
    settings.json = 1;
    return ParseResult::kRun;
}
ParseResult info(RunSettings& settings) {
    settings.info = 1;
    return ParseResult::kRun;
}

// clang-format off
constexpr Option kOptions[] = {
    {"?",        usage},
    {"h",        usage},
    {"help",     usage},
    {"-help",    usage},
    {"version",  version},
    {"-version", version},
    {"debug",    debug},
    {"unpack",   unpack},
    {"measure",  measure},
    {"check",    check},
    {"json",     json},
    {"info",     info},
};
// clang-format on

}  // namespace

ParseResult parse_params(RunSettings& settings, int argc, const char* const* param) {
    if (argc <= 1) return ParseResult::kShowUsage;
    for (int arg_num = 1; arg_num < argc; ++arg_num) {
        const char* argument = param[arg_num];
        if (argument[0] == '-' || argument[0] == '/') {
            std::string temp_str = argument + 1;
            lower_it(temp_str);
            for (const Option& option : kOptions) {
                if (temp_str != option.name) continue;
                // Usage and version end the reading: nothing after them is read.
                const ParseResult result = option.apply(settings);
                if (result != ParseResult::kRun) return result;
                break;
            }
            continue;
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
