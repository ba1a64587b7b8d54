// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_length.h"

#include <algorithm>

namespace vortil::emu {

bool find_loop(const std::vector<uint64_t>& digests, int32_t confirm, int32_t& start, int32_t& period) {
    const int64_t n = static_cast<int64_t>(digests.size());
    for (int64_t p = 1; p + std::max<int64_t>(p, confirm) <= n; ++p) {
        const int64_t need = std::max<int64_t>(p, confirm);
        int64_t k = 0;
        while (k < need && digests[static_cast<size_t>(n - 1 - k)] == digests[static_cast<size_t>(n - 1 - k - p)])
            ++k;
        if (k < need) continue;
        // It holds at the end: follow it back to where it begins.
        int64_t s = n - p - need;
        while (s > 0 && digests[static_cast<size_t>(s - 1)] == digests[static_cast<size_t>(s - 1 + p)]) --s;
        start = static_cast<int32_t>(s);
        period = static_cast<int32_t>(p);
        return true;
    }
    return false;
}

SongLength measure_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps) {
    SongLength result;
    SongMachine machine(bytes, ay, song, caps.init_frames);
    if (!machine.loaded()) {
        result.heard = Heard::kRefused;
        return result;
    }
    std::vector<uint64_t> digests;
    std::vector<int32_t> sounds;  // how many frames up to each one had sound
    digests.reserve(static_cast<size_t>(std::max(caps.max_frames, 0)));
    sounds.reserve(digests.capacity());
    int32_t last_sound = kNotFound;
    for (int32_t frame = 0; frame < caps.max_frames; ++frame) {
        const Frame f = machine.run_frame();
        digests.push_back(f.digest());
        result.frames_run = frame + 1;
        if (!f.silent()) last_sound = frame;
        sounds.push_back((frame > 0 ? sounds.back() : 0) + (last_sound == frame ? 1 : 0));
        if (frame - last_sound >= caps.silence_frames) {
            if (last_sound == kNotFound) {
                result.heard = Heard::kSilent;
                return result;
            }
            result.heard = Heard::kEnd;
            result.end_frame = last_sound + 1;
            result.suggested = result.end_frame;
            return result;
        }
        const bool look = (frame + 1) % std::max(caps.look_every, 1) == 0 || frame + 1 == caps.max_frames;
        int32_t start = 0, period = 0;
        // Silence that repeats is left to the silence rule.
        if (look && find_loop(digests, caps.confirm_frames, start, period) &&
            sounds.back() - sounds[static_cast<size_t>(frame - period)] > 0) {
            result.heard = Heard::kLoop;
            result.loop_start = start;
            result.loop_frames = period;
            result.suggested = start + period;
            return result;
        }
    }
    return result;
}

}  // namespace vortil::emu
