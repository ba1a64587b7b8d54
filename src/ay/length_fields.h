// SPDX-License-Identifier: GPL-3.0-or-later
// Where each song's length and fade words lie in an AY file, so that /fill
// can write a length in place: the word changes and every other byte stays.
// Several songs may share one record, and a field may overlap other bytes
// of the file; both are told, so that such a field is left alone.
#ifndef VORTIL_LENGTH_FIELDS_H
#define VORTIL_LENGTH_FIELDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "ay_reader.h"

namespace vortil {

constexpr int32_t kNoField = -1;

struct LengthField {
    int32_t at = kNoField;  // position of the length word
    int shared_with = -1;
    bool overlaps = false;
    int32_t fade_at = kNoField;  // position of the fade word
    bool fade_overlaps = false;
};

std::vector<LengthField> song_length_fields(const AyFile& ay);

void set_song_length(std::string& bytes, int32_t at, uint16_t frames);

}  // namespace vortil

#endif
