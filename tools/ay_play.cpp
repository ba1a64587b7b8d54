// SPDX-License-Identifier: GPL-3.0-or-later
// ay_play: loads an AY file as players do (with Game Music Emu) and reports
// what a player sees: the track count, each track's texts, length and fade,
// and for a track its level and dominant frequency over time. With --wav it
// renders the track for listening, as a player plays it: for the length
// the file gives the song, then its fade.
//
//   ay_play FILE                               tracks, texts, lengths and fades
//   ay_play FILE TRACK [TIME]                  level and frequency of the track
//   ay_play FILE TRACK [TIME] --wav OUT.wav    the track rendered
//   ay_play FILE --all [--wav OUT.wav]         every track (OUT-0.wav, OUT-1.wav, ...)
//   ay_play FILE TRACK [TIME] --wav -          the track's WAV on standard output
//   ay_play --help                             the usage (also -h)
//   ay_play --version                          the version
//
// TIME (or --seconds TIME) is seconds (2.5) or M:SS (0:05, 1:02.50); it
// replaces the song's length and fade. Without it a track plays for the
// length and fade its file gives it, or for as long as the player plays a
// song without a length. A track vortil's AY reader drops (players cannot
// load it) is refused with the reader's reason and never handed to Game
// Music Emu, and so is a file the reader refuses. The library gets the
// bytes the reader checked, from memory: the file is read once, and
// whatever replaces it meanwhile is never played.
//
// A WAV file is written beside its name and put in place whole (as vortil
// writes its files), never over the AY file being played; a write cut
// short (a full disk, a file size limit, a signal) leaves what was there.
//
// Texts from the file and names from the command line are shown as vortil
// shows them (escaping.h): in messages on standard error their control
// bytes always as \xHH; on standard output only when it is a terminal, so
// that a pipe gets the bytes of the file as they are.
//
// Exit status: 0 when it did what was asked, 2 when it could not (a message
// on standard error says why, with the usage text for wrong arguments),
// standard output that cannot be written included.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gme/gme.h>

#include "ay_input.h"
#include "ay_reader.h"
#include "chip_choice.h"
#include "escaping.h"
#include "file_io.h"
#include "gme_probe.h"
#include "line_syntax.h"
#include "model.h"
#include "temp_file.h"
#include "terminal.h"

namespace {

constexpr const char* kUsage =
    "usage: ay_play FILE [TRACK [TIME]] [--seconds TIME] [--wav OUT.wav]\n"
    "       ay_play FILE --all [--seconds TIME] [--wav OUT.wav]\n"
    "TIME: seconds (2.5) or M:SS (0:05); without it, the song's length and fade\n";
constexpr const char* kStdout = "-";  // --wav -: the WAV on standard output
// --help: the usage, then what each form does.
constexpr const char* kHelp =
    "\n"
    "ay_play FILE                  the tracks: texts, length and fade of each\n"
    "ay_play FILE TRACK [TIME]     the level and pitch of a track over time\n"
    "--wav OUT.wav                 the track rendered as players play it (-: on standard output)\n"
    "--all                         every track (--wav OUT.wav: OUT-0.wav, OUT-1.wav, ...)\n"
    "--help, -h                    this text\n"
    "--version                     the version of ay_play and of Game Music Emu\n"
    "Exit status: 0 when done, 2 when it could not be done (the message says why).\n";
constexpr double kMeasureFrom = 0.1;  // the first moments of a track are its set-up
constexpr int kFrameRate = 50;        // lengths and fades count frames of 1/50 s
constexpr int kMostSlices = 20;       // lines of a track's timeline
constexpr double kShortestSlice = 0.25;
constexpr double kChoiceBudget = 10;  // CPU seconds to see whether a track chooses a register first

struct Args {
    std::string path;
    bool has_track = false;
    bool all = false;
    int track = 0;
    bool has_seconds = false;
    double seconds = 0;
    std::string wav;
    bool terminal = false;  // standard output is a terminal: its texts escaped
};

// A name or text from the command line or the file in a message.
std::string in_message(const std::string& text) { return vortil::controls_escaped(text); }

bool whole_number(const std::string& text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return true;
}

bool plain_seconds(const std::string& text, double& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Seconds as "2.5" or as "M:SS" with seconds 00 to 59 and a fraction.
bool time_value(const std::string& text, double& value) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return plain_seconds(text, value);
    int minutes = 0;
    double seconds = 0;
    const std::string after = text.substr(colon + 1);
    if (!whole_number(text.substr(0, colon), minutes) || after.size() < 2 || after[0] < '0' || after[0] > '5' ||
        after[1] < '0' || after[1] > '9' || (after.size() > 2 && after[2] != '.') || !plain_seconds(after, seconds))
        return false;
    value = minutes * 60.0 + seconds;
    return true;
}

bool bad_time(const std::string& text) {
    std::fprintf(stderr, "ay_play: %s is not a number of seconds (nor M:SS)\n", in_message(text).c_str());
    return false;
}

// --help or -h (or --version) anywhere but as the value of an option
// asks for the usage (the version): the first of them.
const char* asks_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return "--help";
        if (arg == "--version") return "--version";
        if (arg == "--wav" || arg == "--seconds") ++i;
    }
    return nullptr;
}

// False (after the message) for arguments that ask for nothing sensible.
bool parse(int argc, char** argv, Args& args) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" || arg == "--seconds") {
            if (i + 1 >= argc)
                return std::fprintf(stderr, "ay_play: %s needs %s\n", arg.c_str(),
                                    arg == "--wav" ? "the name of a WAV file" : "a time"),
                       false;
            const std::string value = argv[++i];
            if (arg == "--wav") {
                args.wav = value;
            } else {
                if (!time_value(value, args.seconds)) return bad_time(value);
                args.has_seconds = true;
            }
        } else if (arg == "--all") {
            args.all = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return std::fprintf(stderr, "ay_play: unknown option %s\n", in_message(arg).c_str()), false;
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.empty() || plain.size() > 3) return false;
    args.path = plain[0];
    if (plain.size() > 1) {
        if (args.all) return std::fprintf(stderr, "ay_play: --all plays every track: give no track number\n"), false;
        if (!whole_number(plain[1], args.track))
            return std::fprintf(stderr, "ay_play: track %s is not a track number (0, 1, ...)\n",
                                in_message(plain[1]).c_str()),
                   false;
        args.has_track = true;
    }
    if (plain.size() > 2) {
        if (args.has_seconds) return std::fprintf(stderr, "ay_play: give the time once\n"), false;
        if (!time_value(plain[2], args.seconds)) return bad_time(plain[2]);
        args.has_seconds = true;
    }
    if (!args.wav.empty() && !args.has_track && !args.all)
        return std::fprintf(stderr, "ay_play: --wav needs a track number (or --all)\n"), false;
    if (args.has_seconds && !args.has_track && !args.all)
        return std::fprintf(stderr, "ay_play: a time needs a track number (or --all)\n"), false;
    if (args.wav == kStdout && args.all)
        return std::fprintf(stderr, "ay_play: --wav - writes one track to standard output: give a track number, "
                                    "not --all\n"),
               false;
    if (args.wav == kStdout && args.terminal)
        return std::fprintf(stderr, "ay_play: --wav - would write the WAV to the terminal: redirect standard output "
                                    "or give a file name\n"),
               false;
    return true;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%05.2f", static_cast<int>(seconds / 60),
                  seconds - 60 * static_cast<int>(seconds / 60));
    return text;
}

// What a player plays of a track: for how long, the fade at its end
// included.
struct Playing {
    double seconds = 0;
    double fade = 0;
};

// The file as players load it and as vortil's reader reads it.
struct Loaded {
    probe::FileInfo info;
    std::string bytes;
    vortil::AyFile ay;
    bool has_identity = false;
    vortil::FileIdentity identity;  // of the file read: no WAV goes over it
};

// The reader first: a file or track it refuses never reaches Game Music
// Emu, which may crash on it.
bool load(const std::string& path, Loaded& loaded) {
    vortil::AyInput in;
    if (const vortil::Outcome opened = vortil::open_ay_file(vortil::system_io(), path, in); !opened) {
        std::fprintf(stderr, "ay_play: %s: %s\n", in_message(path).c_str(), in_message(opened.reason()).c_str());
        return false;
    }
    loaded.ay = std::move(in.ay);
    loaded.bytes = std::move(in.bytes);
    loaded.has_identity = vortil::file_identity(path, loaded.identity).ok();
    loaded.info = probe::load_info(probe::InMemory{loaded.bytes}, [&loaded](int track) {
        return track < static_cast<int>(loaded.ay.songs.size()) && !loaded.ay.songs[track].dropped;
    });
    if (!loaded.info.error.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", in_message(path).c_str(), in_message(loaded.info.error).c_str());
        return false;
    }
    return true;
}

int list_tracks(const Loaded& loaded, bool terminal) {
    const std::vector<vortil::AySong>& songs = loaded.ay.songs;
    std::printf("tracks: %d\n", loaded.info.track_count);
    for (size_t t = 0; t < loaded.info.tracks.size(); ++t) {
        if (t < songs.size() && songs[t].dropped) {
            std::printf("%zu: not played: players cannot load it: %s\n", t, songs[t].dropped_why.c_str());
            continue;
        }
        const probe::TrackText& track = loaded.info.tracks[t];
        std::string length = "unknown", fade = "unknown";
        if (t < songs.size()) {
            length = vortil::length_with_frames(songs[t].song_length);
            fade = vortil::length_with_frames(songs[t].fade_length);
        }
        std::printf("%zu: song \"%s\" author \"%s\" comment \"%s\" length %s fade %s\n", t,
                    vortil::on_stdout(track.song, terminal).c_str(), vortil::on_stdout(track.author, terminal).c_str(),
                    vortil::on_stdout(track.comment, terminal).c_str(), length.c_str(), fade.c_str());
    }
    return 0;
}

// How long track plays, or false (after the message) when it cannot.
bool playing_of(const Args& args, const Loaded& loaded, int track, Playing& playing) {
    if (track >= loaded.info.track_count || track >= static_cast<int>(loaded.ay.songs.size())) {
        std::fprintf(stderr, "ay_play: %s: there is no track %d: the tracks are 0 to %d\n",
                     in_message(args.path).c_str(), track, loaded.info.track_count - 1);
        return false;
    }
    const vortil::AySong& song = loaded.ay.songs.at(static_cast<size_t>(track));
    if (song.dropped) {
        std::fprintf(stderr, "ay_play: %s: track %d is not played: players cannot load it: %s\n",
                     in_message(args.path).c_str(), track, in_message(song.dropped_why).c_str());
        return false;
    }
    if (args.has_seconds) {
        playing.seconds = args.seconds;
    } else if (song.song_length > 0) {
        playing.fade = static_cast<double>(song.fade_length) / kFrameRate;
        playing.seconds = static_cast<double>(song.song_length) / kFrameRate + playing.fade;
    } else {
        // No length: as long as the player plays a song without one.
        playing.seconds = loaded.info.tracks.at(static_cast<size_t>(track)).play_ms / 1000.0;
    }
    // A song that writes the chip before it chooses a register makes Game
    // Music Emu write a register it never set up, and it stops the whole
    // program on that; the song is run here first on the library's own
    // machine (its ports, its clock), as long as it is to play or up to its
    // first choice. A run the budget cuts short proves nothing: not played.
    vortil::emu::Caps caps;
    caps.budget_seconds = kChoiceBudget;
    caps.machine = vortil::emu::kPlayerLibrary;
    const auto frames = static_cast<int32_t>(std::ceil(playing.seconds * kFrameRate)) + 1;
    const vortil::emu::ChipChoice choice = vortil::emu::chip_written_first(loaded.bytes, loaded.ay, track, frames, caps);
    if (choice == vortil::emu::ChipChoice::kWrittenFirst) {
        std::fprintf(stderr,
                     "ay_play: %s: track %d is not played: it writes to the AY chip before it chooses a register, "
                     "which Game Music Emu does not survive\n",
                     in_message(args.path).c_str(), track);
        return false;
    }
    if (choice == vortil::emu::ChipChoice::kUnfinished) {
        std::fprintf(stderr,
                     "ay_play: %s: track %d is not played: it could not be run to its end within %.0f s of CPU time, "
                     "to see whether Game Music Emu survives it\n",
                     in_message(args.path).c_str(), track, kChoiceBudget);
        return false;
    }
    return true;
}

std::string wav_name(const Args& args, int track) {
    if (!args.all) return args.wav;
    std::string base = args.wav;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".wav") == 0) base.resize(base.size() - 4);
    return base + "-" + std::to_string(track) + ".wav";
}

// The WAV of a track on standard output.
bool render_to_stdout(const Args& args, const Loaded& loaded, int track, const Playing& playing) {
    if (std::fflush(stdout) != 0) return false;  // nothing of ours may come after the WAV's first bytes
    vortil::Outcome written;
    const std::string err = probe::render_wav(probe::InMemory{loaded.bytes}, track, playing.seconds, playing.fade,
                                              [&written](const char* data, size_t size) {
                                                  written = vortil::write_all(vortil::system_io(), 1, data, size);
                                                  return written.ok();
                                              });
    if (!written) {
        std::fprintf(stderr, "ay_play: cannot write the WAV to standard output: %s\n", written.reason().c_str());
        return false;
    }
    if (!err.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", in_message(args.path).c_str(), in_message(err).c_str());
        return false;
    }
    return true;
}

// The WAV of a track written into a temporary beside its name and put in
// place whole.
bool render(const Args& args, const Loaded& loaded, int track, const Playing& playing) {
    if (args.wav == kStdout) return render_to_stdout(args, loaded, track, playing);
    const std::string wav = wav_name(args, track);
    const std::string shown = in_message(wav);
    vortil::FileIdentity there;
    if (loaded.has_identity && vortil::file_identity(vortil::native_path(wav), there) && there == loaded.identity) {
        std::fprintf(stderr, "ay_play: %s: not written: it is the AY file being played\n", shown.c_str());
        return false;
    }
    vortil::TempFile temp(vortil::system_io());
    if (!temp.create(vortil::native_path(wav), vortil::Commit::kReplace)) {
        std::fprintf(stderr, "ay_play: %s: cannot create %s\n", in_message(args.path).c_str(), shown.c_str());
        return false;
    }
    vortil::Outcome written;
    const std::string err = probe::render_wav(probe::InMemory{loaded.bytes}, track, playing.seconds, playing.fade,
                                              [&](const char* data, size_t size) {
                                                  written = vortil::write_all(vortil::system_io(), temp.fd(), data, size);
                                                  return written.ok();
                                              });
    if (written && err.empty()) written = temp.finish();
    if (written && err.empty()) written = temp.commit();
    if (!written || !err.empty()) {
        temp.discard();  // whatever was at the name stays as it was
        if (!written)
            std::fprintf(stderr, "ay_play: %s: cannot write %s: %s\n", in_message(args.path).c_str(), shown.c_str(),
                         written.reason().c_str());
        else
            std::fprintf(stderr, "ay_play: %s: %s\n", in_message(args.path).c_str(), in_message(err).c_str());
        return false;
    }
    std::printf("wrote %s (%.1f s of track %d", vortil::on_stdout(wav, args.terminal).c_str(), playing.seconds, track);
    if (playing.fade > 0) std::printf(", the last %.1f s fading", playing.fade);
    std::printf(")\n");
    return true;
}

// The level and pitch of the track from its start on: the first line is
// the start of the window, a short timeline follows (each slice's level,
// and its pitch at its start: over its first quarter second).
bool measure(const Args& args, const Loaded& loaded, int track, const Playing& playing) {
    if (!(playing.seconds > kMeasureFrom)) {
        std::fprintf(stderr, "ay_play: a track is measured from %.1f s on: give more seconds than that\n",
                     kMeasureFrom);
        return false;
    }
    const double window = playing.seconds - kMeasureFrom;
    const double step = std::max(kShortestSlice, window / kMostSlices);
    const std::vector<probe::Slice> slices =
        probe::timeline(probe::InMemory{loaded.bytes}, track, kMeasureFrom, playing.seconds, step, kShortestSlice);
    if (!slices.front().tone.error.empty()) {
        std::fprintf(stderr, "ay_play: %s: %s\n", in_message(args.path).c_str(),
                     in_message(slices.front().tone.error).c_str());
        return false;
    }
    const probe::Tone& start = slices.front().tone;
    std::printf("track %d: level %.3f, frequency %.1f Hz\n", track, start.level, start.frequency);
    for (const probe::Slice& slice : slices)
        std::printf("  %s to %s: level %.3f, frequency %.1f Hz\n", seconds_text(slice.from_s).c_str(),
                    seconds_text(slice.to_s).c_str(), slice.tone.level, slice.tone.frequency);
    return true;
}

bool play_track(const Args& args, const Loaded& loaded, int track) {
    Playing playing;
    if (!playing_of(args, loaded, track, playing)) return false;
    return args.wav.empty() ? measure(args, loaded, track, playing) : render(args, loaded, track, playing);
}

// Standard output flushed: status 2 (after the message) when it could not
// be written, whatever the run did.
int finished(int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "ay_play: cannot write standard output%s%s\n", errno != 0 ? ": " : "",
                 errno != 0 ? std::strerror(errno) : "");
    return 2;
}

int run(int argc, char** argv) {
    if (const char* asked = asks_help(argc, argv)) {
        if (std::string(asked) == "--version") {
            std::printf("ay_play (%s), Game Music Emu %d.%d.%d\n", vortil::version_no, GME_VERSION >> 16,
                        (GME_VERSION >> 8) & 0xFF, GME_VERSION & 0xFF);
        } else {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
        }
        return 0;
    }
    Args args;
    args.terminal = vortil::stdout_is_terminal();
    if (!parse(argc, argv, args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Loaded loaded;
    if (!load(args.path, loaded)) return 2;
    if (args.all) {
        bool ok = true;
        for (int t = 0; t < loaded.info.track_count; ++t) ok = play_track(args, loaded, t) && ok;
        return ok ? 0 : 2;
    }
    if (!args.has_track) return list_tracks(loaded, args.terminal);
    return play_track(args, loaded, args.track) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) { return finished(run(argc, argv)); }
