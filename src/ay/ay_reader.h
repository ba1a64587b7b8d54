// SPDX-License-Identifier: GPL-3.0-or-later
// An AY file read the way players read it, from its bytes in memory. A
// damaged song is salvaged as players salvage it (a block cut, a name
// dropped) or dropped when players cannot load it, each with one warning;
// bytes that are no AY file are refused with one reason. It also gives the
// extent of every record, so that a caller can tell the bytes nothing
// points at. It shares only ay_format.h with the writer.
#ifndef VORTIL_AY_READER_H
#define VORTIL_AY_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "ay_format.h"
#include "outcome.h"
#include "song_values.h"

namespace vortil {

constexpr int32_t kAyMaxFileSize = 16 * 1024 * 1024;  // far beyond what 16-bit pointers reach
constexpr int kAyMaxBlocks = 16;  // blocks kept a song; a longer list is only marked (its entries still checked)

// A run of bytes in the file: [start, end).
struct AyExtent {
    int32_t start = 0;
    int32_t end = 0;
};

// A NUL-terminated text: its bytes without the NUL. at is -1 for none.
struct AyText {
    int32_t at = -1;
    int32_t size = 0;
};

// A song of the file: its values (song_values.h), read from its records,
// and what the reader found around them.
struct AySong : SongValues {
    AyText name;
    bool more_blocks = false;     // the list goes on past kAyMaxBlocks blocks
    int32_t data_record_at = -1;  // position of its data record; -1: none (pointer 0, or dropped)
    int32_t list_end = -1;        // position after the list's closing zero word; -1: not read
    bool missing_record = false;  // its data record, points record or block list pointer is 0
    bool dropped = false;         // players cannot load it: it has only its name, no values, no blocks
    std::string dropped_why;      // why, when dropped: as its warning gives it
};

struct AyFile {
    uint8_t version = 0;
    uint8_t player_version = 0;
    uint16_t special_player = 0;  // the raw pointer word
    AyText author;
    AyText misc;
    uint8_t first_song = 0;
    std::vector<AySong> songs;           // the header's last song index + 1 of them, dropped ones too
    std::vector<AyExtent> records;       // header, texts, song table, records, block lists (of songs kept)
    // What the dropped songs held as far as it was read: their records and
    // the bytes their blocks point at.
    std::vector<AyExtent> dropped_extents;
    std::vector<std::string> warnings;   // one line each, without the file name
};

// Reads bytes as an AY file into ay. When they are none, the reason is one
// line without the file name; Fault::kTooLong for more bytes than an AY
// file may have, Fault::kRefused for anything else.
Outcome read_ay_file(const std::string& bytes, AyFile& ay);

// How many of the reader's warnings are blocks cut at the end of the file:
// players cut them there too, and load the song as it was read. When they
// are all of its warnings, the file is read as players read it.
size_t blocks_cut_at_end(const AyFile& ay);

// The bytes of a text.
std::string ay_text(const std::string& bytes, const AyText& text);

}  // namespace vortil

#endif
