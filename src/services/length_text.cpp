// SPDX-License-Identifier: GPL-3.0-or-later
#include "length_text.h"

#include <algorithm>

#include "format.h"
#include "line_syntax.h"
#include "messages.h"

namespace vortil {

using msg::format;

// Clamps to 0..0xFFFF before the cast, so a negative count shows as the time of 0 and one past the
// 16-bit range shows as the time of 65535 (70000 frames gives the time of 65535) rather than
// wrapping.
std::string time_of(int32_t frames) {
    return length_as_time(static_cast<uint16_t>(std::clamp<int32_t>(frames, 0, 0xFFFF)));
}

// Loop and end tell the song's own frames, each as a count and a time; silent and nothing tell
// instead the cap that decided them, caps.silence_frames or caps.max_frames.
std::string heard_text(const emu::SongLength& length, const emu::Caps& caps) {
    switch (length.heard) {
        case emu::Heard::kLoop:
            return format(msg::kHeardLoop, static_cast<long>(length.loop_start), time_of(length.loop_start).c_str(),
                          static_cast<long>(length.loop_frames), time_of(length.loop_frames).c_str());
        case emu::Heard::kEnd:
            return format(msg::kHeardEnd, static_cast<long>(length.end_frame), time_of(length.end_frame).c_str());
        case emu::Heard::kSilent: return format(msg::kHeardSilent, time_of(caps.silence_frames).c_str());
        case emu::Heard::kNothing: return format(msg::kHeardNothing, time_of(caps.max_frames).c_str());
        // Refused leaves the switch, so the return below also answers any value that no case
        // names.
        case emu::Heard::kRefused: break;
    }
    return msg::kHeardRefused;
}

const char* heard_word(emu::Heard heard) {
    switch (heard) {
        case emu::Heard::kLoop: return "loop";
        case emu::Heard::kEnd: return "end";
        case emu::Heard::kSilent: return "silent";
        case emu::Heard::kNothing: return "nothing";
        case emu::Heard::kRefused: break;
    }
    return "refused";
}

// emu::kNotFound becomes JSON null; any other count becomes its decimal digits.
std::string json_frames(int32_t frames) { return frames == emu::kNotFound ? "null" : std::to_string(frames); }

}  // namespace vortil
