// SPDX-License-Identifier: GPL-3.0-or-later
#include "length_agreement.h"

#include <algorithm>
#include <cstdlib>

namespace vortil {

namespace {

// Frames are counted in 64 bits here: a start and a period near the top
// of int32_t add up beyond it.
using Frames = int64_t;

// How far a stored length may be from the one it is measured against.
Frames margin(Frames against) { return std::max<Frames>(emu::kFramesPerSecond, against / 20); }

bool close_to(Frames stored, Frames against) { return std::llabs(stored - against) <= margin(against); }

// A stored length may fall short of the end of the sound, or of one pass,
// by up to a second: rippers store a whole period from the frame the song
// is started (a frame or two before its loop starts) or a time in whole
// seconds. Further short, music that the song plays is not heard.
bool cuts(Frames stored, Frames needed) { return stored < needed - emu::kFramesPerSecond; }

Agreement against_end(Frames stored, const emu::SongLength& l) {
    if (cuts(stored, l.end_frame)) return Agreement::kCutShort;
    const Frames suggested = std::max(l.suggested, l.end_frame);
    return stored <= suggested + std::max<Frames>(margin(suggested), kSilenceAfter) ? Agreement::kAgrees : Agreement::kFar;
}

Agreement against_loop(Frames stored, const emu::SongLength& l) {
    const Frames start = l.loop_start, period = l.loop_frames;
    if (cuts(stored, start + period)) return Agreement::kCutShort;
    // The passes on either side of the stored length.
    const Frames below = std::max<Frames>(0, stored - start) / period;
    for (const Frames passes : {below, below + 1})
        if (passes >= 1 && close_to(stored, start + passes * period)) return Agreement::kAgrees;
    return Agreement::kFar;
}

}  // namespace

Agreement agreement_of(uint16_t stored, const emu::SongLength& l) {
    if (stored == 0) return Agreement::kMissing;
    switch (l.heard) {
        case emu::Heard::kEnd:
            if (l.end_frame == emu::kNotFound) return Agreement::kUnsure;
            return against_end(stored, l);
        case emu::Heard::kLoop: {
            if (l.loop_start == emu::kNotFound || l.loop_frames <= 0) return Agreement::kUnsure;
            const Agreement a = against_loop(stored, l);
            return l.near_percent > 0 && a != Agreement::kAgrees ? Agreement::kUnsure : a;
        }
        case emu::Heard::kSilent:
        case emu::Heard::kNothing:
        case emu::Heard::kRefused:
        case emu::Heard::kBudget: break;
    }
    return Agreement::kUnsure;
}

namespace {

Frames frames_off_wide(Frames stored, const emu::SongLength& l) {
    switch (agreement_of(static_cast<uint16_t>(stored), l)) {
        case Agreement::kCutShort:
            return l.heard == emu::Heard::kLoop ? Frames{l.loop_start} + l.loop_frames - stored : l.end_frame - stored;
        case Agreement::kFar:
            if (l.heard == emu::Heard::kLoop) {
                const Frames below = std::max<Frames>(1, (stored - l.loop_start) / l.loop_frames);
                Frames nearest = -1;
                for (const Frames passes : {below, below + 1}) {
                    const Frames at = l.loop_start + passes * l.loop_frames;
                    const Frames d = std::max<Frames>(0, std::llabs(stored - at) - margin(at));
                    if (nearest < 0 || d < nearest) nearest = d;
                }
                return nearest;
            } else {
                const Frames suggested = std::max(l.suggested, l.end_frame);
                return stored - suggested - std::max<Frames>(margin(suggested), kSilenceAfter);
            }
        case Agreement::kAgrees:
        case Agreement::kMissing:
        case Agreement::kUnsure: break;
    }
    return l.suggested == emu::kNotFound ? 0 : std::llabs(l.suggested - stored);
}

}  // namespace

int32_t frames_off(uint16_t stored, const emu::SongLength& l) {
    if (stored == 0) return 0;
    // Counted in 64 bits, as the agreement is; at most a day of frames.
    return static_cast<int32_t>(std::min<Frames>(frames_off_wide(stored, l), Frames{1} << 30));
}

bool needs_a_look(Agreement a) { return a == Agreement::kCutShort || a == Agreement::kFar; }

const char* agreement_word(Agreement a) {
    switch (a) {
        case Agreement::kAgrees: return "agrees";
        case Agreement::kMissing: return "missing";
        case Agreement::kCutShort: return "short";
        case Agreement::kFar: return "far";
        case Agreement::kUnsure: break;
    }
    return "unsure";
}

}  // namespace vortil
