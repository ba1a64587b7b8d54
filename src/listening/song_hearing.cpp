// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_hearing.h"

#include <vector>

#include "song_picture.h"
#include "song_run.h"
#include "song_timeline.h"

namespace vortil {

HeardSong hear_song(const std::string& label, const std::string& bytes, const AyFile& ay, int song,
                    const emu::Caps& caps, Hearing wants) {
    const AySong& s = ay.songs[static_cast<size_t>(song)];
    emu::LengthWatch length(caps);
    emu::CheckWatch check(bytes, ay, song, caps);
    // The picture's frames are known once the length is: until then every
    // frame is kept.
    emu::TimelineWatch timeline(
        [&] { return length.done() ? picture_frames(length.length(), s.song_length) : emu::kNotFound; });
    // The length before the timeline, which asks it how many frames it wants.
    std::vector<emu::SongWatch*> watches;
    if (wants.length || wants.picture) watches.push_back(&length);
    if (wants.picture) watches.push_back(&timeline);
    if (wants.check) watches.push_back(&check);
    emu::run_song(bytes, ay, song, caps, watches);

    HeardSong out;
    out.length = length.length();
    out.check = check.result();
    if (wants.picture) {
        PictureOf what;
        what.label = label;
        what.song = song;
        what.name = ay_text(bytes, s.name);
        what.stored = s.song_length;
        what.length = out.length;
        what.frames = picture_frames(out.length, s.song_length);
        what.caps = caps;
        out.svg = song_svg(what, timeline.timeline());
    }
    return out;
}

}  // namespace vortil
