// SPDX-License-Identifier: GPL-3.0-or-later
// Songs' length fields found in an AY file's bytes, so that a length can be
// written in place: the one word changes, every other byte stays where it
// is.
//
// Contract: song_length_fields takes the bytes of a file and what
// read_ay_file made of them, and gives one LengthField per song, found by
// following the header's song table pointer and the song's data record
// pointer as ay_format.h states them. It reads nothing outside the bytes,
// prints nothing and cannot fail: a song whose data record cannot be
// reached (dropped, or its pointer 0) gets at = kNoField.
// - shared_with: the first earlier song whose data record holds the same
//   field (a file may give several songs one record), or -1.
// - overlaps: the field's two bytes are also part of another record or of
//   a block's bytes, so writing them would change more than the length.
// set_song_length writes frames into the field at at; the caller has found
// it with song_length_fields.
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
};

std::vector<LengthField> song_length_fields(const std::string& bytes, const AyFile& ay);

void set_song_length(std::string& bytes, int32_t at, uint16_t frames);

}  // namespace vortil

#endif
