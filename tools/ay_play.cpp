// SPDX-License-Identifier: GPL-3.0-or-later
// ay_play: loads an AY file as players do (with Game Music Emu) and reports
// what a player sees: the track count, each track's texts, length and fade,
// and for one track its level and dominant frequency. With --wav it renders
// the track for listening.
//
//   ay_play FILE                          tracks, texts, lengths and fades
//   ay_play FILE TRACK [SECONDS]          level and frequency of the track
//   ay_play FILE TRACK [SECONDS] --wav OUT.wav
//
// Exit status: 0 when it did what was asked, 2 when it could not (a message
// on standard error says why, with the usage text for wrong arguments).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "gme_probe.h"
#include "line_syntax.h"

namespace {

constexpr const char* kUsage = "usage: ay_play FILE [TRACK [SECONDS]] [--wav OUT.wav]\n";
constexpr double kMeasureFrom = 0.1;  // the first moments of a track are its set-up

struct Args {
    std::string path;
    bool has_track = false;
    int track = 0;
    double seconds = 1.0;
    std::string wav;
};

bool whole_number(const std::string& text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return true;
}

bool seconds_value(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// False (after the message) for arguments that ask for nothing sensible.
bool parse(int argc, char** argv, Args& args) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav") {
            if (i + 1 >= argc) return std::fprintf(stderr, "ay_play: --wav needs the name of a WAV file\n"), false;
            args.wav = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return std::fprintf(stderr, "ay_play: unknown option %s\n", arg.c_str()), false;
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.empty() || plain.size() > 3) return false;
    args.path = plain[0];
    if (plain.size() > 1) {
        if (!whole_number(plain[1], args.track))
            return std::fprintf(stderr, "ay_play: track %s is not a track number (0, 1, ...)\n", plain[1].c_str()), false;
        args.has_track = true;
    }
    if (plain.size() > 2 && !seconds_value(plain[2], args.seconds))
        return std::fprintf(stderr, "ay_play: %s is not a number of seconds\n", plain[2].c_str()), false;
    if (!args.wav.empty() && !args.has_track)
        return std::fprintf(stderr, "ay_play: --wav needs a track number\n"), false;
    return true;
}

// The songs' lengths and fades as the file gives them, read by vortil's own
// reader (players do not report the fade), in the form /info shows them.
// Empty when it refuses the file; a song it dropped has none.
std::vector<vortil::AySong> songs_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vortil::AyFile ay;
    std::string why;
    if (!in.bad() && vortil::read_ay_file(bytes, ay, why)) return ay.songs;
    return {};
}

int list_tracks(const std::string& path) {
    const probe::FileInfo info = probe::load_info(path);
    if (!info.error.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", path.c_str(), info.error.c_str());
        return 2;
    }
    const std::vector<vortil::AySong> songs = songs_of(path);
    std::printf("tracks: %d\n", info.track_count);
    for (size_t t = 0; t < info.tracks.size(); ++t) {
        const probe::TrackText& track = info.tracks[t];
        std::string length = "unknown", fade = "unknown";
        if (t < songs.size() && !songs[t].dropped) {
            length = vortil::length_with_frames(songs[t].song_length);
            fade = vortil::length_with_frames(songs[t].fade_length);
        }
        std::printf("%zu: song \"%s\" author \"%s\" comment \"%s\" length %s fade %s\n", t, track.song.c_str(),
                    track.author.c_str(), track.comment.c_str(), length.c_str(), fade.c_str());
    }
    return 0;
}

int play_track(const Args& args, int track_count) {
    if (args.track >= track_count) {
        std::fprintf(stderr, "ay_play: %s: there is no track %d: the tracks are 0 to %d\n", args.path.c_str(),
                     args.track, track_count - 1);
        return 2;
    }
    if (!args.wav.empty()) {
        const std::string err = probe::render_wav(args.path, args.track, args.seconds, args.wav);
        if (!err.empty()) {
            std::fprintf(stderr, "ay_play: %s: %s\n", args.path.c_str(), err.c_str());
            return 2;
        }
        std::printf("wrote %s (%.1f s of track %d)\n", args.wav.c_str(), args.seconds, args.track);
        return 0;
    }
    if (!(args.seconds > kMeasureFrom)) {
        std::fprintf(stderr, "ay_play: a track is measured from %.1f s on: give more seconds than that\n",
                     kMeasureFrom);
        return 2;
    }
    const probe::Tone tone = probe::measure(args.path, args.track, kMeasureFrom, args.seconds);
    if (!tone.error.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", args.path.c_str(), tone.error.c_str());
        return 2;
    }
    std::printf("track %d: level %.3f, frequency %.1f Hz\n", args.track, tone.level, tone.frequency);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!args.has_track) return list_tracks(args.path);
    const probe::FileInfo info = probe::load_info(args.path);
    if (!info.error.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", args.path.c_str(), info.error.c_str());
        return 2;
    }
    return play_track(args, info.track_count);
}
