// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_warnings.h"

#include "format.h"
#include "messages.h"
#include "player_setup.h"
#include "song_values.h"

namespace vortil {

void warn_about_songs(const Model& model, const DescriptionLines& lines, Warnings& warnings) {
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        const unsigned long line = lines.song[x];
        const int loaded = loaded_blocks(song);
        // The list ends at an address that a line wrote as 0: say so there.
        bool zero_shown = lines.zero_address[x] == 0;
        auto show_zero = [&] {
            if (!zero_shown)
                warnings.at(lines.zero_address[x], format(msg::kWarnZeroAddress, loaded + 1, x));
            zero_shown = true;
        };
        if (loaded == 0) {
            warnings.at(line, format(msg::kWarnNoBlock, x));
            show_zero();
        }
        for (int y = loaded + 1; y < kSlots; ++y) {
            if (song.addr[y] == 0) continue;
            warnings.at(line, format(msg::kWarnGap, x, y + 1, loaded + 1));
            show_zero();
        }
        for (int y = 0; y < loaded; ++y)
            if (uint32_t{song.addr[y]} + song.len[y] > 0x10000u)
                warnings.at(line, format(msg::kWarnPastEnd, x, y + 1, unsigned{song.len[y]},
                                         unsigned{song.addr[y]}));
        for (int y = 0; y < loaded; ++y) {
            for (int z = y + 1; z < loaded; ++z) {
                const uint32_t a = song.addr[y], a_end = a + song.len[y];
                const uint32_t b = song.addr[z], b_end = b + song.len[z];
                if (a < a_end && b < b_end && a < b_end && b < a_end)
                    warnings.at(line, format(msg::kWarnOverlap, x, y + 1, z + 1));
            }
        }
        if (loaded == 0) continue;  // players refuse the song: nothing of it runs
        const SongValues start = song_values(song);
        if (call_misses_the_song(start, init_called(start)))
            warnings.at(line, format(msg::kWarnInitNowhere, x, unsigned{init_called(start)}));
        // Interrupt 0 is no address: the song installs its own handler.
        if (song.inter != 0 && call_misses_the_song(start, song.inter))
            warnings.at(line, format(msg::kWarnInterruptNowhere, x, unsigned{song.inter}));
        const int pushed = block_under_first_push(start);
        if (pushed >= 0)
            warnings.at(line, format(msg::kWarnStackInBlock, x, unsigned{song.sp}, pushed + 1,
                                     unsigned{song.addr[pushed]}));
    }
}

}  // namespace vortil
