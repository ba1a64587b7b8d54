// SPDX-License-Identifier: GPL-3.0-or-later
// Song timeline: what each frame of a song's run sounds like, in a few
// bytes a frame, for a picture of the whole run.
//
// Contract: song_timeline reads the bytes of an AY file and what
// read_ay_file made of them (kept by the caller during the call), runs one
// song (song_run.h, with a TimelineWatch alone) for frames frames (at most
// kMaxTimelineFrames) and returns one FrameSound per frame run. It stops
// early where the song is refused (no frames), where the machine stopped
// for good (the rest would all be like the last frame: they are filled in
// so), where its machine repeats (the rest repeats too: it is filled in
// so), or, when budget_seconds is not 0, after about that much CPU time of
// the calling thread (cut is then true and the frames end there). It
// prints nothing and cannot fail; runs share nothing, so songs can be run
// on several threads at once.
// A channel's level (its registers read by chip_sound.h) is its volume
// after the frame (an envelope counts as 15, or 0 once a shape that ends
// at 0 has ended), and 0 where tone and noise are both off, unless volumes
// of such channels moved during the frame (a sample: at least 8); the
// flags say whether its tone, its noise and the envelope sound, or a wave
// of volumes.
#ifndef VORTIL_SONG_TIMELINE_H
#define VORTIL_SONG_TIMELINE_H

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ay_reader.h"
#include "song_run.h"

namespace vortil::emu {

constexpr int32_t kMaxTimelineFrames = 0xFFFF;  // the longest length a song record can store

enum SoundFlag : uint8_t {
    kToneSounds = 1,
    kNoiseSounds = 2,
    kEnvelopeSounds = 4,
    kVolumeWave = 8,  // tone and noise off, the volume changed during the frame: a sample
};

struct FrameSound {
    uint8_t level[3] = {0, 0, 0};  // channels A, B, C: 0 to 15
    uint8_t flags[3] = {0, 0, 0};  // SoundFlag bits
    uint16_t tone[3] = {0, 0, 0};  // the tone period (1 to 4095) where the tone sounds, else 0
    uint16_t beeper_changes = 0;
};

struct SongTimeline {
    std::vector<FrameSound> frames;
    bool cut = false;  // the CPU time ran out before every frame asked for was run
};

// The timeline watching a song's run (song_run.h): it keeps every frame
// until it has the frames it wants, which wanted() tells (kNotFound while
// that is not known yet: what it keeps meanwhile is cut to the number once
// known; never more than kMaxTimelineFrames). Ended by the CPU budget
// before it has them, the timeline is cut; once the machine stops for
// good, the frames still wanted are filled in as song_timeline says; once
// the machine comes back to a state it was in after an earlier frame
// (Frame::machine), every later frame repeats the ones since, and the
// frames still wanted are filled in so, without running them.
class TimelineWatch : public SongWatch {
public:
    explicit TimelineWatch(std::function<int32_t()> wanted);
    bool wants_frame() const override;
    void frame(const SongMachine& machine, const Frame& f) override;
    void end(const SongMachine& machine, bool budget_out) override;
    // What was kept, once ended.
    SongTimeline& timeline() { return timeline_; }

private:
    std::function<int32_t()> wanted_;
    SongTimeline timeline_;
    int32_t seen_ = 0;  // frames given
    bool stopped_ = false;
    std::unordered_map<uint64_t, int32_t> machines_;  // the frame after which the machine was in each state
    int32_t cycle_ = 0;  // once the machine repeated: every frame from then on is the one cycle_ before
    FrameSound still_;  // every frame after the machine stopped
};

SongTimeline song_timeline(const std::string& bytes, const AyFile& ay, int song, int32_t frames,
                           double budget_seconds = 0);

}  // namespace vortil::emu

#endif
