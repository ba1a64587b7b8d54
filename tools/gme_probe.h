// SPDX-License-Identifier: GPL-3.0-or-later
// Player client: loads AY files with Game Music Emu, the reader inside many
// AY players, and measures what a track sounds like.
#ifndef VORTIL_TOOLS_GME_PROBE_H
#define VORTIL_TOOLS_GME_PROBE_H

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

FileInfo load_info(const std::string& path);

struct Tone {
    std::string error;
    double level = 0;      // RMS of the left channel, 0 to 1
    double frequency = 0;  // strongest frequency between 40 and 5000 Hz
};

// Renders track from start_s to end_s (seconds from the start of the track)
// and measures the part between them.
Tone measure(const std::string& path, int track, double start_s, double end_s);

// Renders seconds of track into a 16-bit stereo WAV file; "" or an error.
std::string render_wav(const std::string& path, int track, double seconds,
                       const std::string& wav_path);

}  // namespace probe

#endif
