// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_timeline.h"

#include <algorithm>

#include "chip_sound.h"
#include "song_length.h"
#include "song_machine.h"

namespace vortil::emu {

namespace {

FrameSound sound_of(const Frame& f) {
    FrameSound s;
    for (size_t channel = 0; channel < 3; ++channel) {
        const ChannelSound c = channel_sound(f.ay, static_cast<int>(channel), f.envelope_done);
        uint8_t level = c.envelope ? (f.envelope_done ? 0 : 15) : static_cast<uint8_t>(c.volume & 0x0Fu);
        // A channel with tone and noise off sounds only as a wave of
        // volumes written within the frame (volume_trace is kept for
        // just those channels; the wave is shown at half level at least).
        const bool wave = !c.tone && !c.noise && f.volume_trace != 0;
        if (wave) level = std::max<uint8_t>(level, 8);
        if (level == 0 || (!c.tone && !c.noise && !wave)) continue;
        s.level[channel] = level;
        if (c.tone) s.tone[channel] = static_cast<uint16_t>(c.tone_period);
        s.flags[channel] = static_cast<uint8_t>((c.tone ? kToneSounds : 0) | (c.noise ? kNoiseSounds : 0) |
                                                (c.envelope ? kEnvelopeSounds : 0) | (wave ? kVolumeWave : 0));
    }
    s.beeper_changes = f.beeper_changes;
    return s;
}

// The frames wanted as far as they are known: kNotFound while not.
int32_t known(const std::function<int32_t()>& wanted) {
    const int32_t n = wanted();
    return n == kNotFound ? kNotFound : std::clamp(n, 0, kMaxTimelineFrames);
}

}  // namespace

TimelineWatch::TimelineWatch(std::function<int32_t()> wanted) : wanted_(std::move(wanted)) {}

bool TimelineWatch::wants_frame() const {
    const int32_t n = known(wanted_);
    // Stopped, it waits only to learn how many frames to fill in.
    if (stopped_ || cycle_ > 0) return n == kNotFound && seen_ < kMaxTimelineFrames;
    const auto have = static_cast<int32_t>(timeline_.frames.size());
    return have < (n == kNotFound ? kMaxTimelineFrames : n);
}

void TimelineWatch::frame(const SongMachine& machine, const Frame& f) {
    ++seen_;
    if (stopped_ || cycle_ > 0) return;
    const auto index = static_cast<int32_t>(timeline_.frames.size());
    timeline_.frames.push_back(sound_of(f));
    if (!machine.stopped()) {
        const auto seen = machines_.emplace(f.machine, index);
        if (!seen.second) {
            cycle_ = index - seen.first->second;
            machines_.clear();
        }
        return;
    }
    // Halted with interrupts off: every later frame is this one, without
    // the changes that happened during it.
    stopped_ = true;
    still_ = timeline_.frames.back();
    still_.beeper_changes = 0;
    for (uint8_t& flags : still_.flags) flags = static_cast<uint8_t>(flags & ~kVolumeWave);
    for (size_t c = 0; c < 3; ++c)
        if (still_.flags[c] == 0) {
            still_.level[c] = 0;
            still_.tone[c] = 0;
        }
}

void TimelineWatch::end(const SongMachine& machine, bool budget_out) {
    if (!machine.loaded()) {
        timeline_ = SongTimeline();
        return;
    }
    const auto have = static_cast<int32_t>(timeline_.frames.size());
    int32_t n = known(wanted_);
    if (n == kNotFound) n = stopped_ || cycle_ > 0 ? std::min(seen_, kMaxTimelineFrames) : have;
    if (stopped_) {
        timeline_.frames.resize(static_cast<size_t>(n), still_);
        return;
    }
    if (cycle_ > 0) {
        for (int32_t i = have; i < n; ++i)
            timeline_.frames.push_back(timeline_.frames[static_cast<size_t>(i - cycle_)]);
        timeline_.frames.resize(static_cast<size_t>(n));
        return;
    }
    if (have > n) timeline_.frames.resize(static_cast<size_t>(n));
    timeline_.cut = budget_out && have < n;
}

SongTimeline song_timeline(const std::string& bytes, const AyFile& ay, int song, int32_t frames,
                           double budget_seconds) {
    Caps caps;
    caps.budget_seconds = budget_seconds;
    TimelineWatch timeline([frames] { return frames; });
    run_song(bytes, ay, song, caps, {&timeline});
    return std::move(timeline.timeline());
}

}  // namespace vortil::emu
