// SPDX-License-Identifier: GPL-3.0-or-later
#include "info.h"

#include <cstdio>

#include "ay_input.h"
#include "info_text.h"
#include "messages.h"
#include "warnings.h"

namespace vortil {

bool print_info(const std::string& name, bool json, FileIo& io) {
    AyInput in;
    std::string why;
    if (open_ay_file(io, name, in, why) != AyOpen::kOk) {
        std::fprintf(stderr, msg::kUnpackError, controls_escaped(name).c_str(), why.c_str());
        return false;
    }
    const std::string text = json ? info_json(name, in.bytes, in.ay) : info_listing(name, in.bytes, in.ay);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
}

}  // namespace vortil
