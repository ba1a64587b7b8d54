// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_layout.h"

#include <cstdio>
#include <cstring>

#include "messages.h"

namespace vortil {

static_assert(kHeaderSize == 8 + 1 + 1 + 2 + 2 + 2 + 1 + 1 + 2, "AY header");
static_assert(kSongEntrySize == 2 + 2, "song entry: name and data pointers");
static_assert(kDataRecordSize == 4 * 1 + 2 + 2 + 2 + 2 + 2, "song data record");
static_assert(kPointsSize == 3 * 2, "points record: sp, init, inter");
static_assert(kBlockEntrySize == 3 * 2, "block entry: address, length, offset");

uint16_t calc_pointer(int32_t big_offset, int32_t little_offset, bool& overstretched) {
    int32_t offset = big_offset - little_offset;
    if (offset > kPointerReach) {
        std::printf("%s", msg::kOverstretched1);
        std::printf("%s", msg::kOverstretched2);
        overstretched = true;
    }
    return static_cast<uint16_t>(static_cast<uint32_t>(offset) & 0xFFFFu);
}

void ByteImage::put(const void* data, size_t size) {
    const uint8_t* from = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
}

void ByteImage::put_word_at(int32_t position, uint16_t word) {
    size_t at = static_cast<size_t>(position);
    bytes_.at(at) = high_byte(word);
    bytes_.at(at + 1) = low_byte(word);
}

namespace {

void put_text(ByteImage& out, const char* text) { out.put(text, std::strlen(text) + 1); }

// Appends a pointer field to be filled in once its target is known, and
// returns where it is.
int32_t pointer_field(ByteImage& out) {
    int32_t position = out.tell();
    write_word(0, out);
    return position;
}

// Fills in the pointer field at `field` to point at `target`.
void point(ByteImage& out, int32_t field, int32_t target, bool& overstretched) {
    out.put_word_at(field, calc_pointer(target, field, overstretched));
}

}  // namespace

void plan_ay_file(const Model& model, AyPlan& plan) {
    const AY_head& head = model.AYhead;
    const int songs = head.no_of_songs + 1;
    ByteImage& out = plan.head;
    bool& over = plan.overstretched;
    int32_t name_field[kMaxSongs], data_field[kMaxSongs];
    int32_t points_field[kMaxSongs], blocks_field[kMaxSongs];
    int32_t offset_field[kMaxSongs][kSlots];

    out.put("ZXAYEMUL", 8);
    out.put_byte(head.version);
    out.put_byte(head.req_version);
    write_word(head.no_player, out);
    int32_t creator_field = pointer_field(out);
    int32_t misc_field = pointer_field(out);
    out.put_byte(head.no_of_songs);
    out.put_byte(head.first_song);
    int32_t songdata_field = pointer_field(out);

    point(out, creator_field, out.tell(), over);
    put_text(out, head.creator);
    point(out, misc_field, out.tell(), over);
    put_text(out, head.misc);

    point(out, songdata_field, out.tell(), over);
    for (int x = 0; x < songs; ++x) {
        name_field[x] = pointer_field(out);
        data_field[x] = pointer_field(out);
    }
    for (int x = 0; x < songs; ++x) {
        point(out, name_field[x], out.tell(), over);
        put_text(out, model.SONG[x].name);
    }
    if (out.tell() % 2 != 0) out.put_byte(0);

    for (int x = 0; x < songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        point(out, data_field[x], out.tell(), over);
        const uint8_t channels[] = {song.C0, song.C1, song.C2, song.C3};
        out.put(channels, sizeof channels);
        write_word(song.songlen, out);
        write_word(song.fadelen, out);
        write_word(static_cast<uint16_t>(((song.areg << 8) | song.loreg) & 0xFFFF), out);
        points_field[x] = pointer_field(out);
        blocks_field[x] = pointer_field(out);
    }

    for (int x = 0; x < songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        point(out, points_field[x], out.tell(), over);
        write_word(song.sp, out);
        write_word(song.init, out);
        write_word(song.inter, out);
        point(out, blocks_field[x], out.tell(), over);
        for (int y = 0; y < kSlots; ++y) offset_field[x][y] = -1;
        const int blocks = loaded_blocks(song);
        for (int y = 0; y < blocks; ++y) {
            write_word(song.addr[y], out);
            write_word(song.len[y], out);
            offset_field[x][y] = pointer_field(out);
        }
        write_word(0, out);  // the list's end: the first slot without an address, or after all
        if (gap_zero_word(song)) write_word(0, out);
    }

    // The copies follow the lists, once per used file, in registry order.
    int32_t at = out.tell();
    for (uint16_t file = 0; file < kMaxFiles; ++file) {
        plan.copy_at[file] = -1;
        if (file >= model.top_file || !model.filename_used[file]) continue;
        plan.copy_at[file] = at;
        at += model.filename_len[file];
    }
    plan.size = at;

    for (int x = 0; x < songs; ++x) {
        for (int y = 0; y < kSlots; ++y) {
            uint16_t file = model.SONG[x].code_name_poi[y];
            // A block with a load address but no code file keeps offset 0.
            if (offset_field[x][y] == -1 || file == kNoFile) continue;
            point(out, offset_field[x][y], plan.copy_at[file], over);
        }
    }
}

}  // namespace vortil
