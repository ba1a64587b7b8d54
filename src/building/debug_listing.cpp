// SPDX-License-Identifier: GPL-3.0-or-later
#include "debug_listing.h"


#include "format.h"
#include "messages.h"
#include "warnings.h"

namespace vortil {
namespace {
// "%03d" shows a value as the signed 16-bit number its bits make.
int signed16(uint16_t value) { return static_cast<int16_t>(value); }

// Blocks 1 to 4 are always listed; blocks 5 to 16 up to the last one that
// has a load address.
int listed_slots(const SONG_struct& song) {
    // When no block past the classic ones has a load address, last is below kClassicSlots and only
    // the classic blocks are listed; when the last addressed block has index 8, slots 0 to 8 are
    // listed.
    int last = last_addressed_slot(song);
    return last < kClassicSlots ? kClassicSlots : last + 1;
}
}  // namespace

// The whole listing is gathered in one string and handed to console.out once, after the registry
// lines.
void debug_output(const Model& model, Console& console, const std::vector<std::string>& measured) {
    std::string out;
    const AY_head& head = model.AYhead;
    // The versions line appears only when either version is nonzero.
    if (head.version != 0 || head.req_version != 0)
        out += format(msg::kListVersions, head.version, head.req_version);
    // The bound is inclusive, so no_of_songs + 1 songs are listed.
    for (int x = 0; x <= head.no_of_songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        const int slots = listed_slots(song);
        // The four classic blocks always fill the song line; blocks past them are appended to the
        // same line before its line end.
        out += format(msg::kListSong, x,
                    song.addr[0], song.len[0], song.addr[1], song.len[1], song.addr[2],
                    song.len[2], song.addr[3], song.len[3]);
        for (int y = kClassicSlots; y < slots; ++y)
            out += format(msg::kListMoreBlocks, song.addr[y], song.len[y]);
        out += "\n";
        out += format(msg::kListName, console.out_shown(song.name).c_str());
        // The start song gets the start mark where every other song gets a plain line end.
        out += x == head.first_song ? msg::kListStartSong : "\n";
        // An areg of 0xFFFF shows as -1.
        out += format(msg::kListRegisters, signed16(song.areg), song.sp,
                    song.init, song.inter);
        // The lengths part is added only when at least one of the three is nonzero.
        if (song.loreg != 0 || song.songlen != 0 || song.fadelen != 0)
            out += format(msg::kListLengths, song.loreg, song.songlen,
                        song.fadelen);
        out += "\n";
        // measured is indexed by song number and may be shorter than the song count or empty, so
        // the bound is checked before reading it.
        if (song.songlen_auto && static_cast<size_t>(x) < measured.size())
            out += format(msg::kListMeasured, measured[static_cast<size_t>(x)].c_str());
        for (int y = 0; y < slots; ++y) {
            uint16_t file = song.code_name_poi[y];
            if (file == kNoFile)
                out += format(msg::kListSlotNone, y);
            else
                out += format(msg::kListSlotFile, y, signed16(file), console.out_shown(model.filename_list[file]).c_str());
        }
        out += "\n";
    }
    // The registry follows every song: top_file entries, each with its used mark, plus a kept line
    // where filename_kept is set.
    for (int x = 0; x < model.top_file; ++x) {
        out += format(msg::kListFile, x, console.out_shown(model.filename_list[x]).c_str(),
                    model.filename_used[x] ? msg::kListUsed : msg::kListNotUsed);
        if (model.filename_kept[x]) out += format(msg::kListKept, x, console.out_shown(model.filename_list[x]).c_str());
    }
    console.out(out);
}

}  // namespace vortil
