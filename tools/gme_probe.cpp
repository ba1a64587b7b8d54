// SPDX-License-Identifier: GPL-3.0-or-later
#include "gme_probe.h"

#include <gme/gme.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace probe {
namespace {

// Sample rate handed to the library when a file is opened; it also converts seconds to frames and
// fills the WAV header.
constexpr int kRate = 44100;
// Caps the buffer render allocates: 3600 s gives 158,760,000 frames, 317,520,000 shorts, about 635
// MB.
constexpr double kMaxSeconds = 3600;

// Emu frees the emulator through gme_delete, so every early return in render and info_of releases
// it.
struct EmuDeleter {
    void operator()(Music_Emu* emu) const { gme_delete(emu); }
};
using Emu = std::unique_ptr<Music_Emu, EmuDeleter>;

// Where the library takes a file from: its name (the library reads it) or
// bytes in memory.
struct Source {
    // Exactly one of the two is set; open tests bytes first and otherwise uses path.
    const std::string* path = nullptr;
    const std::string* bytes = nullptr;
};
// A Source only points at the caller's strings, so they must outlive the call that uses it.
Source named(const std::string& path) { return {&path, nullptr}; }
Source held(const InMemory& file) { return {nullptr, &file.bytes}; }

// Returns "" on success or the library's error text; emu is reset to raw before the error is
// looked at.
std::string open(const Source& from, Emu& emu) {
    Music_Emu* raw = nullptr;
    gme_err_t err = nullptr;
    if (from.bytes != nullptr) {
        // Empty bytes are refused here with our own message, before the library sees them.
        if (from.bytes->empty()) return "the file is empty";
        err = gme_open_data(from.bytes->data(), static_cast<long>(from.bytes->size()), &raw, kRate);
    } else {
        err = gme_open_file(from.path->c_str(), &raw, kRate);
    }
    emu.reset(raw);
    // gme_err_t is a C string where null means success, mapped to "".
    return err ? err : "";
}

// Renders seconds of a track as interleaved stereo samples.
std::string render(const Source& from, int track, double seconds, std::vector<short>& out) {
    // Written as !(seconds > 0) so that NaN is refused as well.
    if (!(seconds > 0) || seconds > kMaxSeconds) return "the time to render must be above 0 and at most 3600 seconds";
    Emu emu;
    std::string err = open(from, emu);
    if (!err.empty()) return err;
    // Keeps the library's silence handling from ending the track early during a quiet stretch.
    gme_ignore_silence(emu.get(), 1);
    if (gme_err_t e = gme_start_track(emu.get(), track)) return e;
    // The frame count is truncated, and gme_play counts samples, not frames: 1.5 s gives 66150
    // frames, so 132300 shorts.
    out.assign(static_cast<size_t>(seconds * kRate) * 2, 0);
    if (gme_err_t e = gme_play(emu.get(), static_cast<int>(out.size()), out.data())) return e;
    return "";
}

// Goertzel recurrence: returns the squared magnitude of the single frequency bin at freq over all
// of x.
double goertzel_power(const std::vector<double>& x, double freq) {
    double w = 2 * M_PI * freq / kRate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (double v : x) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

}  // namespace

// tracks gets one entry per track index; a track that asks refuses gets a default TrackText (empty
// texts, -1 lengths). A null asks means every track. If reading a track's info fails, the error is
// set and tracks stays partly filled.
static FileInfo info_of(const Source& from, const std::function<bool(int)>& asks) {
    FileInfo info;
    Emu emu;
    info.error = open(from, emu);
    if (!info.error.empty()) return info;
    info.track_count = gme_track_count(emu.get());
    for (int t = 0; t < info.track_count; ++t) {
        if (asks && !asks(t)) {
            info.tracks.emplace_back();
            continue;
        }
        gme_info_t* ti = nullptr;
        if (gme_err_t e = gme_track_info(emu.get(), &ti, t)) {
            info.error = e;
            return info;
        }
        // The strings are copied before gme_free_info releases ti.
        info.tracks.push_back({ti->song, ti->author, ti->comment, ti->length, ti->play_length});
        gme_free_info(ti);
    }
    return info;
}

namespace {

// The level of the left channel's samples [from, to) (sample frames) of
// stereo, and their pitch over the first pitch_most of them (the search
// costs some 2500 passes over the samples it looks at).
Tone tone_of(const std::vector<short>& stereo, size_t from, size_t to, size_t pitch_most = SIZE_MAX) {
    Tone tone;
    std::vector<double> left;
    // Even indices are the left channel; a `to` past the buffer is clipped by stereo.size().
    for (size_t i = from * 2; i < stereo.size() && i < to * 2; i += 2) left.push_back(stereo[i] / 32768.0);
    if (left.empty()) {  // a level of no samples would be 0/0
        tone.error = "nothing to measure: the end is not after the start";
        return tone;
    }
    // The mean is removed so that a DC offset counts toward neither level nor pitch.
    double mean = 0, sum = 0;
    for (double v : left) mean += v;
    mean /= static_cast<double>(left.size());
    for (double& v : left) {
        v -= mean;
        sum += v * v;
    }
    tone.level = std::sqrt(sum / static_cast<double>(left.size()));
    // 1e-4 is about -80 dBFS; frequency then stays 0.
    if (tone.level < 1e-4) return tone;  // silence has no pitch
    // Truncation comes after the level, so the level still covers the whole range.
    if (left.size() > pitch_most) left.resize(pitch_most);
    double best = 0, best_power = -1;
    // A coarse sweep of 2481 frequencies; strict > keeps the lowest frequency on a tie.
    for (double f = 40; f <= 5000; f += 2) {
        double p = goertzel_power(left, f);
        if (p > best_power) best_power = p, best = f;
    }
    // Refines around the coarse peak in 0.05 Hz steps, 81 more passes.
    for (double f = best - 2; f <= best + 2; f += 0.05) {
        double p = goertzel_power(left, f);
        if (p > best_power) best_power = p, best = f;
    }
    tone.frequency = best;
    return tone;
}

// Truncates: 0.5 s gives frame 22050.
size_t frame_at(double seconds) { return static_cast<size_t>(seconds * kRate); }

}  // namespace

namespace {

// Renders from the track's start up to end_s, then measures from start_s to the end of the buffer;
// start_s at or past end_s gives tone_of's error.
Tone measured(const Source& from, int track, double start_s, double end_s) {
    std::vector<short> stereo;
    Tone tone;
    tone.error = render(from, track, end_s, stereo);
    if (!tone.error.empty()) return tone;
    return tone_of(stereo, frame_at(start_s), stereo.size() / 2);
}

std::vector<Slice> sliced(const Source& from, int track, double start_s, double end_s, double step_s,
                          double pitch_s) {
    std::vector<short> stereo;
    Slice failed;
    failed.tone.error = render(from, track, end_s, stereo);
    if (!failed.tone.error.empty()) return {failed};
    // Checked after render, so render's own errors take precedence.
    if (!(step_s > 0) || !(end_s > start_s)) {
        failed.tone.error = "nothing to measure: the end is not after the start";
        return {failed};
    }
    std::vector<Slice> slices;
    // The 1e-9 margin stops float drift from adding a sliver slice: with 0 to 1 in 0.1 steps,
    // from_s reaches 0.9999999999999999, which is below 1 but not below 1 - 1e-9.
    for (double from_s = start_s; from_s < end_s - 1e-9; from_s += step_s) {
        Slice slice;
        slice.from_s = from_s;
        // Only the last slice can be shortened to end at end_s.
        slice.to_s = std::min(from_s + step_s, end_s);
        slice.tone = tone_of(stereo, frame_at(slice.from_s), frame_at(slice.to_s), frame_at(pitch_s));
        slices.push_back(slice);
    }
    return slices;
}

// Appends the low byte first, as WAV requires: 0x1234 with 2 bytes gives 0x34 then 0x12.
void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

FileInfo load_info(const std::string& path, const std::function<bool(int)>& asks) {
    return info_of(named(path), asks);
}
FileInfo load_info(const InMemory& file, const std::function<bool(int)>& asks) { return info_of(held(file), asks); }

Tone measure(const std::string& path, int track, double start_s, double end_s) {
    return measured(named(path), track, start_s, end_s);
}
Tone measure(const InMemory& file, int track, double start_s, double end_s) {
    return measured(held(file), track, start_s, end_s);
}

std::vector<Slice> timeline(const std::string& path, int track, double start_s, double end_s, double step_s,
                            double pitch_s) {
    return sliced(named(path), track, start_s, end_s, step_s, pitch_s);
}
std::vector<Slice> timeline(const InMemory& file, int track, double start_s, double end_s, double step_s,
                            double pitch_s) {
    return sliced(held(file), track, start_s, end_s, step_s, pitch_s);
}

std::string render_wav(const InMemory& file, int track, double seconds, double fade_s, const Writer& write) {
    std::vector<short> stereo;
    std::string err = render(held(file), track, seconds, stereo);
    if (!err.empty()) return err;
    const size_t frames = stereo.size() / 2;
    // The fade never covers more than the whole render.
    const size_t fade = std::min(frames, fade_s > 0 ? frame_at(fade_s) : 0);
    for (size_t f = frames - fade; f < frames; ++f) {
        // From full at the fade's first frame to nothing after its last.
        const double gain = static_cast<double>(frames - f) / static_cast<double>(fade + 1);
        for (size_t c = 0; c < 2; ++c)
            stereo[f * 2 + c] = static_cast<short>(std::lround(stereo[f * 2 + c] * gain));
    }
    // At most 635,040,000 bytes given kMaxSeconds, so the size fits in uint32_t.
    const auto bytes = static_cast<uint32_t>(stereo.size() * 2);
    std::string piece = "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data.
    put_le(piece, 36 + bytes, 4);
    piece += "WAVEfmt ";
    // The fmt chunk holds 16 bytes.
    put_le(piece, 16, 4);
    put_le(piece, 1, 2);  // PCM
    put_le(piece, 2, 2);  // stereo
    put_le(piece, kRate, 4);
    // The byte rate is rate × 2 channels × 2 bytes; the next two fields are block align 4 and 16
    // bits per sample.
    put_le(piece, kRate * 4, 4);
    put_le(piece, 4, 2);
    put_le(piece, 16, 2);
    piece += "data";
    put_le(piece, bytes, 4);
    // The header stays in piece, so the first write carries it along with the first samples.
    constexpr size_t kPiece = 1 << 16;  // bytes handed to write at once
    for (const short s : stereo) {
        // The cast to uint16_t keeps the two's-complement bits of negative samples.
        put_le(piece, static_cast<uint16_t>(s), 2);
        if (piece.size() >= kPiece) {
            if (!write(piece.data(), piece.size())) return kWriteFailed;
            piece.clear();
        }
    }
    // Writes whatever is left below kPiece.
    if (!piece.empty() && !write(piece.data(), piece.size())) return kWriteFailed;
    return "";
}

}  // namespace probe
