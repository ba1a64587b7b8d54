// SPDX-License-Identifier: GPL-3.0-or-later
#include "model.h"

#include <cstring>

#include "messages.h"

namespace vortil {

void reset_model(Model& model) {
    model.AYhead = AY_head{};
    model.ALL_SONG = ALL_SONG_struct{};
    for (SONG_struct& song : model.SONG) {
        song = SONG_struct{};
        // The reset gives channel bytes 0, 1, 2 and 3 in order, not the all-zero value the reset
        // would give them.
        song.C0 = 0;
        song.C1 = 1;
        song.C2 = 2;
        song.C3 = 3;
        // Each slot starts at kNoFile; zero would name registry entry 0.
        for (uint16_t& poi : song.code_name_poi) poi = kNoFile;
    }
}

int loaded_blocks(const SONG_struct& song) {
    // Stops at the first slot with address 0, so addresses in slots 0, 1 and 3 give 2.
    int n = 0;
    while (n < kSlots && song.addr[n] != 0) ++n;
    return n;
}

int last_addressed_slot(const SONG_struct& song) {
    for (int y = kSlots - 1; y >= 0; --y)
        if (song.addr[y] != 0) return y;
    return -1;
}

Outcome store_text(char (&field)[kTextSize], const std::string& value) {
    // A 200-character value is refused because the NUL needs the last byte.
    if (value.size() >= static_cast<size_t>(kTextSize)) return Outcome::failure(Fault::kTooLong, msg::kWhyTooLong);
    std::memcpy(field, value.c_str(), value.size() + 1);
    return {};
}

}  // namespace vortil
