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

constexpr int kRate = 44100;
constexpr double kMaxSeconds = 3600;

struct EmuDeleter {
    void operator()(Music_Emu* emu) const { gme_delete(emu); }
};
using Emu = std::unique_ptr<Music_Emu, EmuDeleter>;

std::string open(const std::string& path, Emu& emu) {
    Music_Emu* raw = nullptr;
    gme_err_t err = gme_open_file(path.c_str(), &raw, kRate);
    emu.reset(raw);
    return err ? err : "";
}

// Renders seconds of a track as interleaved stereo samples.
std::string render(const std::string& path, int track, double seconds, std::vector<short>& out) {
    if (!(seconds > 0) || seconds > kMaxSeconds) return "the time to render must be above 0 and at most 3600 seconds";
    Emu emu;
    std::string err = open(path, emu);
    if (!err.empty()) return err;
    gme_ignore_silence(emu.get(), 1);
    if (gme_err_t e = gme_start_track(emu.get(), track)) return e;
    out.assign(static_cast<size_t>(seconds * kRate) * 2, 0);
    if (gme_err_t e = gme_play(emu.get(), static_cast<int>(out.size()), out.data())) return e;
    return "";
}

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

FileInfo load_info(const std::string& path, const std::function<bool(int)>& asks) {
    FileInfo info;
    Emu emu;
    info.error = open(path, emu);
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
    for (size_t i = from * 2; i < stereo.size() && i < to * 2; i += 2) left.push_back(stereo[i] / 32768.0);
    if (left.empty()) {  // a level of no samples would be 0/0
        tone.error = "nothing to measure: the end is not after the start";
        return tone;
    }
    double mean = 0, sum = 0;
    for (double v : left) mean += v;
    mean /= static_cast<double>(left.size());
    for (double& v : left) {
        v -= mean;
        sum += v * v;
    }
    tone.level = std::sqrt(sum / static_cast<double>(left.size()));
    if (tone.level < 1e-4) return tone;  // silence has no pitch
    if (left.size() > pitch_most) left.resize(pitch_most);
    double best = 0, best_power = -1;
    for (double f = 40; f <= 5000; f += 2) {
        double p = goertzel_power(left, f);
        if (p > best_power) best_power = p, best = f;
    }
    for (double f = best - 2; f <= best + 2; f += 0.05) {
        double p = goertzel_power(left, f);
        if (p > best_power) best_power = p, best = f;
    }
    tone.frequency = best;
    return tone;
}

size_t frame_at(double seconds) { return static_cast<size_t>(seconds * kRate); }

}  // namespace

Tone measure(const std::string& path, int track, double start_s, double end_s) {
    std::vector<short> stereo;
    Tone tone;
    tone.error = render(path, track, end_s, stereo);
    if (!tone.error.empty()) return tone;
    return tone_of(stereo, frame_at(start_s), stereo.size() / 2);
}

std::vector<Slice> timeline(const std::string& path, int track, double start_s, double end_s, double step_s,
                            double pitch_s) {
    std::vector<short> stereo;
    Slice failed;
    failed.tone.error = render(path, track, end_s, stereo);
    if (!failed.tone.error.empty()) return {failed};
    if (!(step_s > 0) || !(end_s > start_s)) {
        failed.tone.error = "nothing to measure: the end is not after the start";
        return {failed};
    }
    std::vector<Slice> slices;
    for (double from = start_s; from < end_s - 1e-9; from += step_s) {
        Slice slice;
        slice.from_s = from;
        slice.to_s = std::min(from + step_s, end_s);
        slice.tone = tone_of(stereo, frame_at(slice.from_s), frame_at(slice.to_s), frame_at(pitch_s));
        slices.push_back(slice);
    }
    return slices;
}

std::string render_wav(const std::string& path, int track, double seconds,
                       const std::string& wav_path, double fade_s) {
    std::vector<short> stereo;
    std::string err = render(path, track, seconds, stereo);
    if (!err.empty()) return err;
    const size_t frames = stereo.size() / 2;
    const size_t fade = std::min(frames, fade_s > 0 ? frame_at(fade_s) : 0);
    for (size_t f = frames - fade; f < frames; ++f) {
        // From full at the fade's first frame to nothing after its last.
        const double gain = static_cast<double>(frames - f) / static_cast<double>(fade + 1);
        for (size_t c = 0; c < 2; ++c)
            stereo[f * 2 + c] = static_cast<short>(std::lround(stereo[f * 2 + c] * gain));
    }
    std::FILE* f = std::fopen(wav_path.c_str(), "wb");
    if (!f) return "cannot create " + wav_path;
    auto le32 = [f](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, f); };
    auto le16 = [f](uint32_t v) { for (int i = 0; i < 2; ++i) std::fputc((v >> (8 * i)) & 0xFF, f); };
    uint32_t bytes = static_cast<uint32_t>(stereo.size() * 2);
    std::fputs("RIFF", f), le32(36 + bytes), std::fputs("WAVEfmt ", f), le32(16), le16(1), le16(2);
    le32(kRate), le32(kRate * 4), le16(4), le16(16), std::fputs("data", f), le32(bytes);
    for (short s : stereo) le16(static_cast<uint16_t>(s));
    bool ok = !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    return ok ? "" : "cannot write " + wav_path;
}

}  // namespace probe
