// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry.h"

#include <cstring>

#include "messages.h"

namespace vortil {

namespace {

// The registry index of a name that is not empty, registered when it is new.
Outcome find_or_add(Model& model, const std::string& file_to_add, uint16_t& index) {
    // Names are compared whole, so a name too long for the registry can
    // never equal a registered one.
    if (file_to_add.size() >= static_cast<size_t>(kTextSize))
        return Outcome::failure(Fault::kTooLong, msg::kWhyTooLong);
    // A registered name of another length or with another last character
    // is passed over without a call: a description names files often.
    const char* name = file_to_add.c_str();
    const size_t last = file_to_add.size() - 1;
    for (uint16_t i = 0; i < model.top_file; ++i) {
        const char* known = model.filename_list[i];
        if (known[last + 1] == '\0' && known[last] == name[last] &&
            std::memcmp(known, name, last + 2) == 0) {
            index = i;
            return {};
        }
    }
    if (model.top_file == kMaxFiles) return Outcome::failure(Fault::kRefused, msg::kWhyTooManyFiles);
    if (Outcome stored = store_text(model.filename_list[model.top_file], file_to_add); !stored) return stored;
    index = model.top_file;
    ++model.top_file;
    return {};
}

}  // namespace

Outcome calc_file_no(Model& model, uint8_t song, uint8_t within, const std::string& file_to_add) {
    uint16_t& slot = model.SONG[song].code_name_poi[within];
    if (file_to_add.empty()) {
        slot = kNoFile;
        return {};
    }
    return find_or_add(model, file_to_add, slot);
}

Outcome keep_file(Model& model, const std::string& file_to_keep) {
    if (file_to_keep.empty()) return {};
    uint16_t index = kNoFile;
    Outcome kept = find_or_add(model, file_to_keep, index);
    if (kept) model.filename_kept[index] = model.filename_used[index] = 1;
    return kept;
}

}  // namespace vortil
