// SPDX-License-Identifier: GPL-3.0-or-later
#include "check_findings.h"

#include "format.h"
#include "length_text.h"
#include "messages.h"
#include "player_setup.h"

namespace vortil {

using msg::format;

namespace {

std::string reach_text(const emu::Event& e) {
    switch (e.how) {
        case emu::Reach::kCall: return format(msg::kReachCall, e.from);
        case emu::Reach::kRst: return format(msg::kReachRst, e.from);
        case emu::Reach::kJump: return format(msg::kReachJump, e.from);
        case emu::Reach::kJumpIndirect: return format(msg::kReachJumpIndirect, e.from);
        case emu::Reach::kJumpRelative: return format(msg::kReachJumpRelative, e.from);
        case emu::Reach::kReturn: return format(msg::kReachReturn, e.from);
        case emu::Reach::kInterrupt: return format(msg::kReachInterrupt, e.from);
        default: return format(msg::kReachRunOn, e.from);
    }
}

// Songs are heard within a second of their start: silence for longer is
// players waiting for what they do not give (a key, the ROM's frame
// counter) more likely than a pause the song was written with.
constexpr int32_t kLateSound = 3 * kSpectrumTimings.frames_per_second;

// The first note of a kind, and how many more of it the song gave.
struct NoteOfAKind {
    size_t at = 0;  // its place among the findings
    int more = 0;
    bool seen = false;
};

}  // namespace

const char* level_word(Level level) {
    switch (level) {
        case Level::kError: return msg::kLevelError;
        case Level::kWarning: return msg::kLevelWarning;
        case Level::kNote: break;
    }
    return msg::kLevelNote;
}

SongFindings findings_of(const emu::SongCheck& check, const emu::Caps& caps, bool verbose) {
    SongFindings out;
    if (check.refused) {
        out.shown.push_back({Level::kError, msg::kHeardRefused});
        return out;
    }
    std::vector<Finding> all;
    NoteOfAKind fetches, ports, stack;
    // A note of a kind the song gave before: counted with the first.
    auto again = [&all](NoteOfAKind& kind) {
        if (!kind.seen) {
            kind.seen = true;
            kind.at = all.size();
            return false;
        }
        ++kind.more;
        return true;
    };
    for (const emu::Event& e : check.events) {
        switch (e.kind) {
            case emu::EventKind::kFetchUnloaded:
                if (e.how == emu::Reach::kDriverInit)
                    all.push_back({Level::kError, format(msg::kFindInitMissing, e.address, fill_byte(e.address))});
                else if (e.how == emu::Reach::kDriverInterrupt)
                    all.push_back({Level::kError, format(msg::kFindInterruptMissing, e.address, fill_byte(e.address))});
                else if (!again(fetches))
                    all.push_back({Level::kNote, format(msg::kFindFetch, e.address, fill_byte(e.address), reach_text(e).c_str())});
                break;
            case emu::EventKind::kHaltInterruptsOff:
                all.push_back({Level::kNote, format(msg::kFindHalt, e.address, static_cast<long>(e.frame),
                                                    time_of(e.frame).c_str())});
                break;
            case emu::EventKind::kStackInBlock:
                all.push_back({Level::kNote, format(msg::kFindStack, e.address, e.from)});
                break;
            case emu::EventKind::kStackOverSong:
                if (!again(stack))
                    all.push_back({Level::kError, format(msg::kFindStackOverSong, check.stack, check.stack_block, e.address, e.from)});
                break;
            case emu::EventKind::kForeignPort:
                if (!again(ports))
                    all.push_back({Level::kNote, format(msg::kFindPort, e.from, e.address, static_cast<long>(e.frame))});
                break;
            case emu::EventKind::kInitNeverReturns:
                // Beside the RET page's routine, or with a handler the song
                // installs itself, init is meant to play the song.
                if (check.interrupt_does_nothing || check.inter == 0) break;
                all.push_back({Level::kNote, format(msg::kFindInitRuns, e.address, time_of(caps.init_frames).c_str(),
                                                    check.inter)});
                break;
        }
    }
    if (fetches.more > 0) all[fetches.at].text += msg::kFindFetchMore;
    if (ports.more > 0) all[ports.at].text += msg::kFindPortMore;
    if (!check.sound)
        all.push_back({Level::kError, format(msg::kFindSilent, time_of(caps.check_frames).c_str())});
    else if (check.first_sound >= kLateSound)
        all.push_back({Level::kWarning, format(msg::kFindLateSound, time_of(check.first_sound).c_str(),
                                               static_cast<long>(check.first_sound))});
    for (Finding& f : all) {
        if (f.level == Level::kNote && !verbose && check.sound)
            ++out.hidden_notes;
        else
            out.shown.push_back(std::move(f));
    }
    return out;
}

}  // namespace vortil
