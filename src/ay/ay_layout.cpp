// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_layout.h"

#include <cstring>
#include <stdexcept>

#include "messages.h"
#include "song_values.h"

namespace vortil {

bool gap_zero_word(const SONG_struct& song) {
    // True only when the list stops before block 4 and block 4 still has an address; for example,
    // two loaded blocks with addr[3] set give one extra zero word after the list's end.
    return gap_word_after_list(loaded_blocks(song), song.addr[kGapWordSlot] != 0);
}

// Each unreachable pointer adds one to overstretched rather than setting a flag, so
// overstretch_warnings later prints one pair of lines per failing pointer.
uint16_t calc_pointer(int32_t big_offset, int32_t little_offset, int& overstretched) {
    bool beyond_reach = false;
    const uint16_t word = pointer_word(big_offset, little_offset, beyond_reach);
    if (beyond_reach) ++overstretched;
    return word;
}

std::string overstretch_warnings(const AyPlan& plan) {
    std::string lines;
    for (int i = 0; i < plan.overstretched; ++i) lines += std::string(msg::kOverstretched1) + msg::kOverstretched2;
    return lines;
}

void ByteImage::put(const void* data, size_t size) {
    const uint8_t* from = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
}

// The new bytes are zeros, so a pointer field never filled in stays 0, which follow_pointer reads
// as leading nowhere.
int32_t ByteImage::add_record(int32_t size) {
    const int32_t at = tell();
    bytes_.resize(bytes_.size() + static_cast<size_t>(size), 0);
    return at;
}

// Fields may only be written inside records already added; a position past the current end throws
// instead of growing the image.
size_t ByteImage::inside(int32_t position, size_t size) const {
    const size_t at = static_cast<size_t>(position);
    if (position < 0 || at + size > bytes_.size()) throw std::out_of_range("ByteImage: a field past the end");
    return at;
}

void ByteImage::put_at(int32_t position, const void* data, size_t size) {
    std::memcpy(bytes_.data() + inside(position, size), data, size);
}

void ByteImage::put_byte_at(int32_t position, uint8_t byte) { bytes_[inside(position, 1)] = byte; }

void ByteImage::put_word_at(int32_t position, uint16_t word) {
    put_word(bytes_, inside(position, static_cast<size_t>(kWordSize)), word);
}

namespace {

// The terminating zero byte is written too, so each text ends where the next record can begin.
void put_text(ByteImage& out, const char* text) { out.put(text, std::strlen(text) + 1); }

// Fills in the pointer field at `field` to point at `target`.
void point(ByteImage& out, int32_t field, int32_t target, int& overstretched) {
    out.put_word_at(field, calc_pointer(target, field, overstretched));
}

}  // namespace

void plan_ay_file(const Model& model, AyPlan& plan) {
    const AY_head& head = model.AYhead;
    // The header byte holds the last song's index, so the count is one more.
    const int songs = head.no_of_songs + 1;
    ByteImage& out = plan.head;
    int& over = plan.overstretched;
    int32_t data_at[kMaxSongs];
    // Blocks' data pointers can only be filled once the copies' positions are known, so their
    // field positions are kept here until the final loop.
    int32_t data_field_at[kMaxSongs][kSlots];  // each block's pointer to its bytes; -1: none

    const int32_t header = out.add_record(ay_header::kSize);
    out.put_at(header + ay_header::kMagic, ay_header::kMagicText, static_cast<size_t>(ay_header::kMagicSize));
    out.put_byte_at(header + ay_header::kVersion, head.version);
    out.put_byte_at(header + ay_header::kPlayerVersion, head.req_version);
    out.put_word_at(header + ay_header::kSpecialPlayer, head.no_player);
    out.put_byte_at(header + ay_header::kLastSong, head.no_of_songs);
    out.put_byte_at(header + ay_header::kFirstSong, head.first_song);

    // Each pointer is aimed at tell() just before its target is appended, so the target starts
    // exactly where the pointer leads.
    point(out, header + ay_header::kAuthor, out.tell(), over);
    put_text(out, head.creator);
    point(out, header + ay_header::kMisc, out.tell(), over);
    put_text(out, head.misc);

    point(out, header + ay_header::kSongTable, out.tell(), over);
    // The whole table is reserved before any name, so the names follow it and each entry's name
    // pointer is filled as its text is written.
    const int32_t table = out.add_record(ay_song_entry::kSize * songs);
    auto entry = [table](int x) { return table + ay_song_entry::kSize * x; };
    for (int x = 0; x < songs; ++x) {
        point(out, entry(x) + ay_song_entry::kName, out.tell(), over);
        put_text(out, model.SONG[x].name);
    }
    // One padding byte goes in when the names end on an odd offset.
    if (out.tell() % 2 != 0) out.put_byte(0);  // the data records start even

    std::vector<SongValues> values;
    for (int x = 0; x < songs; ++x) values.push_back(song_values(model.SONG[x]));

    // All data records are laid out back to back first; their points and blocks pointers are
    // filled in the next loop through data_at.
    for (int x = 0; x < songs; ++x) {
        const SongValues& song = values[static_cast<size_t>(x)];
        point(out, entry(x) + ay_song_entry::kData, out.tell(), over);
        const int32_t data = data_at[x] = out.add_record(ay_data::kSize);
        out.put_at(data + ay_data::kChannels, song.channels, sizeof song.channels);
        out.put_word_at(data + ay_data::kSongLength, song.song_length);
        out.put_word_at(data + ay_data::kFadeLength, song.fade_length);
        out.put_byte_at(data + ay_data::kHiReg, song.hi_reg);
        out.put_byte_at(data + ay_data::kLoReg, song.lo_reg);
    }

    for (int x = 0; x < songs; ++x) {
        const SongValues& song = values[static_cast<size_t>(x)];
        point(out, data_at[x] + ay_data::kPoints, out.tell(), over);
        const int32_t points = out.add_record(ay_points::kSize);
        out.put_word_at(points + ay_points::kStack, song.sp);
        out.put_word_at(points + ay_points::kInit, song.init);
        out.put_word_at(points + ay_points::kInterrupt, song.inter);

        // The block list follows the points record directly, one six-byte entry per block, each
        // data pointer left zero for now.
        point(out, data_at[x] + ay_data::kBlocks, out.tell(), over);
        for (int y = 0; y < kSlots; ++y) data_field_at[x][y] = -1;
        for (size_t y = 0; y < song.blocks.size(); ++y) {
            const int32_t block = out.add_record(ay_block::kSize);
            out.put_word_at(block + ay_block::kAddress, song.blocks[y].address);
            out.put_word_at(block + ay_block::kLength, song.blocks[y].length);
            data_field_at[x][y] = block + ay_block::kData;
        }
        // The list's end: the first slot without an address, or after all.
        out.put_word_at(out.add_record(kWordSize), ay_block::kListEnd);
        // add_record leaves the word zero, so this only reserves the gap word after the list's end
        // word.
        if (gap_zero_word(model.SONG[x])) out.add_record(kWordSize);
    }

    // Copies start right after the last record; each used file gets the next position in registry
    // order, and every other file is marked -1.
    CopySequence copies(out.tell());
    for (uint16_t file = 0; file < kMaxFiles; ++file) {
        plan.copy_at[file] = -1;
        if (file >= model.top_file || !model.filename_used[file]) continue;
        plan.copy_at[file] = copies.place(model.filename_len[file]);
    }
    // The end after the last copy is the whole file's size.
    plan.size = copies.end();

    // Data pointers come last, once every copy's position is known; unlisted blocks and blocks
    // without a code file are skipped.
    for (int x = 0; x < songs; ++x) {
        for (int y = 0; y < kSlots; ++y) {
            uint16_t file = model.SONG[x].code_name_poi[y];
            // A block with a load address but no code file keeps pointer 0.
            if (data_field_at[x][y] == -1 || file == kNoFile) continue;
            point(out, data_field_at[x][y], plan.copy_at[file], over);
        }
    }
}

}  // namespace vortil
