// SPDX-License-Identifier: GPL-3.0-or-later
// Unpack's plan: which runs of bytes become code files, which block loads
// each, what songs share, which unloaded runs are kept. What a description
// cannot carry becomes its nearest form, with one warning each; dropped
// songs are left out and the songs after them move up.
#ifndef VORTIL_UNPACK_PLAN_H
#define VORTIL_UNPACK_PLAN_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ay_format.h"
#include "ay_reader.h"
#include "model.h"
#include "song_values.h"

namespace vortil::unpacking {

constexpr int kNoRegion = -1;
constexpr int32_t kMaxCodeFile = ay_block::kMaxLength;
constexpr int kMaxText = kTextSize - 1;
// A block behind the end of its song's list is never loaded; any address
// but 0 keeps it there.
constexpr uint16_t kUnloadedAddress = 1;

// ---- what the AY file holds, as a description will give it ----------------

// Bytes of the AY file that become one code file.
struct Region {
    int32_t start = 0;
    int32_t size = 0;
    bool kept = false;  // bytes no block loads, copied by a keepfile line
};
// In the order of their copies (CopySequence::before).
bool before(const Region& a, const Region& b);
inline bool same(const Region& a, const Region& b) { return a.start == b.start && a.size == b.size; }

// Runs of bytes that no record holds and no block of a song loads, in the
// order of their positions: after the last record every such byte (as
// vortil copies files that no block loads there), before it the runs that
// are not all zero (zeros between records are padding), each split where a
// copy of no bytes stands and at kMaxCodeFile bytes.
std::vector<Region> unreached_runs(const std::string& bytes, const AyFile& ay);

// The bytes without the zero bytes at either end, where a text in a run of
// bytes would be.
std::string_view text_of(std::string_view bytes);
// Whether bytes (text_of a run) read as text: letters, no control byte but
// tabs and line ends, a zero byte only between two texts.
bool looks_like_text(std::string_view bytes);

// "1 byte" or "N bytes", as the messages count bytes.
std::string byte_count(long bytes);

struct Slot {
    int slot = 0;  // 0 to 15: block slot + 1 in the description
    uint16_t address = 0;
    int file = kNoRegion;
};
inline bool same(const Slot& a, const Slot& b) {
    return a.slot == b.slot && a.address == b.address && a.file == b.file;
}

struct SongPlan {
    int number = 0;  // in the AY file
    std::string name;
    SongValues values;         // as the AY reader read them
    std::vector<Slot> loaded;  // the block list, slots 0, 1, ...: values.blocks as code files
    bool gap_word = false;     // block 4 has an address though the list ends before it
};

// Values every song shares, given once as defaults.
struct Shared {
    bool hi_reg = false, lo_reg = false, sp = false, init = false, inter = false;
    bool song_length = false, fade_length = false;
    std::vector<Slot> blocks;
    // Files 0 to files - 1 are registered before the first song's own
    // lines: by the defaults' blocks, and kept files before them by
    // keepfile lines among the defaults.
    int files = 0;
};

struct Plan {
    uint8_t version = 0, player_version = 0;
    std::string author, misc;
    int first_song = 0;
    std::vector<Region> files;  // in registry order: the order of their copies
    std::vector<SongPlan> songs;
    Shared shared;
};

Plan make_plan(const std::string& bytes, const AyFile& ay, std::vector<std::string>& warnings, bool& loads_changed);

}  // namespace vortil::unpacking

#endif
