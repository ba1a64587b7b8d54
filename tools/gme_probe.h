// SPDX-License-Identifier: GPL-3.0-or-later
// Player client: loads AY files with Game Music Emu, the reader inside many
// AY players, and measures what a track sounds like.
#ifndef VORTIL_TOOLS_GME_PROBE_H
#define VORTIL_TOOLS_GME_PROBE_H

#include <functional>
#include <string>
#include <vector>

namespace probe {

struct TrackText {
    std::string song, author, comment;
    int length_ms = -1;  // the length the file gives the track (0 or less: none)
    int play_ms = -1;    // how long a player plays it: that length, or its default
};

struct FileInfo {
    std::string error;  // empty when the file loaded
    int track_count = 0;
    std::vector<TrackText> tracks;
};

// The file's tracks; the texts of a track only when asks(track) says so
// (a track a player cannot load is best not touched): empty otherwise.
FileInfo load_info(const std::string& path, const std::function<bool(int)>& asks = nullptr);

struct Tone {
    std::string error;
    double level = 0;      // RMS of the left channel, 0 to 1
    double frequency = 0;  // strongest frequency between 40 and 5000 Hz
};

// Renders track from start_s to end_s (seconds from the start of the track)
// and measures the part between them.
Tone measure(const std::string& path, int track, double start_s, double end_s);

// One part of a track as measure() measures it.
struct Slice {
    double from_s = 0, to_s = 0;
    Tone tone;
};

// Renders track up to end_s once and measures it in consecutive slices of
// step_s from start_s on (the last one ends at end_s): the level of each
// slice, and its pitch over its first pitch_s seconds. On failure one
// slice whose tone carries the error.
std::vector<Slice> timeline(const std::string& path, int track, double start_s, double end_s, double step_s,
                            double pitch_s);

// Renders seconds of track into a 16-bit stereo WAV file; "" or an error.
// With fade_s above 0 the last fade_s seconds fade out linearly to
// silence, as players end a song whose file gives it a fade.
std::string render_wav(const std::string& path, int track, double seconds,
                       const std::string& wav_path, double fade_s = 0);

}  // namespace probe

#endif
