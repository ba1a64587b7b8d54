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

// Data read where no block loads is data the song lost: right past the
// end of a block (within kPastTheEnd bytes of it: the block's own data
// going on) at kLostPastEnd addresses or more, elsewhere (where its
// pointers lead) at kLostElsewhere or more. Fewer are variables a song
// reads before it first writes them, no tune.
constexpr int32_t kLostPastEnd = 8;
constexpr int32_t kLostElsewhere = 32;
constexpr uint32_t kPastTheEnd = 0x100;
// Data the file holds bytes for and the song does not load is data it
// lacks: a word or two of it is already more than a variable read early.
constexpr int32_t kLostInFile = 3;

// A song whose sound lasts a frame in all the frames run is a click to a
// listener (an envelope or a volume set and cleared at once, a beeper
// edge), no music: no published song sounds for so short a while.
constexpr int32_t kClickFrames = 1;
// The chip's volume steps are about 3 dB each: a song that never rises
// above the second is 39 dB and more below full volume, a whisper under
// any sound around it (published songs reach the seventh step and more).
// A warning, not an error: players do play it, and a song may rise from so
// soft a start later than the frames run.
constexpr uint8_t kWhisper = 2;

// Why a song makes no sound, from what its run showed.
const char* silence_reason(const emu::SongCheck& check, bool lost) {
    bool init_missing = false, inter_missing = false, halted = false, init_runs = false, stack = false;
    for (const emu::Event& e : check.events) {
        if (e.kind == emu::EventKind::kFetchUnloaded && e.how == emu::Reach::kDriverInit)
            init_missing = check.init_slides_to == 0;
        if (e.kind == emu::EventKind::kFetchUnloaded && e.how == emu::Reach::kDriverInterrupt) inter_missing = true;
        halted = halted || e.kind == emu::EventKind::kHaltInterruptsOff;
        init_runs = init_runs || e.kind == emu::EventKind::kInitNeverReturns;
        stack = stack || e.kind == emu::EventKind::kStackOverSong;
    }
    if (init_missing) return msg::kSilentInit;
    if (stack) return msg::kSilentStack;
    if (halted) return msg::kSilentHalt;
    if (lost) return msg::kSilentLost;
    if (inter_missing) return msg::kSilentInterrupt;
    if (init_runs && !check.interrupt_does_nothing && check.inter != 0) return msg::kSilentInitRuns;
    return msg::kSilentNothing;
}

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
    for (size_t k = 0; k < check.events.size(); ++k) {
        const emu::Event& e = check.events[k];
        switch (e.kind) {
            case emu::EventKind::kFetchUnloaded:
                if (static_cast<int32_t>(k) == check.rom_event) {
                    all.push_back({Level::kWarning, format(msg::kFindRomCode, e.address, reach_text(e).c_str())});
                    break;
                }
                // A call of init that slides through the 0x00 players give
                // into the song's code plays it from there: a note (what
                // slides is player_setup.h's rule, the build's too). An
                // interrupt routine called so every frame plays none.
                if (e.how == emu::Reach::kDriverInit && check.init_slides_to != 0)
                    all.push_back({Level::kNote, format(msg::kFindInitSlides, e.address, check.init_slides_to)});
                else if (e.how == emu::Reach::kDriverInit)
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
    const bool past = check.lost_block >= 0 && check.lost.lowest - check.lost_block_end < kPastTheEnd;
    const bool in_file = check.lost_in_file >= kLostInFile;
    // Read only before the song first sounds, and never again once it
    // plays, it is what the song sets up (a title screen drawn, a table it
    // fills), not what it plays from: no loss, unless the file holds it.
    const bool setting_up = check.sound && check.lost.last_frame < check.first_sound;
    const bool lost = (check.lost.addresses >= (past ? kLostPastEnd : kLostElsewhere) && !setting_up) || in_file;
    if (lost) {
        std::string where = past ? format(msg::kLostPastBlock, check.lost_block_address,
                                          static_cast<unsigned>(check.lost_block_end - 1))
                                 : std::string(msg::kLostByPointers);
        if (in_file)
            where += check.lost_song >= 0
                         ? format(msg::kLostInOtherSong, static_cast<long>(check.lost_in_file), check.lost_song)
                         : format(msg::kLostRunOn, static_cast<long>(check.lost_in_file), check.lost_run_on_block);
        all.push_back({Level::kWarning, format(msg::kFindLostData, check.lost.lowest, check.lost.highest,
                                               static_cast<long>(check.lost.addresses), check.lost.first,
                                               check.lost.from, static_cast<long>(check.lost.frame), where.c_str())});
    }
    if (check.chip_written_unchosen) all.push_back({Level::kWarning, msg::kFindUnchosenWrite});
    if (check.sound && check.sound_frames > 0 && check.sound_frames <= kClickFrames)
        all.push_back({Level::kError, format(msg::kFindOnlyClick, time_of(caps.check_frames).c_str(),
                                             static_cast<long>(check.first_sound))});
    else if (check.sound && check.loudest > 0 && check.loudest <= kWhisper)
        all.push_back({Level::kWarning, format(msg::kFindWhisper, time_of(caps.check_frames).c_str(), check.loudest)});
    else if (!check.sound)
        all.push_back({Level::kError, format(msg::kFindSilent, time_of(caps.check_frames).c_str()) +
                                          format(msg::kSilentBecause, silence_reason(check, lost))});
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

void held_tone_findings(const std::vector<emu::SongCheck>& checks, const emu::Caps& caps,
                        std::vector<SongFindings>& found) {
    if (checks.empty() || checks.size() != found.size()) return;
    for (size_t s = 0; s < checks.size(); ++s) {
        const emu::SongCheck& c = checks[s];
        const bool held = !c.refused && c.frames_run >= caps.check_frames && c.held_from != emu::kNotFound &&
                          c.held_from <= kHeldFromFrames;
        // A routine that returns at once leaves the song to init: what
        // init holds is its doing, not the routine's address.
        const bool own_routine = c.inter != 0 && !c.interrupt_returns;
        if (!held || !own_routine || !found[s].shown.empty() || found[s].hidden_notes > 0) return;
    }
    for (size_t s = 0; s < checks.size(); ++s)
        found[s].shown.push_back(
            {Level::kWarning, format(msg::kFindHeldTone, static_cast<long>(checks[s].held_from),
                                     time_of(checks[s].held_from).c_str(), time_of(caps.check_frames).c_str(),
                                     checks.size() == 1 ? msg::kFindHeldOnly : msg::kFindHeldEvery,
                                     checks[s].inter)});
}

}  // namespace vortil
