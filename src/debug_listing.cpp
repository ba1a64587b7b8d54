/*
 * Prints the model to standard output: for each song its four block address and length pairs, its
 * name with the start song marked, its register and entry values, and the file each slot names,
 * then every registered code file and whether a song uses it.
 */
#include "debug_listing.h"

#include <cstdio>

namespace vortil {
namespace {
// "%03d" shows a value as the signed 16-bit number its bits make.
int signed16(uint16_t value) { return static_cast<int16_t>(value); }
}  // namespace

void debug_output(const Model& model) {
    const AY_head& head = model.AYhead;
    // `no_of_songs` is the last song's index, so the bound is inclusive: one song gives 0.
    for (int x = 0; x <= head.no_of_songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        std::printf("Song %03d:%05u,%05u : %05u,%05u : %05u,%05u : %05u,%05u\n", x,
                    song.addr[0], song.len[0], song.addr[1], song.len[1], song.addr[2],
                    song.len[2], song.addr[3], song.len[3]);
        std::printf("Name    :%s", song.name);
        std::printf(x == head.first_song ? " (STARTSONG)\n" : "\n");
        // `areg` 0xFFFF prints as "-01" through `signed16`.
        std::printf("A=%03d : SP=%05u : INIT=%05u : INTER=%05u\n", signed16(song.areg), song.sp,
                    song.init, song.inter);
        for (int y = 0; y < kSlots; ++y) {
            uint16_t file = song.code_name_poi[y];
            if (file == kNone)
                std::printf("%03d: NONE\n", y);
            else
                std::printf("%03d: %03d -> %s\n", y, signed16(file), model.filename_list[file]);
        }
        std::printf("\n");
    }
    // Only the first `top_file` registry entries are filled.
    for (int x = 0; x < model.top_file; ++x)
        std::printf("%03d:%s - %s", x, model.filename_list[x],
                    model.filename_used[x] ? "USED\n" : "NOT USED\n");
}

}  // namespace vortil
