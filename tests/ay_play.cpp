// ay_play: loads an AY file with Game Music Emu and reports what a player
// sees: the track count, each track's texts, and for one track its level
// and dominant frequency. With --wav it renders the track for listening.
//
//   ay_play FILE                      track count and texts
//   ay_play FILE TRACK [SECONDS]      level and frequency of the track
//   ay_play FILE TRACK SECONDS --wav OUT.wav
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gme_probe.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ay_play FILE [TRACK [SECONDS] [--wav OUT.wav]]\n");
        return 1;
    }
    std::string path = argv[1];
    if (argc == 2) {
        probe::FileInfo info = probe::load_info(path);
        if (!info.error.empty()) {
            std::fprintf(stderr, "ay_play: %s: %s\n", path.c_str(), info.error.c_str());
            return 2;
        }
        std::printf("tracks: %d\n", info.track_count);
        for (size_t t = 0; t < info.tracks.size(); ++t)
            std::printf("%zu: song \"%s\" author \"%s\" comment \"%s\"\n", t,
                        info.tracks[t].song.c_str(), info.tracks[t].author.c_str(),
                        info.tracks[t].comment.c_str());
        return 0;
    }
    int track = std::atoi(argv[2]);
    double seconds = argc > 3 ? std::atof(argv[3]) : 1.0;
    if (argc > 5 && std::string(argv[4]) == "--wav") {
        std::string err = probe::render_wav(path, track, seconds, argv[5]);
        if (!err.empty()) {
            std::fprintf(stderr, "ay_play: %s\n", err.c_str());
            return 2;
        }
        std::printf("wrote %s (%.1f s of track %d)\n", argv[5], seconds, track);
        return 0;
    }
    probe::Tone tone = probe::measure(path, track, 0.1, seconds);
    if (!tone.error.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", path.c_str(), tone.error.c_str());
        return 2;
    }
    std::printf("track %d: level %.3f, frequency %.1f Hz\n", track, tone.level, tone.frequency);
    return 0;
}
