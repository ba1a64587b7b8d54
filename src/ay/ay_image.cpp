// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_image.h"

namespace vortil {

std::string assemble_ay_image(const Model& model, const AyPlan& plan, const CodeFiles& code) {
    const std::vector<uint8_t>& head = plan.head.bytes();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(plan.size));
    bytes.assign(head.begin(), head.end());
    // Each used file's bytes follow the head in registry order, the same order in which
    // plan_ay_file gave out copy_at positions.
    for (uint16_t x = 0; x < model.top_file; ++x)
        if (model.filename_used[x]) bytes += code.content[x];
    return bytes;
}

}  // namespace vortil
