// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry.h"

#include <cstring>

namespace vortil {

FileNoResult calc_file_no(Model& model, uint8_t song, uint8_t within,
                          const std::string& file_to_add) {
    uint16_t& slot = model.SONG[song].code_name_poi[within];
    if (file_to_add.empty()) {
        slot = kNoFile;
        return FileNoResult::kOk;
    }
    // Names are compared whole, so a name too long for the registry can
    // never equal a registered one.
    if (file_to_add.size() >= static_cast<size_t>(kTextSize)) return FileNoResult::kTooLong;
    // A registered name of another length or with another last character
    // is passed over without a call: a description names files often.
    const char* name = file_to_add.c_str();
    const size_t last = file_to_add.size() - 1;
    for (uint16_t i = 0; i < model.top_file; ++i) {
        const char* known = model.filename_list[i];
        if (known[last + 1] == '\0' && known[last] == name[last] &&
            std::memcmp(known, name, last + 2) == 0) {
            slot = i;
            return FileNoResult::kOk;
        }
    }
    if (model.top_file == kMaxFiles) return FileNoResult::kRegistryFull;
    store_text(model.filename_list[model.top_file], file_to_add);
    slot = model.top_file;
    ++model.top_file;
    return FileNoResult::kOk;
}

}  // namespace vortil
