// SPDX-License-Identifier: GPL-3.0-or-later
// The AY file format ("ZXAYEMUL") stated once: every record's size, every
// field's offset, how a 16-bit word is written and read (big-endian), and
// how a self-relative pointer is made and followed. The planner, the
// reader, unpack and the tests' hand-made files take every offset from here.
#ifndef VORTIL_AY_FORMAT_H
#define VORTIL_AY_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace vortil {

constexpr int32_t kWordSize = 2;  // every 16-bit field: high byte first

// The file's first record.
namespace ay_header {
constexpr const char* kMagicText = "ZXAYEMUL";
constexpr int32_t kMagic = 0;
constexpr int32_t kMagicSize = 8;
constexpr int32_t kVersion = 8;         // byte: file version
constexpr int32_t kPlayerVersion = 9;   // byte: player version needed, 0 = unknown
constexpr int32_t kSpecialPlayer = 10;  // pointer: a special player, 0 = none
constexpr int32_t kAuthor = 12;         // pointer: author text
constexpr int32_t kMisc = 14;           // pointer: misc text
constexpr int32_t kLastSong = 16;       // byte: number of songs - 1
constexpr int32_t kFirstSong = 17;      // byte: the song to start with, 0-based
constexpr int32_t kSongTable = 18;      // pointer: the song table
constexpr int32_t kSize = 20;
}  // namespace ay_header

// One entry of the song table per song, one after the other.
namespace ay_song_entry {
constexpr int32_t kName = 0;  // pointer: name text
constexpr int32_t kData = 2;  // pointer: data record
constexpr int32_t kSize = 4;
}  // namespace ay_song_entry

// A song's data record.
namespace ay_data {
constexpr int32_t kChannels = 0;  // bytes: the four channels
constexpr int kChannelCount = 4;
constexpr int32_t kSongLength = 4;  // word, in 1/50 s; 0 = unknown
constexpr int32_t kFadeLength = 6;  // word, in 1/50 s
constexpr int32_t kHiReg = 8;       // byte: high register byte
constexpr int32_t kLoReg = 9;       // byte: low register byte
constexpr int32_t kPoints = 10;     // pointer: points record
constexpr int32_t kBlocks = 12;     // pointer: block list
constexpr int32_t kSize = 14;
}  // namespace ay_data

// A song's points record.
namespace ay_points {
constexpr int32_t kStack = 0;
constexpr int32_t kInit = 2;
constexpr int32_t kInterrupt = 4;
constexpr int32_t kSize = 6;
}  // namespace ay_points

// One entry of a block list. The list ends with a zero address word.
namespace ay_block {
constexpr int32_t kAddress = 0;  // word: load address
constexpr int32_t kLength = 2;   // word: bytes to load
constexpr int32_t kData = 4;     // pointer: the bytes
constexpr int32_t kSize = 6;
constexpr uint16_t kListEnd = 0;      // an address that ends the list
constexpr int32_t kMaxLength = 0xFFFF;  // the most a length word holds
}  // namespace ay_block

// Every field ends where the next begins, the last where its record ends.
static_assert(ay_header::kMagic + ay_header::kMagicSize == ay_header::kVersion &&
                  ay_header::kVersion + 1 == ay_header::kPlayerVersion &&
                  ay_header::kPlayerVersion + 1 == ay_header::kSpecialPlayer &&
                  ay_header::kSpecialPlayer + kWordSize == ay_header::kAuthor &&
                  ay_header::kAuthor + kWordSize == ay_header::kMisc &&
                  ay_header::kMisc + kWordSize == ay_header::kLastSong &&
                  ay_header::kLastSong + 1 == ay_header::kFirstSong &&
                  ay_header::kFirstSong + 1 == ay_header::kSongTable &&
                  ay_header::kSongTable + kWordSize == ay_header::kSize,
              "header");
static_assert(ay_song_entry::kName + kWordSize == ay_song_entry::kData &&
                  ay_song_entry::kData + kWordSize == ay_song_entry::kSize,
              "song entry");
static_assert(ay_data::kChannels + ay_data::kChannelCount == ay_data::kSongLength &&
                  ay_data::kSongLength + kWordSize == ay_data::kFadeLength &&
                  ay_data::kFadeLength + kWordSize == ay_data::kHiReg && ay_data::kHiReg + 1 == ay_data::kLoReg &&
                  ay_data::kLoReg + 1 == ay_data::kPoints && ay_data::kPoints + kWordSize == ay_data::kBlocks &&
                  ay_data::kBlocks + kWordSize == ay_data::kSize,
              "data record");
static_assert(ay_points::kStack + kWordSize == ay_points::kInit &&
                  ay_points::kInit + kWordSize == ay_points::kInterrupt &&
                  ay_points::kInterrupt + kWordSize == ay_points::kSize,
              "points record");
static_assert(ay_block::kAddress + kWordSize == ay_block::kLength &&
                  ay_block::kLength + kWordSize == ay_block::kData && ay_block::kData + kWordSize == ay_block::kSize,
              "block entry");

// The Spectrum's addresses: a block is loaded up to address 65535 and no
// further.
constexpr uint32_t kAddressSpace = 0x10000;

// ---- 16-bit fields -------------------------------------------------------

// Writes word into bytes[at] (high byte) and bytes[at + 1] (low byte).
template <typename Bytes>
void put_word(Bytes& bytes, size_t at, uint16_t word) {
    const unsigned value = word;
    bytes[at] = (value >> 8) & 0xFFu;
    bytes[at + 1] = (value >> 0) & 0xFFu;
}

// Reads the word at bytes[at] (high byte) and bytes[at + 1] (low byte);
// the bytes may be char or uint8_t.
template <typename Bytes>
uint16_t get_word(const Bytes& bytes, size_t at) {
    const unsigned high = bytes[at] & 0xFF, low = bytes[at + 1] & 0xFF;
    return ((high << 8) | (low << 0)) & 0xFFFFu;
}

// ---- relative pointers ---------------------------------------------------
// A pointer is a signed 16-bit distance from the position of its own field.

constexpr int32_t kPointerMin = -0x8000;
constexpr int32_t kPointerMax = 0x7FFF;
constexpr int32_t kNoTarget = -1;  // where a zero pointer leads: nowhere

// Writing: the word of the pointer in the field at field that leads to
// target, the distance's low 16 bits. A distance outside kPointerMin to
// kPointerMax sets beyond_reach: the word then leads somewhere else.
constexpr uint16_t pointer_word(int32_t target, int32_t field, bool& beyond_reach) {
    const int32_t distance = target - field;
    if (distance < kPointerMin || distance > kPointerMax) beyond_reach = true;
    return static_cast<uint16_t>(static_cast<uint32_t>(distance) & 0xFFFFu);
}

// Reading: where the pointer in the field at field, whose word is word,
// leads in a file of size bytes: target is kNoTarget for a zero word
// (Game Music Emu reads 0 as none). Returns false, target kNoTarget, when
// it leads outside the file; a target right at the end counts as inside
// only when end_ok (the bytes of a block of no length may stand there).
constexpr bool follow_pointer(int32_t field, uint16_t word, int32_t size, bool end_ok, int32_t& target) {
    target = kNoTarget;
    if (word == 0) return true;
    const int32_t distance = word > kPointerMax ? int32_t{word} - 0x10000 : int32_t{word};
    const int32_t at = field + distance;
    if (at < 0 || at > size || (at == size && !end_ok)) return false;
    target = at;
    return true;
}

}  // namespace vortil

#endif
