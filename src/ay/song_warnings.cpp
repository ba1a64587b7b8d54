// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_warnings.h"

#include <string>
#include <vector>

#include "format.h"
#include "messages.h"
#include "player_setup.h"
#include "song_values.h"

namespace vortil {

namespace {

// A call of init that misses the song's code: where it is said (the line
// that set the address), the address, where it slides to (0: nowhere),
// and the songs it is true of, in order.
struct InitMiss {
    unsigned long line;
    uint16_t init;
    uint16_t slides_to;
    std::vector<int> songs;
};

// "song 3", "songs 0 to 2", "songs 1, 4 and 7".
std::string songs_named(const std::vector<int>& songs) {
    if (songs.size() == 1) return format("song %d", songs[0]);
    const bool run = songs.back() - songs.front() + 1 == static_cast<int>(songs.size());
    if (run && songs.size() > 2) return format("songs %d to %d", songs.front(), songs.back());
    std::string out = "songs";
    for (size_t k = 0; k < songs.size(); ++k)
        out += format(k == 0 ? " %d" : k + 1 == songs.size() ? " and %d" : ", %d", songs[k]);
    return out;
}

// Every song whose call of init misses its code, grouped by what is said:
// an address that alljpaddr gave many songs is one mistake, said once.
std::vector<InitMiss> init_misses(const Model& model, const DescriptionLines& lines) {
    std::vector<InitMiss> misses;
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        if (loaded_blocks(song) == 0) continue;  // players refuse the song: nothing of it runs
        const SongValues start = song_values(song);
        const uint16_t init = init_called(start);
        if (!call_misses_the_song(start, init)) continue;
        const unsigned long line = lines.init[x] != 0 ? lines.init[x] : lines.song[x];
        const uint16_t slides = init_slides_to(start, init);
        bool added = false;
        for (InitMiss& miss : misses)
            if (!added && miss.line == line && miss.init == init && miss.slides_to == slides) {
                miss.songs.push_back(x);
                added = true;
            }
        if (!added) misses.push_back({line, init, slides, {x}});
    }
    return misses;
}

}  // namespace

void warn_about_songs(const Model& model, const DescriptionLines& lines, Warnings& warnings) {
    const std::vector<InitMiss> misses = init_misses(model, lines);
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
        // Said with the first song it is true of.
        for (const InitMiss& miss : misses) {
            if (miss.songs.front() != x) continue;
            const std::string songs = songs_named(miss.songs);
            if (miss.slides_to != 0)
                warnings.at(miss.line, songs + ": " + format(msg::kFindInitSlides, unsigned{miss.init},
                                                             unsigned{miss.slides_to}));
            else
                warnings.at(miss.line, format(msg::kWarnInitNowhere, songs.c_str(), unsigned{miss.init}));
        }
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
