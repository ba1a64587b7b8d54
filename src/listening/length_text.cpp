// SPDX-License-Identifier: GPL-3.0-or-later
#include "length_text.h"

#include <algorithm>

#include "format.h"
#include "escaping.h"
#include "line_syntax.h"
#include "messages.h"

namespace vortil {

using msg::format;

// The count is clamped to 0..65535 before length_as_time, so a negative count shows as the time of
// 0 and 70000 as the time of 65535.
std::string time_of(int32_t frames) {
    return length_as_time(static_cast<uint16_t>(std::clamp<int32_t>(frames, 0, 0xFFFF)));
}

// Chooses the wording by the heard kind. A loop heard only nearly adds its percentage, and an end
// with a held tone uses its own wording. Silent and nothing runs report the cap they reached,
// silence_frames or max_frames, and a budget stop reports the budget and the frames run. kRefused,
// and any value the switch does not name, falls through to the refused text.
std::string heard_text(const emu::SongLength& length, const emu::Caps& caps) {
    switch (length.heard) {
        case emu::Heard::kLoop:
            if (length.near_percent > 0)
                return format(msg::kHeardNearLoop, static_cast<long>(length.loop_start),
                              time_of(length.loop_start).c_str(), static_cast<long>(length.loop_frames),
                              time_of(length.loop_frames).c_str(), static_cast<int>(length.near_percent));
            return format(msg::kHeardLoop, static_cast<long>(length.loop_start), time_of(length.loop_start).c_str(),
                          static_cast<long>(length.loop_frames), time_of(length.loop_frames).c_str());
        case emu::Heard::kEnd:
            if (length.held_tone)
                return format(msg::kHeardHeldTone, static_cast<long>(length.end_frame), time_of(length.end_frame).c_str());
            return format(msg::kHeardEnd, static_cast<long>(length.end_frame), time_of(length.end_frame).c_str());
        case emu::Heard::kSilent: return format(msg::kHeardSilent, time_of(caps.silence_frames).c_str());
        case emu::Heard::kNothing: return format(msg::kHeardNothing, time_of(caps.max_frames).c_str());
        case emu::Heard::kBudget:
            return format(msg::kHeardBudget, format("%g", caps.budget_seconds).c_str(), time_of(length.frames_run).c_str());
        case emu::Heard::kRefused: break;
    }
    return msg::kHeardRefused;
}

// These words are the values of the JSON "heard" field. kRefused, and any value not named, gives
// "refused".
const char* heard_word(emu::Heard heard) {
    switch (heard) {
        case emu::Heard::kLoop: return "loop";
        case emu::Heard::kEnd: return "end";
        case emu::Heard::kSilent: return "silent";
        case emu::Heard::kNothing: return "nothing";
        case emu::Heard::kBudget: return "budget";
        case emu::Heard::kRefused: break;
    }
    return "refused";
}

// emu::kNotFound becomes JSON null, and any other count is written as its decimal digits.
std::string json_frames(int32_t frames) { return frames == emu::kNotFound ? "null" : std::to_string(frames); }

std::string json_song(bool first, int song, const std::string& name, const emu::SongLength& l) {
    // periods and certain mean something only for a loop, so for any other kind both are written
    // as null.
    const bool loop = l.heard == emu::Heard::kLoop;
    std::string extras;
    // The extras are added only where they apply: the exact loop start for a loop whose
    // exact_start was found, the held-tone mark for an end with a held tone, and the near
    // percentage for a loop heard nearly.
    if (loop && l.exact_start != emu::kNotFound) extras += format(msg::kJsonLoopExactFrom, static_cast<long>(l.exact_start));
    if (l.heard == emu::Heard::kEnd && l.held_tone) extras += msg::kJsonHeldTone;
    // Only a loop heard nearly says how nearly: a page made later from these
    // records shows it as unsure, as a live run does.
    if (loop && l.near_percent > 0) extras += format(msg::kJsonNearPercent, static_cast<long>(l.near_percent));
    // Every record except the first starts with a comma, so records joined in order form one JSON
    // list. The name passes through json_string before it goes in.
    return format(msg::kJsonSong, first ? "" : ",", song, json_string(name).c_str(), heard_word(l.heard),
                  json_frames(l.loop_start).c_str(), json_frames(l.loop_frames).c_str(),
                  loop ? std::to_string(l.periods).c_str() : "null", loop ? (l.certain ? "true" : "false") : "null",
                  json_frames(l.end_frame).c_str(), json_frames(l.suggested).c_str(), json_frames(l.fade).c_str(),
                  static_cast<long>(l.frames_run), extras.c_str());
}

}  // namespace vortil
