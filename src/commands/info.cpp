// SPDX-License-Identifier: GPL-3.0-or-later
#include "info.h"


#include "ay_input.h"
#include "info_text.h"
#include "messages.h"
#include "paths.h"
#include "warnings.h"

namespace vortil {

namespace {

// The file a name means: itself, or where nothing is there and it names
// no AY file, NAME.ay (as /measure NAME reads NAME.ini).
std::string ay_file_meant(const std::string& given) {
    if (is_ay_name(given) || path_kind(given) != PathKind::kNothing) return given;
    std::string base = given;
    strip_extension(base);
    const std::string ay = base + ".ay";
    return path_kind(ay) == PathKind::kNothing ? given : ay;
}

}  // namespace

bool print_info(const std::string& given, const RunSettings& settings, Console& console, FileIo& io) {
    const std::string name = ay_file_meant(given);
    AyInput in;
    const bool json = settings.json != 0;
    if (const Outcome opened = open_ay_file(io, name, in); !opened) {
        const std::string& why = opened.reason();
        console.err(msg::format(msg::kUnpackError, controls_escaped(name).c_str(), why.c_str()));
        if (json) console.result(msg::format(msg::kJsonFileError, json_string(name).c_str(), json_string(why).c_str()));
        return false;
    }
    const std::string text = json ? info_json(name, in.bytes, in.ay)
                                  : info_listing(on_stdout(name, settings.stdout_terminal), in.bytes, in.ay);
    console.result(text);
    return true;
}

}  // namespace vortil
