// SPDX-License-Identifier: GPL-3.0-or-later
// The AY file a model makes, planned in memory: every position and pointer,
// and the choices the format leaves open (the gap word, where the code
// copies go), made here once; unpack recognises them with the same
// functions. A pointer beyond its reach marks the plan overstretched, and
// such a plan is never written.
#ifndef VORTIL_AY_LAYOUT_H
#define VORTIL_AY_LAYOUT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ay_format.h"
#include "model.h"

namespace vortil {

// ---- vortil's choices where the format leaves them open --------------------

// The slot whose address can give a short list its gap word: block 4.
constexpr int kGapWordSlot = kClassicSlots - 1;

// Whether a block list of `loaded` blocks is followed by one further zero
// word: when it stops before block 4 while block 4 has an address. Files
// made before blocks 5 to 16 existed carry that word, and keep it.
constexpr bool gap_word_after_list(int loaded, bool block4_addressed) {
    return loaded < kGapWordSlot && block4_addressed;
}

// The same for a song of the model, whose list ends at its first slot
// without an address (loaded_blocks).
bool gap_zero_word(const SONG_struct& song);

// Where the code file copies go: after every record, once per used file
// (a file that blocks load, or that keepfile keeps though none loads it),
// in registry order, each where the one before ends. place gives the next
// copy its position; follows tells whether a copy found at start could be
// the next one (not inside what the records or the copies before it hold;
// a copy of no bytes may stand anywhere).
class CopySequence {
public:
    explicit CopySequence(int32_t records_end) : end_(records_end) {}

    int32_t place(int32_t size) {
        const int32_t at = end_;
        end_ += size;
        return at;
    }
    bool follows(int32_t start, int32_t size) {
        if (start < end_ && size > 0) return false;
        end_ = std::max(end_, start + size);
        return true;
    }
    int32_t end() const { return end_; }

    // The copies' order by position: a copy of no bytes comes before one
    // that starts where it stands, as place puts them.
    static bool before(int32_t start_a, int32_t size_a, int32_t start_b, int32_t size_b) {
        return start_a != start_b ? start_a < start_b : size_a < size_b;
    }

private:
    int32_t end_;
};

// ---- the plan -------------------------------------------------------------

// The value of a relative pointer from the field at little_offset to
// big_offset (pointer_word). A distance beyond the reach counts one in
// overstretched.
uint16_t calc_pointer(int32_t big_offset, int32_t little_offset, int& overstretched);

// Bytes laid out in memory: records appended at the end, their fields
// filled in at their offsets.
class ByteImage {
public:
    void put(const void* data, size_t size);
    void put_byte(uint8_t byte) { bytes_.push_back(byte); }
    int32_t add_record(int32_t size);  // size zero bytes; returns where they begin
    void put_at(int32_t position, const void* data, size_t size);
    void put_byte_at(int32_t position, uint8_t byte);
    void put_word_at(int32_t position, uint16_t word);
    int32_t tell() const { return static_cast<int32_t>(bytes_.size()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    size_t inside(int32_t position, size_t size) const;  // throws std::out_of_range past the end

    std::vector<uint8_t> bytes_;
};

struct AyPlan {
    ByteImage head;               // the file from its start to the first copy
    int32_t copy_at[kMaxFiles];   // where each used file's copy begins; -1: not copied
    int32_t size = 0;             // of the whole file
    int overstretched = 0;        // pointers that do not reach: write nothing
};

void plan_ay_file(const Model& model, AyPlan& plan);

// "VERY SERIOUS WARNING." and "Relative Pointer Overstretched", each line
// once per pointer of the plan that does not reach; "" when all reach.
std::string overstretch_warnings(const AyPlan& plan);

}  // namespace vortil

#endif
