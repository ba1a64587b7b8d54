// SPDX-License-Identifier: GPL-3.0-or-later
// AY file layout: every position and pointer of the AY file a model makes,
// and the bytes of all of it but the code file copies.
//
// Contract: plan_ay_file reads a model that was read and sized, and
// nothing else; it knows nothing of files. It lays out in memory the
// header, the author and misc texts, the song table, the song names, the
// data records, the points records and the block lists, and places the copy
// of each used code file after them, in registry order. It cannot fail:
// a relative pointer whose target lies beyond its reach prints the two
// warning lines (once per pointer) and marks the plan overstretched, and
// such a plan must not be written. Every 16-bit field goes through
// write_word or put_word_at, high byte first.
#ifndef VORTIL_AY_LAYOUT_H
#define VORTIL_AY_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model.h"

namespace vortil {

// Record sizes of the AY format.
constexpr int kHeaderSize = 20;
constexpr int kSongEntrySize = 4;
constexpr int kDataRecordSize = 14;
constexpr int kPointsSize = 6;
constexpr int kBlockEntrySize = 6;
constexpr int32_t kPointerReach = 0x7FFF;  // players read pointers as signed 16-bit

inline uint8_t high_byte(unsigned word) { return static_cast<uint8_t>((word >> 8) & 0xFFu); }
inline uint8_t low_byte(unsigned word) { return static_cast<uint8_t>((word >> 0) & 0xFFu); }

// Appends a 16-bit word high byte first to anything with put_byte.
template <typename Out>
void write_word(uint16_t the_word, Out& the_handle) {
    the_handle.put_byte(high_byte(the_word));
    the_handle.put_byte(low_byte(the_word));
}

// The value of a relative pointer: target position minus the pointer
// field's position, low 16 bits. A distance beyond the reach prints the two
// warning lines and sets overstretched.
uint16_t calc_pointer(int32_t big_offset, int32_t little_offset, bool& overstretched);

// Bytes laid out in memory, appended at the end and filled in afterwards.
class ByteImage {
public:
    void put(const void* data, size_t size);
    void put_byte(uint8_t byte) { bytes_.push_back(byte); }
    void put_word_at(int32_t position, uint16_t word);  // a field already appended
    int32_t tell() const { return static_cast<int32_t>(bytes_.size()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct AyPlan {
    ByteImage head;               // the file from its start to the first copy
    int32_t copy_at[kMaxFiles];   // where each used file's copy begins; -1: not copied
    int32_t size = 0;             // of the whole file
    bool overstretched = false;   // a pointer does not reach: write nothing
};

void plan_ay_file(const Model& model, AyPlan& plan);

}  // namespace vortil

#endif
