// SPDX-License-Identifier: GPL-3.0-or-later
#include "info.h"

#include <cstdio>

#include "ay_input.h"
#include "info_text.h"
#include "messages.h"
#include "warnings.h"

namespace vortil {

bool print_info(const std::string& name, const RunSettings& settings, FileIo& io) {
    AyInput in;
    std::string why;
    const bool json = settings.json != 0;
    if (open_ay_file(io, name, in, why) != AyOpen::kOk) {
        std::fprintf(stderr, msg::kUnpackError, controls_escaped(name).c_str(), why.c_str());
        if (json) std::printf(msg::kJsonFileError, json_string(name).c_str(), json_string(why).c_str());
        return false;
    }
    const std::string text = json ? info_json(name, in.bytes, in.ay)
                                  : info_listing(on_stdout(name, settings.stdout_terminal), in.bytes, in.ay);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
}

}  // namespace vortil
