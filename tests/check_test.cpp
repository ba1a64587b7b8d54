// SPDX-License-Identifier: GPL-3.0-or-later
// Song checks: when the stack players give wrecks a song's code, and what
// /check makes of what a song did (errors where players fail, a warning
// for a song that waits, notes on request, one of a kind).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "check_findings.h"
#include "handmade_ay.h"
#include "song_check.h"

namespace {

using namespace vortil;
using namespace vortil::emu;

// One song whose one block is code at 0x8000.
std::string one_song(unsigned sp, unsigned init, unsigned inter, const std::string& block) {
    const size_t list = 46, at = list + 8;
    Handmade ay(at + block.size());
    ay.songs(1);
    ay.pointer(18, 20);
    ay.entry(20, 0, 24, 26);
    ay.text(24, "S");
    ay.data(26, 0, 0, 40, list);
    ay.points(40, sp, init, inter);
    ay.block(list, 0, 0x8000, static_cast<unsigned>(block.size()), static_cast<long>(at));
    ay.put(at, block);
    return ay.bytes;
}

// The stack players give overwrites code only when the song then runs
// what it wrote there; its own stack, and the stack's bytes read back by
// a return or read as data, are no finding.
TEST(SongCheck, StackOverCode) {
    const struct {
        const char* what;
        unsigned sp, init, inter;
        std::string block;
        bool found;
        uint16_t address, from;
    } cases[] = {
        // The pushes at 0x8003 and 0x8002 reach the NOPs the interrupt routine (0x8001) runs.
        {"fetched", 0x8004, 0x8000, 0x8001, code({0xC9, 0x00, 0x00, 0x00, 0xC9}), true, 0x8002, 0x8002},
        // JP 8006h at 0x8001: the pushes (sp 0x8004) overwrite its operand.
        {"an operand", 0x8004, 0x8000, 0x8001, code({0xC9, 0xC3, 0x06, 0x80, 0x00, 0x00, 0xC9}), true, 0x8002, 0x8001},
        {"popped by a return", 0x8006, 0x8000, 0x8000, code({0xC9, 0x00, 0x00, 0x00, 0x00, 0x00}), false, 0, 0},
        // LD A,(8004h); RET with the stack's bytes at 0x8004 and 0x8005.
        {"read as data", 0x8006, 0x8000, 0x8000, code({0x3A, 0x04, 0x80, 0xC9, 0x00, 0x00}), false, 0, 0},
        // LD SP,800Ah; PUSH BC over the HALTs at 0x8008, then JP 8008h.
        {"the song's own stack", 0xF000, 0x8000, 0x8000,
         code({0x31, 0x0A, 0x80, 0xC5, 0xC3, 0x08, 0x80, 0x00, 0x76, 0x76}), false, 0, 0},
    };
    Caps caps;
    caps.check_frames = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = one_song(c.sp, c.init, c.inter, c.block);
        AyFile ay;
        const vortil::Outcome ay_read = read_ay_file(bytes, ay);
        ASSERT_TRUE(ay_read) << ay_read.reason();
        const SongCheck check = check_song(bytes, ay, 0, caps);
        const Event* over = nullptr;
        for (const Event& e : check.events)
            if (e.kind == EventKind::kStackOverSong && over == nullptr) over = &e;
        ASSERT_EQ(over != nullptr, c.found);
        if (!c.found) continue;
        EXPECT_EQ(over->address, c.address);
        EXPECT_EQ(over->from, c.from);
        EXPECT_EQ(check.stack_block, 0x8000);
    }
}

Event event(EventKind kind, uint16_t address, uint16_t from, Reach how = Reach::kRunOn) {
    Event e;
    e.kind = kind;
    e.address = address;
    e.from = from;
    e.how = how;
    return e;
}

std::vector<Level> levels(const SongFindings& f) {
    std::vector<Level> out;
    for (const Finding& finding : f.shown) out.push_back(finding.level);
    return out;
}

TEST(CheckFindings, LevelsAndWhatIsShown) {
    SongCheck heard;
    heard.sound = true;
    heard.first_sound = 1;
    heard.init = 0x8000;
    heard.inter = 0x8003;
    // Code that strays twice, three foreign ports, init that plays on.
    SongCheck busy = heard;
    busy.events = {event(EventKind::kForeignPort, 0x7FFD, 0x10), event(EventKind::kFetchUnloaded, 0xC000, 0x8010, Reach::kCall),
                   event(EventKind::kForeignPort, 0x1FFD, 0x04), event(EventKind::kFetchUnloaded, 0x0D6B, 0x8020, Reach::kJump),
                   event(EventKind::kForeignPort, 0x00FD, 0x00), event(EventKind::kInitNeverReturns, 0x8000, 0x8005)};
    SongCheck silent = busy;
    silent.sound = false;
    silent.first_sound = kNotFound;
    SongCheck from_init = heard;  // beside dummy, or its own handler: a song that plays from init
    from_init.interrupt_does_nothing = true;
    from_init.inter = 0x001B;
    from_init.events = {event(EventKind::kInitNeverReturns, 0x8000, 0x8005)};
    SongCheck own_handler = from_init;
    own_handler.interrupt_does_nothing = false;
    own_handler.inter = 0;
    SongCheck moved = heard;
    moved.events = {event(EventKind::kFetchUnloaded, 0x9000, 0x0001, Reach::kDriverInit),
                    event(EventKind::kFetchUnloaded, 0x2000, 0x0008, Reach::kDriverInterrupt)};
    SongCheck waits = heard;
    waits.first_sound = 150;  // 3 seconds
    SongCheck quick = heard;
    quick.first_sound = 149;
    SongCheck refused;
    refused.refused = true;
    const Level E = Level::kError, W = Level::kWarning, N = Level::kNote;
    const struct {
        const char* what;
        const SongCheck& check;
        bool verbose;
        std::vector<Level> shown;
        int hidden;
    } cases[] = {
        {"notes are counted", busy, false, {}, 3},
        {"one note of a kind, when asked", busy, true, {N, N, N}, 0},
        {"a silent song shows them", silent, false, {N, N, N, E}, 0},
        {"init playing beside dummy", from_init, true, {}, 0},
        {"init playing with its own handler", own_handler, true, {}, 0},
        {"init and interrupt where nothing loads", moved, false, {E, E}, 0},
        {"sound from the third second", waits, false, {W}, 0},
        {"sound before it", quick, false, {}, 0},
        {"refused", refused, false, {E}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SongFindings f = findings_of(c.check, Caps{}, c.verbose);
        EXPECT_EQ(levels(f), c.shown);
        EXPECT_EQ(f.hidden_notes, c.hidden);
    }
    // The first of a kind names its fact and says that more followed.
    const SongFindings f = findings_of(busy, Caps{}, true);
    ASSERT_EQ(f.shown.size(), 3u);
    EXPECT_EQ(f.shown[0].text,
              "writes 0x10 to port 0x7FFD, which no player decodes (first in frame 0); players ignore it; it writes "
              "to other such ports too");
    EXPECT_EQ(f.shown[1].text,
              "fetches code at 0xC000, which no block loads and the song does not write (players give 0x00 there); "
              "reached by CALL from 0x8010; it fetches code at other such addresses too");
    EXPECT_EQ(f.shown[2].text,
              "init (0x8000) has not returned after 0:02: players call the interrupt routine (0x8003) only once it does");
    // What players give where init and the interrupt routine lie.
    const SongFindings m = findings_of(moved, Caps{}, false);
    EXPECT_NE(m.shown[0].text.find("init (0x9000) lies where no block loads (players give 0x00 there)"), std::string::npos);
    EXPECT_NE(m.shown[1].text.find("the interrupt routine (0x2000) lies where no block loads (players give 0xFF there)"),
              std::string::npos);
}

}  // namespace
