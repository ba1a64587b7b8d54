// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_timeline.h"

#include <algorithm>

#include "host.h"
#include "song_length.h"
#include "song_machine.h"

namespace vortil::emu {

namespace {

FrameSound sound_of(const Frame& f) {
    FrameSound s;
    const uint8_t mixer = f.ay[7];
    for (size_t channel = 0; channel < 3; ++channel) {
        const uint8_t volume = f.ay[8 + channel];
        const bool envelope = (volume & 0x10u) != 0;
        const bool tone = (mixer >> channel & 1u) == 0;
        const bool noise = (mixer >> (channel + 3) & 1u) == 0;
        uint8_t level = envelope ? (f.envelope_done ? 0 : 15) : static_cast<uint8_t>(volume & 0x0Fu);
        // A channel with tone and noise off sounds only as a wave of
        // volumes written within the frame (volume_trace is kept for
        // just those channels; the wave is shown at half level at least).
        const bool wave = !tone && !noise && f.volume_trace != 0;
        if (wave) level = std::max<uint8_t>(level, 8);
        if (level == 0 || (!tone && !noise && !wave)) continue;
        s.level[channel] = level;
        if (tone) s.tone[channel] = static_cast<uint16_t>(std::max((f.ay[2 * channel + 1] & 0x0F) << 8 | f.ay[2 * channel], 1));
        s.flags[channel] = static_cast<uint8_t>((tone ? kToneSounds : 0) | (noise ? kNoiseSounds : 0) |
                                                (envelope ? kEnvelopeSounds : 0) | (wave ? kVolumeWave : 0));
    }
    s.beeper_changes = f.beeper_changes;
    return s;
}

}  // namespace

SongTimeline song_timeline(const std::string& bytes, const AyFile& ay, int song, int32_t frames,
                           double budget_seconds) {
    SongTimeline timeline;
    const Caps caps;
    SongMachine machine(bytes, ay, song, caps.init_frames);
    if (!machine.loaded()) return timeline;
    machine.measure_only();
    frames = std::clamp(frames, 0, kMaxTimelineFrames);
    timeline.frames.reserve(static_cast<size_t>(frames));
    const double began = budget_seconds > 0 ? host::thread_cpu_seconds() : 0;
    for (int32_t frame = 0; frame < frames; ++frame) {
        const Frame f = machine.run_frame();
        timeline.frames.push_back(sound_of(f));
        if (machine.stopped()) {
            // Halted with interrupts off: every later frame is this one,
            // without the changes that happened during it.
            FrameSound still = timeline.frames.back();
            still.beeper_changes = 0;
            for (uint8_t& flags : still.flags) flags = static_cast<uint8_t>(flags & ~kVolumeWave);
            for (size_t c = 0; c < 3; ++c)
                if (still.flags[c] == 0) {
                    still.level[c] = 0;
                    still.tone[c] = 0;
                }
            timeline.frames.resize(static_cast<size_t>(frames), still);
            break;
        }
        if (budget_seconds > 0 && frame % 16 == 15 && host::thread_cpu_seconds() - began > budget_seconds) {
            timeline.cut = true;
            break;
        }
    }
    return timeline;
}

}  // namespace vortil::emu
