// SPDX-License-Identifier: GPL-3.0-or-later
#include "length_fields.h"

#include "ay_format.h"

namespace vortil {

namespace {

// The word covers [field, field + 2) and the extent [start, end); they share a byte when each
// begins before the other ends. For example, extent [10, 12) and field 11 give 10 < 13 and 11 <
// 12, so they overlap.
bool overlap(int32_t start, int32_t end, int32_t field) { return start < field + kWordSize && field < end; }

// Whether the two bytes at field (of a data record at record) belong to
// anything but the data records that hold them there.
bool overlaps_other_bytes(const AyFile& ay, int32_t record, int32_t field) {
    for (const AyExtent& e : ay.records) {
        // Only an extent of exactly one data record's size at record is skipped. The same record
        // read for several songs appears once per song, and every copy is skipped.
        if (e.start == record && e.end == record + ay_data::kSize) continue;
        if (overlap(e.start, e.end, field)) return true;
    }
    // Block bytes count only as far as they lie in the file (in_file), and only for songs kept.
    for (const AySong& song : ay.songs)
        for (const SongBlock& block : song.blocks)
            if (block.data_at >= 0 && overlap(block.data_at, block.data_at + block.in_file, field)) return true;
    return false;
}

}  // namespace

std::vector<LengthField> song_length_fields(const AyFile& ay) {
    // There is one entry per song, in the order of ay.songs. A dropped song, or one with no data
    // record, keeps at and fade_at at kNoField.
    std::vector<LengthField> fields(ay.songs.size());
    for (size_t s = 0; s < fields.size(); ++s) {
        const AySong& song = ay.songs[s];
        if (song.dropped || song.data_record_at < 0) continue;
        LengthField& field = fields[s];
        field.at = song.data_record_at + ay_data::kSongLength;
        // shared_with is set to the first earlier song whose length word lies at the same
        // position; the loop stops once it is set.
        for (size_t earlier = 0; earlier < s && field.shared_with < 0; ++earlier)
            if (fields[earlier].at == field.at) field.shared_with = static_cast<int>(earlier);
        field.overlaps = overlaps_other_bytes(ay, song.data_record_at, field.at);
        field.fade_at = song.data_record_at + ay_data::kFadeLength;
        field.fade_overlaps = overlaps_other_bytes(ay, song.data_record_at, field.fade_at);
    }
    return fields;
}

// at must have two bytes after it in bytes; otherwise std::string::replace throws or the string's
// size changes.
void set_song_length(std::string& bytes, int32_t at, uint16_t frames) {
    uint8_t word[kWordSize];
    put_word(word, 0, frames);
    bytes.replace(static_cast<size_t>(at), sizeof word, reinterpret_cast<const char*>(word), sizeof word);
}

}  // namespace vortil
