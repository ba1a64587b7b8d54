// SPDX-License-Identifier: GPL-3.0-or-later
#include "auto_length.h"

#include <algorithm>

#include "format.h"
#include "length_text.h"
#include "messages.h"
#include "song_length.h"
#include "song_runs.h"

namespace vortil {

using msg::format;

// A nonzero budget always wins. With 0, kNoLimit sets the budget to 0, which means no limit, while
// kDefaultBudget keeps whatever budget a fresh emu::Caps holds. For example, run_caps(5) gives 5,
// run_caps(0) gives the default, and run_caps(0, Unbudgeted::kNoLimit) gives 0.
emu::Caps run_caps(unsigned budget_seconds, Unbudgeted unbudgeted) {
    emu::Caps caps;
    if (budget_seconds != 0)
        caps.budget_seconds = budget_seconds;
    else if (unbudgeted == Unbudgeted::kNoLimit)
        caps.budget_seconds = 0;  // emu::Caps: 0 is no limit
    return caps;
}

void measure_auto_lengths(Model& model, const DescriptionLines& lines, const std::string& ay_bytes, Warnings& warnings,
                          std::vector<std::string>& measured, unsigned jobs, unsigned budget_seconds) {
    AyFile ay;
    // When the bytes do not read as an AY file, nothing is touched, including measured.
    if (!read_ay_file(ay_bytes, ay)) return;  // the file this model makes: it reads
    std::vector<int> songs;
    // Only songs marked songlen_auto that the read file also holds are run: x stops at no_of_songs
    // and below ay.songs.size().
    for (int x = 0; x <= model.AYhead.no_of_songs && static_cast<size_t>(x) < ay.songs.size(); ++x)
        if (model.SONG[x].songlen_auto) songs.push_back(x);
    // No budget unless one is given: a build gives the same bytes on every machine.
    const emu::Caps caps = run_caps(budget_seconds, Unbudgeted::kNoLimit);
    std::vector<emu::SongLength> lengths(songs.size());
    // Each job writes only its own slot lengths[j], so runs in parallel share no result.
    run_all(warnings.console(), songs.size(), jobs, [&](size_t j) { lengths[j] = emu::measure_song(ay_bytes, ay, songs[j], caps); });
    // Holds one slot per song 0..no_of_songs, with empty text for songs not measured. For example,
    // no_of_songs 2 gives three slots.
    measured.assign(static_cast<size_t>(model.AYhead.no_of_songs) + 1, std::string());
    for (size_t j = 0; j < songs.size(); ++j) {
        const int x = songs[j];
        const std::string heard = heard_text(lengths[j], caps);
        measured[static_cast<size_t>(x)] = heard;
        if (lengths[j].suggested != emu::kNotFound) {
            // The suggested length is clamped into 16 bits, so 70000 is stored as 65535.
            model.SONG[x].songlen = static_cast<uint16_t>(std::clamp<int32_t>(lengths[j].suggested, 0, 0xFFFF));
            // A loop stops at full volume where nothing fades it: the
            // suggested fade, unless the description gave one.
            if (lengths[j].heard == emu::Heard::kLoop && lengths[j].fade > 0 && model.SONG[x].fadelen == 0)
                model.SONG[x].fadelen = static_cast<uint16_t>(std::clamp<int32_t>(lengths[j].fade, 0, 0xFFFF));
            continue;
        }
        // When no length is found the song gets 0, and the warning at its description line carries
        // the heard text that says why.
        model.SONG[x].songlen = 0;
        warnings.at(lines.song[x], format(msg::kAutoLength, x, heard.c_str()));
    }
}

std::string measured_length_remark(const std::string& bytes, const AyFile& ay, int song, unsigned budget_seconds) {
    const emu::Caps caps = run_caps(budget_seconds);
    const emu::SongLength length = emu::measure_song(bytes, ay, song, caps);
    // An empty remark stands for no length found. Otherwise the remark shows what was heard and
    // the suggested length as a time.
    if (length.suggested == emu::kNotFound) return "";
    return format(msg::kRemarkMeasured, heard_text(length, caps).c_str(), time_of(length.suggested).c_str());
}

}  // namespace vortil
