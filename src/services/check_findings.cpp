// SPDX-License-Identifier: GPL-3.0-or-later
#include "check_findings.h"

#include "format.h"
#include "length_text.h"
#include "messages.h"

namespace vortil {

using msg::format;

namespace {

// What a player gives at an address no block loads.
unsigned fill_at(uint16_t address) { return address < 0x100 ? 0xC9u : address < 0x4000 ? 0xFFu : 0x00u; }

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

}  // namespace

std::vector<Finding> findings_of(const emu::SongCheck& check, const emu::Caps& caps) {
    std::vector<Finding> out;
    if (check.refused) return {{true, msg::kHeardRefused}};
    for (const emu::Event& e : check.events) {
        switch (e.kind) {
            case emu::EventKind::kFetchUnloaded:
                if (e.how == emu::Reach::kDriverInit)
                    out.push_back({true, format(msg::kFindInitMissing, e.address, fill_at(e.address))});
                else if (e.how == emu::Reach::kDriverInterrupt)
                    out.push_back({true, format(msg::kFindInterruptMissing, e.address, fill_at(e.address))});
                else
                    out.push_back({false, format(msg::kFindFetch, e.address, fill_at(e.address), reach_text(e).c_str())});
                break;
            case emu::EventKind::kHaltInterruptsOff:
                out.push_back({false, format(msg::kFindHalt, e.address, static_cast<long>(e.frame),
                                             time_of(e.frame).c_str())});
                break;
            case emu::EventKind::kStackInBlock: out.push_back({false, format(msg::kFindStack, e.address, e.from)}); break;
            case emu::EventKind::kForeignPort:
                out.push_back({false, format(msg::kFindPort, e.from, e.address, static_cast<long>(e.frame))});
                break;
            case emu::EventKind::kInitNeverReturns:
                out.push_back({false, check.inter != 0
                                          ? format(msg::kFindInitRuns, e.address, time_of(caps.init_frames).c_str(), check.inter)
                                          : format(msg::kFindInitRunsOwn, e.address, time_of(caps.init_frames).c_str())});
                break;
        }
    }
    if (!check.sound) out.push_back({false, format(msg::kFindSilent, time_of(caps.check_frames).c_str())});
    return out;
}

}  // namespace vortil
