// SPDX-License-Identifier: GPL-3.0-or-later
// Songs' length fields found in an AY file's bytes, so that a length can be
// written in place: the one word changes, every other byte stays where it
// is.
//
// Contract: song_length_fields takes what read_ay_file made of a file's
// bytes and gives one LengthField per song, at the length word of the data
// record the reader found for it (ay_format.h places the word). It prints
// nothing and cannot fail: a song without a data record (dropped, or its
// pointer 0) gets at = kNoField.
// - shared_with: the first earlier song whose data record holds the same
//   field (a file may give several songs one record), or -1.
// - overlaps: the field's two bytes are also part of another record or of
//   a block's bytes, so writing them would change more than the length.
// - fade_at, fade_overlaps: the same for the fade word beside it.
// set_song_length writes frames into the field at at (a length or a fade
// word); the caller has found it with song_length_fields.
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
