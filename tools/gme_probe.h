// SPDX-License-Identifier: GPL-3.0-or-later
// Player client: loads AY files with Game Music Emu, the reader inside many
// AY players, and measures what a track sounds like.
#ifndef VORTIL_TOOLS_GME_PROBE_H
#define VORTIL_TOOLS_GME_PROBE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace probe {

// A file's bytes, handed to the library from memory: what the caller read
// and checked is what plays, whatever happens to the file meanwhile. The
// bytes must outlive the call.
struct InMemory {
    const std::string& bytes;
};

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
FileInfo load_info(const InMemory& file, const std::function<bool(int)>& asks = nullptr);

struct Tone {
    std::string error;
    double level = 0;      // RMS of the left channel, 0 to 1
    double frequency = 0;  // strongest frequency between 40 and 5000 Hz
};

// Renders track from start_s to end_s (seconds from the start of the track)
// and measures the part between them.
Tone measure(const std::string& path, int track, double start_s, double end_s);
Tone measure(const InMemory& file, int track, double start_s, double end_s);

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
std::vector<Slice> timeline(const InMemory& file, int track, double start_s, double end_s, double step_s,
                            double pitch_s);

// Renders seconds of track as a 16-bit stereo WAV file at 44100 Hz and
// hands its bytes to write, in order, a piece at a time; "" or an error.
// With fade_s above 0 the last fade_s seconds fade out linearly to
// silence, as players end a song whose file gives it a fade. When write
// returns false nothing more is written and the result is kWriteFailed
// (the writer knows why).
constexpr const char* kWriteFailed = "the WAV file could not be written";
using Writer = std::function<bool(const char* data, size_t size)>;
std::string render_wav(const InMemory& file, int track, double seconds, double fade_s, const Writer& write);

}  // namespace probe

#endif
