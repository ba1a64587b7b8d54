/*
 * Resets the model to its starting values, copies text into fixed fields, and turns backslashes in
 * paths into slashes.
 */
#include "model.h"

#include <cstring>

namespace vortil {

void reset_model(Model& model) {
    model.AYhead = AY_head{};
    model.ALL_SONG = ALL_SONG_struct{};
    for (SONG_struct& song : model.SONG) {
        song = SONG_struct{};
        song.C0 = 0;
        song.C1 = 1;
        song.C2 = 2;
        song.C3 = 3;
        for (uint16_t& poi : song.code_name_poi) poi = kNone;
    }
}

// Refuses a value of kTextSize bytes or more and leaves the field unchanged, so the terminator
// always fits.
bool store_text(char (&field)[kTextSize], const std::string& value) {
    if (value.size() >= static_cast<size_t>(kTextSize)) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

}  // namespace vortil
