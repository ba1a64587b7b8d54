// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_input.h"

#include <memory>

#include "format.h"
#include "messages.h"
#include "paths.h"
#include "warnings.h"

namespace vortil {

namespace {

// A closing message as a reason: without its line end.
std::string reason_of(const char* closing) {
    std::string why = closing;
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return why;
}

bool build_in_memory(const std::string& name, const BuildSettings& settings, Console& console, SongInput& in,
                     std::string& why) {
    BuildSettings description;
    std::string base = name;
    strip_extension(base);
    description.the_ini_path = base + ".ini";
    description.the_ay_path = base + ".ay";
    description.show_debug = settings.show_debug;
    description.stdout_terminal = settings.stdout_terminal;
    description.stdout_json = settings.stdout_json;
    in.label = description.the_ini_path;
    BuildStages stages;
    stages.write = false;
    stages.measure_auto = false;  // every song is run anyway
    stages.image = &in.file.bytes;
    std::string failed_code;  // named in the reason, which a JSON error record carries alone
    stages.failed_code = &failed_code;
    auto model = std::make_unique<Model>();
    const BuildResult result = build_ay(*model, description, console, system_io(), stages);
    if (result != BuildResult::kDone) {
        const char* closing = closing_message(result);
        if (closing != nullptr) console.out(closing);
        why = closing != nullptr ? reason_of(closing) : reason_of(msg::kInputNotBuilt);
        if (!failed_code.empty()) why += " (" + failed_code + ")";
        return false;
    }
    if (in.file.bytes.empty()) {
        console.err(msg::format(msg::kNotAssembled, controls_escaped(in.label).c_str()));
        why = msg::kWhyNotAssembled;
        return false;
    }
    return true;
}

}  // namespace

bool load_song_input(const std::string& name, const BuildSettings& settings, Console& console, SongInput& in,
                     std::string& why) {
    if (is_ay_name(name)) {
        in.label = name;
        if (open_ay_file(system_io(), name, in.file, why) != AyOpen::kOk) {
            console.err(msg::format(msg::kUnpackError, controls_escaped(name).c_str(), why.c_str()));
            return false;
        }
    } else if (path_kind(native_path(name)) == PathKind::kDirectory) {
        // A folder is said to be one, not taken for a missing description.
        in.label = name;
        why = msg::kInputIsAFolder;
        console.err(msg::format(msg::kUnpackError, controls_escaped(name).c_str(), why.c_str()));
        return false;
    } else {
        if (!build_in_memory(name, settings, console, in, why)) return false;
        if (const Outcome read = read_ay_file(in.file.bytes, in.file.ay); !read) {
            why = read.reason();
            console.err(msg::format(msg::kUnpackError, controls_escaped(in.label).c_str(), why.c_str()));
            return false;
        }
    }
    Warnings warnings(in.label, console);
    for (const std::string& warning : in.file.ay.warnings) warnings.about(warning);
    return true;
}

std::string input_path(const std::string& name) {
    if (is_ay_name(name)) return name;
    std::string base = name;
    strip_extension(base);
    return base + ".ini";
}

}  // namespace vortil
