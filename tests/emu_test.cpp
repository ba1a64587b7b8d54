// SPDX-License-Identifier: GPL-3.0-or-later
// The song machine and the length finder: a song loaded as players load
// it, what its code does that players cannot follow, and where its sound
// loops or ends, on AY files made byte by byte with a few lines of Z80.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "ay_reader.h"
#include "check_findings.h"
#include "assembled_tunes.h"
#include "handmade_ay.h"
#include "length_text.h"
#include "song_check.h"
#include "song_length.h"
#include "song_machine.h"
#include "test_support.h"

namespace {

using namespace vortil;
using namespace vortil::emu;

struct Block {
    unsigned address;
    std::string bytes;
    unsigned length = 0;  // 0: the bytes' own length
};

// One song: header, table, name, data and points records, the block list,
// then the blocks' bytes in list order.
std::string one_song(unsigned hi, unsigned lo, unsigned sp, unsigned init, unsigned inter,
                     const std::vector<Block>& blocks) {
    const size_t list = 46;
    size_t at = list + 6 * blocks.size() + 2;
    size_t size = at;
    for (const Block& b : blocks) size += b.bytes.size();
    Handmade ay(size);
    ay.songs(1);
    ay.pointer(18, 20);
    ay.entry(20, 0, 24, 26);
    ay.text(24, "S");
    ay.data(26, hi, lo, 40, list);
    ay.points(40, sp, init, inter);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        ay.block(list, static_cast<unsigned>(k), b.address,
                 b.length != 0 ? b.length : static_cast<unsigned>(b.bytes.size()), static_cast<long>(at));
        ay.put(at, b.bytes);
        at += b.bytes.size();
    }
    return ay.bytes;
}

struct Loaded {
    std::string bytes;
    AyFile ay;
};

Loaded read(const std::string& bytes) {
    Loaded l{bytes, {}};
    const vortil::Outcome ay_read = read_ay_file(l.bytes, l.ay);
    EXPECT_TRUE(ay_read) << ay_read.reason();
    return l;
}

TEST(SongMachine, LoadsMemoryAsPlayersDo) {
    // The second block overwrites the first where they overlap; the third
    // is cut at the file's end (it claims 100 bytes).
    Loaded l = read(one_song(0, 0, 0xF000, 0x8000, 0x8000,
                             {{0x8000, code({0xC9, 0x11, 0x22, 0x33})},
                              {0x8002, code({0x44})},
                              {0xA000, code({0x55, 0x66}), 100}}));
    SongMachine m(l.bytes, l.ay, 0, 100);
    ASSERT_TRUE(m.loaded());
    const struct {
        uint16_t address;
        uint8_t value;
    } cases[] = {
        {0x0000, 0xF3}, {0x0001, 0xCD}, {0x0002, 0x00}, {0x0003, 0x80},  // DI; CALL 8000h
        {0x0004, 0xED}, {0x0005, 0x56}, {0x0006, 0xFB}, {0x0007, 0x76},  // IM 1; EI; HALT
        {0x0008, 0xCD}, {0x0009, 0x00}, {0x000A, 0x80}, {0x000B, 0x18}, {0x000C, 0xF7},
        {0x0038, 0xFB}, {0x0039, 0xC9}, {0x00FF, 0xC9}, {0x0100, 0xFF}, {0x3FFF, 0xFF},
        {0x4000, 0x00}, {0x8000, 0xC9}, {0x8001, 0x11}, {0x8002, 0x44}, {0x8003, 0x33},
        {0xA000, 0x55}, {0xA001, 0x66}, {0xA002, 0x00}, {0xFFFF, 0x00},
    };
    for (const auto& c : cases) EXPECT_EQ(m.peek(c.address), c.value) << std::hex << c.address;
}

TEST(SongMachine, DriverForASongWithItsOwnHandler) {
    Loaded l = read(one_song(0, 0, 0xF000, 0, 0, {{0x9000, code({0xC9})}}));
    SongMachine m(l.bytes, l.ay, 0, 100);
    EXPECT_EQ(m.init_address(), 0x9000);  // init 0: the first block's address
    const uint8_t want[] = {0xF3, 0xCD, 0x00, 0x90, 0xED, 0x5E, 0xFB, 0x76, 0x18, 0xFA};
    for (uint16_t a = 0; a < sizeof want; ++a) EXPECT_EQ(m.peek(a), want[a]) << a;
}

TEST(SongMachine, RegistersAsPlayersSetThem) {
    // init stores SP, IX, IY, HL, DE, BC, AF, HL', DE', BC' and AF' at 0x9000.
    const std::string store = code({0xED, 0x73, 0x00, 0x90, 0xDD, 0x22, 0x02, 0x90, 0xFD, 0x22, 0x04, 0x90,
                                    0x22, 0x06, 0x90, 0xED, 0x53, 0x08, 0x90, 0xED, 0x43, 0x0A, 0x90,
                                    0xF5, 0xE1, 0x22, 0x0C, 0x90, 0xD9, 0x22, 0x0E, 0x90, 0xED, 0x53, 0x10, 0x90,
                                    0xED, 0x43, 0x12, 0x90, 0xD9, 0x08, 0xF5, 0xE1, 0x22, 0x14, 0x90, 0x08, 0xC9});
    Loaded l = read(one_song(0x12, 0x34, 0xF000, 0x8000, 0x8000, {{0x8000, store}}));
    SongMachine m(l.bytes, l.ay, 0, 100);
    m.run_frame();
    EXPECT_TRUE(m.init_returned());
    auto word = [&m](uint16_t at) { return m.peek(at) | m.peek(static_cast<uint16_t>(at + 1)) << 8; };
    EXPECT_EQ(word(0x9000), 0xF000 - 2);  // the driver's CALL of init pushed its return address
    for (uint16_t at = 0x9002; at <= 0x9014; at = static_cast<uint16_t>(at + 2))
        EXPECT_EQ(word(at), 0x1234) << std::hex << at;
    EXPECT_TRUE(m.events().empty());
}

TEST(SongMachine, RefusesASongWithoutBlocks) {
    Loaded l = read(one_song(0, 0, 0xF000, 0x8000, 0x8000, {}));
    SongMachine m(l.bytes, l.ay, 0, 100);
    EXPECT_FALSE(m.loaded());
    EXPECT_EQ(measure_song(l.bytes, l.ay, 0).heard, Heard::kRefused);
    EXPECT_TRUE(check_song(l.bytes, l.ay, 0).refused);
}

// What code does that players cannot follow: one event each, with what led there.
TEST(SongMachine, EventsOfCodePlayersCannotFollow) {
    const struct {
        const char* what;
        unsigned sp, init, inter;
        std::string bytes;  // at 0x8000
        EventKind kind;
        uint16_t address, from;
        Reach how;
    } cases[] = {
        {"call", 0xF000, 0x8000, 0x8000, code({0xCD, 0x00, 0xC0, 0xC9}), EventKind::kFetchUnloaded, 0xC000, 0x8000, Reach::kCall},
        {"jump", 0xF000, 0x8000, 0x8000, code({0xC3, 0x6B, 0x0D}), EventKind::kFetchUnloaded, 0x0D6B, 0x8000, Reach::kJump},
        {"rst", 0xF000, 0x8000, 0x8000, code({0xD7, 0xC9}), EventKind::kFetchUnloaded, 0x0010, 0x8000, Reach::kRst},
        {"return", 0xF000, 0x8000, 0x8000, code({0x21, 0x00, 0x50, 0xE5, 0xC9}), EventKind::kFetchUnloaded, 0x5000, 0x8004, Reach::kReturn},
        {"running on", 0xF000, 0x8000, 0x8000, code({0x00, 0x00}), EventKind::kFetchUnloaded, 0x8002, 0x8001, Reach::kRunOn},
        {"init elsewhere", 0xF000, 0x9000, 0x8000, code({0xC9}), EventKind::kFetchUnloaded, 0x9000, 0x0001, Reach::kDriverInit},
        {"interrupt elsewhere", 0xF000, 0x8000, 0x9000, code({0xC9}), EventKind::kFetchUnloaded, 0x9000, 0x0008, Reach::kDriverInterrupt},
        // I = 20h: the IM 2 vector at 20FFh reads FFFFh from the fill.
        {"IM 2 vector", 0xF000, 0x8000, 0, code({0x3E, 0x20, 0xED, 0x47, 0xC9}), EventKind::kFetchUnloaded, 0xFFFF, 0x20FF, Reach::kInterrupt},
        {"halt", 0xF000, 0x8000, 0x8000, code({0xF3, 0x76}), EventKind::kHaltInterruptsOff, 0x8001, 0, Reach::kRunOn},
        {"port", 0xF000, 0x8000, 0x8000, code({0x01, 0xFD, 0x7F, 0x3E, 0x10, 0xED, 0x79, 0xC9}), EventKind::kForeignPort, 0x7FFD, 0x10, Reach::kRunOn},
        {"init runs on", 0xF000, 0x8000, 0x8000, code({0x18, 0xFE}), EventKind::kInitNeverReturns, 0x8000, 0x8000, Reach::kRunOn},
        {"stack", 0x8004, 0x8000, 0x8000, code({0xC9, 0, 0, 0, 0}), EventKind::kStackInBlock, 0x8004, 0x8000, Reach::kRunOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l = read(one_song(0, 0, c.sp, c.init, c.inter, {{0x8000, c.bytes}}));
        SongMachine m(l.bytes, l.ay, 0, 3);
        for (int f = 0; f < 5; ++f) m.run_frame();
        ASSERT_FALSE(m.events().empty());
        const Event& e = m.events().front();
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.address, c.address);
        EXPECT_EQ(e.from, c.from);
        EXPECT_EQ(e.how, c.how);
    }
}

TEST(SongMachine, HaltWithInterruptsOffStopsTheMachine) {
    Loaded l = read(one_song(0, 0, 0xF000, 0x8000, 0x8000, {{0x8000, code({0xF3, 0x76})}}));
    SongMachine m(l.bytes, l.ay, 0, 100);
    m.run_frame();
    EXPECT_TRUE(m.stopped());
    EXPECT_FALSE(m.init_returned());
}

TEST(Frame, SilentWhenNothingCanBeHeard) {
    const struct {
        const char* what;
        uint8_t mixer, volume_a;
        uint16_t beeper, volume_writes;
        bool envelope_done, silent;
    } cases[] = {
        {"all zero: tone and noise on, volume 0", 0x00, 0, 0, 0, false, true},
        {"tone A at volume 15", 0x3E, 15, 0, 0, false, false},
        {"volume 15, tone and noise off", 0x3F, 15, 0, 0, false, true},
        {"envelope drives A", 0x3E, 0x10, 0, 0, false, false},
        {"envelope drives A, and has ended at 0", 0x3E, 0x10, 0, 0, true, true},
        {"volume 15 while an envelope ended", 0x3E, 15, 0, 0, true, false},
        {"the beeper moved", 0x3F, 0, 3, 0, false, false},
        {"a volume written during the frame", 0x3F, 0, 0, 1, false, false},
    };
    for (const auto& c : cases) {
        Frame f;
        f.ay[7] = c.mixer;
        f.ay[8] = c.volume_a;
        f.beeper_changes = c.beeper;
        f.volume_writes = c.volume_writes;
        f.envelope_done = c.envelope_done;
        EXPECT_EQ(f.silent(), c.silent) << c.what;
    }
}

// Channel A alone: a tone of the period at the volume.
Frame tone_a(uint8_t volume, uint8_t period) {
    Frame f;
    f.ay[0] = period;
    f.ay[7] = 0x3E;
    f.ay[8] = volume;
    return f;
}

// What is heard decides: frames that differ only in what cannot be heard
// have one digest; a difference a listener hears gives another.
TEST(Frame, DigestHearsOnlyWhatSounds) {
    const Frame playing = tone_a(12, 200);
    const struct {
        const char* what;
        void (*change)(Frame&);
        bool heard;
    } cases[] = {
        {"the tone period of channel B, at volume 0", [](Frame& f) { f.ay[2] = 77; f.ay[3] = 3; }, false},
        {"the tone period of channel B, whose tone is off", [](Frame& f) { f.ay[2] = 77; f.ay[9] = 9; }, false},
        {"the noise period, when no channel plays noise", [](Frame& f) { f.ay[6] = 17; }, false},
        {"the envelope, which no channel follows", [](Frame& f) { f.ay[11] = 5; f.ay[13] = 8; f.envelope_restarts = 1; }, false},
        {"channel B at a volume, with tone and noise off", [](Frame& f) { f.ay[9] = 15; }, false},
        {"the tone period of channel A", [](Frame& f) { f.ay[0] = 201; }, true},
        {"the volume of channel A", [](Frame& f) { f.ay[8] = 11; }, true},
        {"channel A follows the envelope", [](Frame& f) { f.ay[8] = 0x10; }, true},
        {"channel A plays noise too", [](Frame& f) { f.ay[7] = 0x36; }, true},
        {"the beeper", [](Frame& f) { f.beeper_changes = 4; }, true},
        {"a sample played with the volume", [](Frame& f) { f.volume_trace = 0x1234; }, true},
    };
    for (const auto& c : cases) {
        Frame changed = playing;
        c.change(changed);
        EXPECT_EQ(changed.digest() != playing.digest(), c.heard) << c.what;
    }
    // Where they are heard: the noise period, the envelope's shape and its
    // restarts; a period of 0 plays as 1, and shapes 0 to 3 as 9.
    Frame noisy = playing;
    noisy.ay[7] = 0x36;
    Frame other_noise = noisy;
    other_noise.ay[6] = 17;
    EXPECT_NE(noisy.digest(), other_noise.digest());
    Frame enveloped = playing;
    enveloped.ay[8] = 0x10;
    enveloped.ay[13] = 9;
    Frame same_shape = enveloped, restarted = enveloped;
    same_shape.ay[13] = 2;
    restarted.envelope_restarts = 1;
    EXPECT_EQ(same_shape.digest(), enveloped.digest());
    EXPECT_NE(restarted.digest(), enveloped.digest());
    Frame period_0 = playing, period_1 = playing;
    period_0.ay[0] = 0;
    period_1.ay[0] = 1;
    EXPECT_EQ(period_0.digest(), period_1.digest());
}

// Nearly alike: what a volume step or a vibrato changes, and no more.
TEST(Frame, NearAlikeWithinAVolumeStepAndAVibrato) {
    const Frame playing = tone_a(12, 200);
    const struct {
        const char* what;
        void (*change)(Frame&);
        bool near;
    } cases[] = {
        {"a volume step", [](Frame& f) { f.ay[8] = 11; }, true},
        {"two volume steps", [](Frame& f) { f.ay[8] = 14; }, false},
        {"the tone 3% higher", [](Frame& f) { f.ay[0] = 194; }, true},
        {"the tone a semitone higher", [](Frame& f) { f.ay[0] = 189; }, false},
        {"channel B comes in at volume 1", [](Frame& f) { f.ay[7] = 0x3C; f.ay[9] = 1; }, true},
        {"channel B comes in at volume 2", [](Frame& f) { f.ay[7] = 0x3C; f.ay[9] = 2; }, false},
        {"noise instead of the tone", [](Frame& f) { f.ay[7] = 0x37; }, false},
        {"noise beside the tone", [](Frame& f) { f.ay[7] = 0x36; }, false},
        {"the envelope instead of the volume", [](Frame& f) { f.ay[8] = 0x10; }, false},
        {"a beeper edge", [](Frame& f) { f.beeper_changes = 1; }, false},
        {"a sample played with the volume", [](Frame& f) { f.volume_trace = 0x1234; }, false},
    };
    for (const auto& c : cases) {
        Frame changed = playing;
        c.change(changed);
        EXPECT_EQ(near_alike(playing.voices(), changed.voices()), c.near) << c.what;
        EXPECT_EQ(near_alike(changed.voices(), playing.voices()), c.near) << c.what;
    }
    // The noise period is not compared; frames the envelope drives are
    // alike only where their digests are equal, not by their voices.
    Frame noisy = playing, other_noise = playing;
    noisy.ay[7] = other_noise.ay[7] = 0x36;
    other_noise.ay[6] = 17;
    EXPECT_TRUE(near_alike(noisy.voices(), other_noise.voices()));
    Frame enveloped = playing, other_envelope = playing;
    enveloped.ay[8] = other_envelope.ay[8] = 0x10;
    other_envelope.ay[11] = 9;
    EXPECT_FALSE(near_alike(enveloped.voices(), other_envelope.voices()));
}

TEST(FindLoop, EarliestStartAndSmallestPeriod) {
    const struct {
        const char* what;
        std::vector<uint64_t> digests;
        int32_t confirm;
        bool found;
        int32_t start, period;
    } cases[] = {
        {"period 3 from 2", {9, 8, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, 3, true, 2, 3},
        {"held for too short", {9, 8, 1, 2, 3, 1, 2, 3, 1}, 6, false, 0, 0},
        {"a period must be seen twice", {9, 1, 2, 3, 4, 5, 1, 2, 3, 4}, 2, false, 0, 0},
        {"constant from 1", {7, 5, 5, 5, 5, 5}, 3, true, 1, 1},
        {"nothing repeats", {1, 2, 3, 4, 5, 6, 7, 8}, 1, false, 0, 0},
        {"a loop broken at the end", {1, 2, 1, 2, 1, 2, 1, 9}, 2, false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t start = -1, period = -1;
        EXPECT_EQ(find_loop(c.digests, c.confirm, start, period), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(period, c.period) << c.what;
    }
}

// Frames made of channel A alone: a digest and voices for each.
struct Frames {
    std::vector<uint64_t> digests, voices;
    void add(uint8_t volume, uint8_t period) {
        const Frame f = tone_a(volume, period);
        digests.push_back(f.digest());
        voices.push_back(f.voices());
    }
};

TEST(FindNearLoop, MostFramesAlikeOverTwoPeriodsAndTheSpan) {
    // Two frames of introduction, then passes of 10 notes of 4 frames at
    // volume 12 (notes 200 down to 155, each 5 less: 2.5% to 3.2% apart),
    // 400 frames in all; about changed percent of them (scattered, so
    // that no two passes are alike to the frame) a volume or a period
    // step higher (a period_step of 0 with volume_step 0: 1 to 3 higher,
    // varying).
    const auto tune = [](unsigned changed, int volume_step, int period_step) {
        Frames f;
        f.add(15, 250);
        f.add(15, 240);
        for (int i = 0; f.digests.size() < 400; ++i) {
            uint32_t hash = static_cast<uint32_t>(i) * 0x9E3779B1u;
            hash = (hash ^ hash >> 15) * 0x85EBCA6Bu;
            hash ^= hash >> 13;
            const bool change = (hash >> 24) % 100 < changed;
            const int step = volume_step == 0 && period_step == 0 ? 1 + static_cast<int>(hash >> 8 & 0xFF) % 3 : period_step;
            f.add(static_cast<uint8_t>(12 + (change ? volume_step : 0)),
                  static_cast<uint8_t>(200 - 5 * (i % 40 / 4) + (change ? step : 0)));
        }
        return f;
    };
    // A change that comes once is no loop, however few frames it takes.
    Frames steady_but_one;
    for (int i = 0; i < 400; ++i) steady_but_one.add(i == 350 ? 5 : 12, 200);
    const struct {
        const char* what;
        Frames frames;
        bool found;
        int32_t alike;
    } cases[] = {
        {"every pass the same", tune(0, 0, 0), true, 100},
        {"4% a volume step louder", tune(4, 1, 0), true, 100},
        {"12% a volume step louder", tune(12, 1, 0), true, 100},
        {"4% a vibrato of 2%", tune(4, 0, 4), true, 100},
        {"10% two volume steps louder", tune(10, 2, 0), false, 0},
        {"10% a semitone higher", tune(10, 0, 12), false, 0},
        {"60% a vibrato of varying depth: not half the same to the frame", tune(60, 0, 0), false, 0},
        {"a steady sound changed outright in one frame", steady_but_one, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t start = -1, period = -1, alike = -1;
        // Only the first is a loop to the frame.
        EXPECT_EQ(find_loop(c.frames.digests, 100, start, period), &c == &cases[0]);
        ASSERT_EQ(find_near_loop(c.frames.digests, c.frames.voices, 100, 95, start, period, alike), c.found);
        if (!c.found) continue;
        EXPECT_EQ(start, 2);
        EXPECT_EQ(period, 40);
        EXPECT_EQ(alike, c.alike);
    }
}

// A pass that is not a whole number of frames: four notes over 18 frames,
// then over 19, and so on (18.5 a pass). To the frame only two passes
// together repeat; heard nearly, each frame sounds as the one 18 or 19
// before.
TEST(FindNearLoop, APassBetweenTwoWholeFrames) {
    Frames f;
    const uint8_t notes[] = {200, 170, 140, 110};
    const int lengths[2][4] = {{4, 5, 4, 5}, {5, 4, 5, 5}};
    for (int pass = 0; f.digests.size() < 400; ++pass)
        for (int n = 0; n < 4; ++n)
            for (int k = 0; k < lengths[pass % 2][n]; ++k) f.add(12, notes[n]);
    int32_t start = -1, period = -1, alike = -1;
    ASSERT_TRUE(find_loop(f.digests, 100, start, period));
    EXPECT_EQ(period, 37);
    ASSERT_TRUE(find_near_loop(f.digests, f.voices, 100, 95, start, period, alike));
    EXPECT_TRUE(period == 18 || period == 19) << period;
    EXPECT_EQ(alike, 100);
}

// An interrupt routine at 0x8001 (init is the RET at 0x8000) that counts
// frames at 0x9000 and plays the count as the tone period of channel A.
std::string counting_tune(int mask) {
    return code({0xC9,                                   // init: RET
                 0x3A, 0x00, 0x90, 0x3C, 0xE6, mask,     // ld a,(9000h); inc a; and mask
                 0x32, 0x00, 0x90,                       // ld (9000h),a
                 0x01, 0xFD, 0xFF, 0x16, 0x00, 0xED, 0x51,  // ld bc,FFFDh; ld d,0; out (c),d
                 0x06, 0xBF, 0xED, 0x79,                 // ld b,BFh; out (c),a
                 0x06, 0xFF, 0x16, 0x07, 0xED, 0x51,     // R7 :=
                 0x06, 0xBF, 0x1E, 0x3E, 0xED, 0x59,     //   3Eh (tone A)
                 0x06, 0xFF, 0x16, 0x08, 0xED, 0x51,     // R8 :=
                 0x06, 0xBF, 0x1E, 0x0F, 0xED, 0x59,     //   15
                 0xC9});
}

// Plays ten frames at volume 15, then sets volume 0 and stays quiet.
std::string ending_tune() {
    return code({0xC9,                                   // init: RET
                 0x3A, 0x00, 0x90, 0xFE, 0x0A, 0xD0,     // ld a,(9000h); cp 10; ret nc
                 0x3C, 0x32, 0x00, 0x90, 0xFE, 0x0A,     // inc a; ld (9000h),a; cp 10
                 0x1E, 0x0F, 0x38, 0x02, 0x1E, 0x00,     // ld e,15; jr c,+2; ld e,0
                 0x01, 0xFD, 0xFF, 0x16, 0x07, 0xED, 0x51,  // R7 :=
                 0x06, 0xBF, 0x3E, 0x3E, 0xED, 0x79,     //   3Eh
                 0x06, 0xFF, 0x16, 0x08, 0xED, 0x51,     // R8 :=
                 0x06, 0xBF, 0xED, 0x59,                 //   e
                 0xC9});
}

// init starts envelope shape 0 (down once, then 0) with period 1 on
// channel A; the interrupt routine (0x8031) does nothing.
std::string envelope_tune() {
    return code({0x01, 0xFD, 0xFF, 0x16, 0x07, 0xED, 0x51,  // R7 :=
                 0x06, 0xBF, 0x1E, 0x3E, 0xED, 0x59,        //   3Eh
                 0x06, 0xFF, 0x16, 0x08, 0xED, 0x51,        // R8 :=
                 0x06, 0xBF, 0x1E, 0x10, 0xED, 0x59,        //   envelope
                 0x06, 0xFF, 0x16, 0x0B, 0xED, 0x51,        // R11 :=
                 0x06, 0xBF, 0x1E, 0x01, 0xED, 0x59,        //   1
                 0x06, 0xFF, 0x16, 0x0D, 0xED, 0x51,        // R13 :=
                 0x06, 0xBF, 0x1E, 0x00, 0xED, 0x59,        //   shape 0
                 0xC9});
}

TEST(MeasureSong, LoopsEndsSilenceAndTheCap) {
    Caps caps;
    caps.max_frames = 200;
    caps.silence_frames = 50;
    caps.confirm_frames = 20;
    caps.look_every = 10;
    const struct {
        const char* what;
        std::string tune;
        unsigned inter;
        Heard heard;
        int32_t loop_start, loop_frames, end_frame, suggested, frames_run;
    } cases[] = {
        // The machine comes back to a state it was in: one period heard is enough.
        {"loops every 16 frames from the first interrupt", counting_tune(0x0F), 0x8001, Heard::kLoop, 1, 16, -1, 17, 18},
        // An end is suggested to the next whole second; a machine that
        // cycles through silent frames has ended at once.
        {"ends where volume 0 begins", ending_tune(), 0x8001, Heard::kEnd, -1, -1, 10, 50, 13},
        {"never heard", code({0xC9, 0xC9}), 0x8001, Heard::kSilent, -1, -1, -1, -1, 50},
        {"ends when its envelope has run down", envelope_tune(), 0x8031, Heard::kEnd, -1, -1, 1, 50, 3},
        {"a period of 256 frames is past the cap", counting_tune(0xFF), 0x8001, Heard::kNothing, -1, -1, -1, -1, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l = read(one_song(0, 0, 0xF000, 0x8000, c.inter, {{0x8000, c.tune}}));
        const SongLength got = measure_song(l.bytes, l.ay, 0, caps);
        EXPECT_EQ(got.heard, c.heard);
        EXPECT_EQ(got.loop_start, c.loop_start);
        EXPECT_EQ(got.loop_frames, c.loop_frames);
        EXPECT_EQ(got.end_frame, c.end_frame);
        EXPECT_EQ(got.suggested, c.suggested);
        EXPECT_EQ(got.frames_run, c.frames_run);
    }
}

TEST(CheckSong, SoundAndEventsWithinItsFrames) {
    Caps caps;
    caps.check_frames = 20;
    Loaded l = read(one_song(0, 0, 0xF000, 0x8000, 0x8001, {{0x8000, counting_tune(0x0F)}}));
    SongCheck c = check_song(l.bytes, l.ay, 0, caps);
    EXPECT_TRUE(c.sound);
    EXPECT_TRUE(c.events.empty());
    EXPECT_EQ(c.frames_run, 20);
    Loaded quiet = read(one_song(0, 0, 0xF000, 0x8000, 0x8001, {{0x8000, code({0xC9, 0xC9})}}));
    EXPECT_FALSE(check_song(quiet.bytes, quiet.ay, 0, caps).sound);
}

// A song that never lets the CPU rest (DI and a loop that runs for ever)
// still ends every frame: the caps bound the work.
TEST(MeasureSong, BusyCodeEndsWithinTheCap) {
    Caps caps;
    caps.max_frames = 30;
    caps.silence_frames = 1000;
    Loaded l = read(one_song(0, 0, 0xF000, 0x8000, 0x8000, {{0x8000, code({0xF3, 0x18, 0xFE})}}));
    const SongLength got = measure_song(l.bytes, l.ay, 0, caps);
    EXPECT_EQ(got.frames_run, 30);
    EXPECT_EQ(got.heard, Heard::kNothing);  // a silence that repeats is no loop
}

// A tune of tests/fixtures/emu assembled: its bytes, for 0x8000.
std::string assembled(const std::string& name) {
    support::TempDir dir;
    assemble_tunes(dir, {name});
    return support::read_file(dir / (name + ".bin"));
}

// A tune of tests/fixtures/emu assembled at 0x8000, as one song: init at
// 0x8000 (or init), the interrupt routine at 0x8003.
Loaded fixture_tune(const std::string& name, unsigned init = 0x8000) {
    return read(one_song(0, 0, 0xF000, init, 0x8003, {{0x8000, assembled(name)}}));
}

// The songs the issue of false and missed loops was about, made small.
TEST(MeasureSong, WhatIsHeardDecides) {
    const struct {
        const char* what;
        const char* tune;
        unsigned init;
        int32_t max_frames;
        Heard heard;
        int32_t loop_start, loop_frames, end_frame;
        bool certain;
    } cases[] = {
        // Restarts of the envelope at frames 800, 1662 and 2724, then none:
        // no loop of 862 frames, and none at all within 100 s...
        {"a sparse change", "sparse", 0x8000, 5000, Heard::kNothing, -1, -1, -1, false},
        // ...until a minute after the last one: the steady sound from then
        // on, a tone held, ends it.
        {"a sparse change, then a steady sound", "sparse", 0x8000, 6000, Heard::kEnd, -1, -1, 2725, false},
        // Channel B's tone, the noise and the envelope periods change in
        // every frame, unheard: the tune of loop.asm loops as it does.
        {"what cannot be heard", "inaudible", 0x8000, 45000, Heard::kLoop, 21, 40, -1, false},
        // 18.2 frames of introduction, then 83.0 a pass (and the
        // interrupts' T-states): found by the beeper's edges...
        {"a looping beeper tune", "beeper_loop", 0x8000, 45000, Heard::kLoop, 18, 83, -1, false},
        // ...and, with interrupts off, by the machine itself, at once.
        {"a looping beeper tune, interrupts off", "beeper_loop", 0x8004, 45000, Heard::kLoop, 18, 83, -1, true},
        // 12.7 s of silence between two notes is a pause, not the end...
        {"a pause", "pause", 0x8000, 45000, Heard::kEnd, -1, -1, 785, false},
        // ...but 0.4 s of sound after 16 s of silence is a click.
        {"a click", "pause", 0x8006, 45000, Heard::kEnd, -1, -1, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Caps caps;
        caps.max_frames = c.max_frames;
        caps.budget_seconds = 0;  // the same under the sanitizers, however slow
        Loaded l = fixture_tune(c.tune, c.init);
        const SongLength got = measure_song(l.bytes, l.ay, 0, caps);
        EXPECT_EQ(got.heard, c.heard);
        EXPECT_EQ(got.loop_start, c.loop_start);
        EXPECT_EQ(got.loop_frames, c.loop_frames);
        EXPECT_EQ(got.end_frame, c.end_frame);
        EXPECT_EQ(got.certain, c.certain);
        if (c.heard == Heard::kLoop && !c.certain) {  // heard again for at least a minute (up to a slot's rounding)
            EXPECT_GE(got.frames_run - got.loop_start - got.loop_frames, caps.confirm_frames - 1);
        }
        if (c.certain) {  // decided long before a minute of repetition
            EXPECT_LT(got.frames_run, got.loop_start + got.loop_frames + caps.confirm_frames / 2);
        }
    }
}

// A loop of the sound alone is reported once heard for caps.repeats
// periods after its first; one the machine itself repeats is certain once
// a period has come back.
TEST(MeasureSong, ReportsThePeriodsConfirmed) {
    const Loaded counting = read(one_song(0, 0, 0xF000, 0x8000, 0x8001, {{0x8000, counting_tune(0x0F)}}));
    const Loaded inaudible = fixture_tune("inaudible");
    const struct {
        const Loaded* song;
        int32_t repeats;
        bool certain;
        int32_t loop_start, loop_frames, periods;
    } cases[] = {
        {&counting, 1, true, 1, 16, 1},
        {&counting, 4, true, 1, 16, 1},
        {&inaudible, 1, false, 21, 40, 2},
        {&inaudible, 3, false, 21, 40, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeats);
        Caps caps;
        caps.budget_seconds = 0;
        caps.repeats = c.repeats;
        caps.confirm_frames = 16;  // less than any loop here: the periods decide
        caps.look_every = 1;
        const SongLength got = measure_song(c.song->bytes, c.song->ay, 0, caps);
        EXPECT_EQ(got.heard, Heard::kLoop);
        EXPECT_EQ(got.certain, c.certain);
        EXPECT_EQ(got.loop_start, c.loop_start);
        EXPECT_EQ(got.loop_frames, c.loop_frames);
        EXPECT_EQ(got.periods, c.periods);
        EXPECT_EQ(got.frames_run, c.loop_start + c.periods * c.loop_frames + (c.certain ? 1 : 0));
        EXPECT_EQ(got.fade, caps.fade_frames);
    }
}

// A tune whose passes are alike only within a vibrato that runs on its
// own: no loop to the frame within the caps, one heard nearly where the
// near look comes (or where the caps end the run); where the machine
// itself comes back first, that certain loop is the answer.
TEST(MeasureSong, ALoopHeardNearly) {
    const Loaded l = fixture_tune("vibrato");
    const struct {
        const char* what;
        int32_t max_frames, near_from;
        bool certain;
        int32_t loop_start, loop_frames, frames_run, near_percent;
    } cases[] = {
        {"looked at after 2000 frames", 5000, 2000, false, 21, 40, 2000, 100},
        {"looked at where the cap ends the run", 4000, 8000, false, 21, 40, 4000, 100},
        // (its sound, nearly, every 40 frames: the shortest period it holds)
        {"the machine comes back after 10,040 frames: certain", 30000, 24000, true, 21, 40, 10062, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Caps caps;
        caps.budget_seconds = 0;
        caps.max_frames = c.max_frames;
        caps.near_from = c.near_from;
        caps.confirm_frames = 1000;
        const SongLength got = measure_song(l.bytes, l.ay, 0, caps);
        EXPECT_EQ(got.heard, Heard::kLoop);
        EXPECT_EQ(got.certain, c.certain);
        EXPECT_EQ(got.loop_start, c.loop_start);
        EXPECT_EQ(got.loop_frames, c.loop_frames);
        EXPECT_EQ(got.frames_run, c.frames_run);
        EXPECT_EQ(got.near_percent, c.near_percent);
        EXPECT_EQ(got.suggested, c.loop_start + c.loop_frames);
        if (c.near_percent > 0) {
            EXPECT_EQ(heard_text(got, caps),
                      "loops from frame 21 (0:00.42) every 40 frames (0:00.8), heard nearly: 100% of its frames within a "
                      "volume step and 3% of pitch");
            // so that a page made later from the record shows it as unsure
            EXPECT_NE(json_song(true, 0, "S", got).find(",\"near_percent\":100}"), std::string::npos);
        }
    }
}

// The CPU time a song may take: past it, measuring stops and says so.
TEST(MeasureSong, StopsAtItsBudget) {
    Caps caps;
    caps.budget_seconds = 0.05;
    caps.confirm_frames = caps.max_frames;  // no loop can be confirmed
    const Loaded l = fixture_tune("beeper_loop");
    const SongLength got = measure_song(l.bytes, l.ay, 0, caps);
    EXPECT_EQ(got.heard, Heard::kBudget);
    EXPECT_GT(got.frames_run, 0);
    EXPECT_LT(got.frames_run, caps.max_frames);
    EXPECT_EQ(got.suggested, kNotFound);
    const std::string text = heard_text(got, caps);
    EXPECT_EQ(text.rfind("neither loops nor ends within its budget of 0.05 s (0:", 0), 0u) << text;
    EXPECT_STREQ(heard_word(got.heard), "budget");
}

// Where a loop starts and how long it is, as a listener hears it; a tone
// held for ever after a jingle is its end.
TEST(MeasureSong, LoopsAndEndsAsTheyAreHeard) {
    const struct {
        const char* what;
        const char* tune;
        Heard heard;
        int32_t loop_start, loop_frames, exact_start, end_frame, suggested;
        bool held_tone;
    } cases[] = {
        // The first pass, a volume step softer, is heard as the loop: it
        // starts there, not where the machine repeats (a pass later).
        {"an introduction that is the loop's first pass", "intro_in_loop", Heard::kLoop, 1, 40, 41, -1, 41, false},
        // Channel B a frame behind channel A in the first pass, together
        // after: the loop is heard from B's first note (frame 2; in frame 1
        // B still plays its period 0), not from where the sound repeats to
        // the frame (52).
        {"a channel a frame late in the first pass", "channel_late", Heard::kLoop, 2, 60, 52, -1, 62, false},
        // A beeper tune whose first pass has two edges more a frame: the
        // same notes, heard from the first pass.
        {"a beeper's edges a few more in the first pass", "beeper_count", Heard::kLoop, 1, 60, 61, -1, 61, false},
        // A beeper tune whose notes begin half a frame late in the first
        // pass, so that a frame every ten differs: heard from the first
        // pass, not from its last note's second frame (52), where the
        // sound repeats to the frame.
        {"a beeper's notes a part of a frame late in the first pass", "beeper_note_late", Heard::kLoop, 1, 60, 52,
         -1, 61, false},
        // A tick of noise on each note's first frame in the first pass,
        // the note going on: heard from the first pass (from frame 2: the
        // tick of frame 1 has no frame of the loop before it), not from
        // after its last tick (52), where the sound repeats to the frame.
        {"ticks in the first pass", "ticks_first", Heard::kLoop, 2, 60, 52, -1, 62, false},
        // The same notes three volume steps softer in the first pass.
        {"a first pass softer", "softer_first", Heard::kLoop, 1, 60, 61, -1, 61, false},
        // A loop of 12 s whose first pass has a fill of 20 frames in
        // channel B: heard from the first pass, through the fill.
        {"a fill in the first pass", "fill", Heard::kLoop, 1, 600, 320, -1, 601, false},
        // The machine repeats every 80 frames; the sound every 40.
        {"a period whose halves sound alike", "half_repeats", Heard::kLoop, 1, 40, -1, -1, 41, false},
        // A vibrato of 7 frames beside a pass of 80: no frame as the one a
        // pass later to the frame, every one nearly; the machine repeats
        // every 560. The first pass has a note a frame late.
        {"a vibrato out of step with the passes", "vibrato_drift", Heard::kLoop, 1, 80, 62, -1, 81, false},
        // Long notes with a vibrato, and a rest: each frame nearly as the
        // next, but the rest does not come every frame; a loop, no tone.
        {"a vibrato with rests", "vibrato_rests", Heard::kLoop, 1, 100, -1, -1, 101, false},
        // Three notes of 10 frames, then the last one held unchanged.
        {"a held tone after a jingle", "held_tone", Heard::kEnd, -1, -1, -1, 21, 50, true},
        // An end is suggested to the next whole second.
        {"an end", "ending", Heard::kEnd, -1, -1, -1, 31, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Caps caps;
        caps.budget_seconds = 0;
        const Loaded l = fixture_tune(c.tune);
        const SongLength got = measure_song(l.bytes, l.ay, 0, caps);
        EXPECT_EQ(got.heard, c.heard);
        EXPECT_EQ(got.loop_start, c.loop_start);
        EXPECT_EQ(got.loop_frames, c.loop_frames);
        EXPECT_EQ(got.exact_start, c.exact_start);
        EXPECT_EQ(got.end_frame, c.end_frame);
        EXPECT_EQ(got.suggested, c.suggested);
        EXPECT_EQ(got.held_tone, c.held_tone);
        // The record says how nearly where, and only where, the line says it.
        EXPECT_EQ(json_song(true, 0, "S", got).find("\"near_percent\":") != std::string::npos,
                  heard_text(got, caps).find("heard nearly") != std::string::npos);
        if (c.held_tone) {
            EXPECT_EQ(heard_text(got, caps), "ends at frame 21 (0:00.42), a tone held unchanged from there on");
            EXPECT_NE(json_song(true, 0, "S", got).find(",\"held_tone\":true}"), std::string::npos);
        }
        if (c.exact_start != kNotFound) {
            const std::string json = json_song(true, 0, "S", got);
            const std::string field = ",\"loop_exact_from\":" + std::to_string(c.exact_start);
            const size_t at = json.find(field);
            ASSERT_NE(at, std::string::npos) << json;
            EXPECT_NE(std::string(",}").find(json[at + field.size()]), std::string::npos) << json;
        }
    }
}

// A song that reads its data where no block loads (its block cut short)
// is warned of, naming the block; an init that slides through the 0x00
// players give into the song's code is a note; silence says why.
TEST(CheckSong, LostDataSlidesAndSilence) {
    const std::string player = assembled("table");
    std::string table;
    for (int i = 0; i < 256; ++i) table += static_cast<char>(40 + i % 200);
    const std::string loop = assembled("loop");
    const struct {
        const char* what;
        unsigned init;
        std::vector<Block> blocks;
        Level level;  // of the first finding shown
        const char* text;  // its beginning; nullptr: nothing shown
        unsigned inter = 0x8003;
    } cases[] = {
        {"the table whole", 0x8000, {{0x8000, player}, {0x9000, table}}, Level::kNote, nullptr},
        {"the table cut short", 0x8000, {{0x8000, player}, {0x9000, table.substr(0, 16)}}, Level::kWarning,
         "reads data at 0x9010-0x90FF (240 addresses) where no block loads, first at 0x9010 by the instruction at "
         "0x8012 in frame 17; players give 0x00 there: right past the end of the block at 0x9000 (it ends at 0x900F)"},
        {"the table missing", 0x8000, {{0x8000, player}}, Level::kWarning,
         "reads data at 0x9000-0x90FF (256 addresses) where no block loads, first at 0x9000 by the instruction at "
         "0x8012 in frame 1; players give 0x00 there: where the song's own pointers lead"},
        {"init sliding into the code", 0x7F00, {{0x8000, loop}}, Level::kNote,
         "init (0x7F00) lies where no block loads: the player's call runs on through the 0x00 (NOP) players give "
         "there into the song's code at 0x8000"},
        {"init in the ROM's place", 0x3000, {{0x8000, loop}}, Level::kError,
         "init (0x3000) lies where no block loads (players give 0xFF there)"},
        // Run as init, the interrupt routine plays no song.
        {"init sliding into the interrupt routine", 0x7F00, {{0x8000, loop}}, Level::kError,
         "init (0x7F00) lies where no block loads (players give 0x00 there)", 0x8000},
        // LDIR of 256 bytes from 0x9000 to 0xA000, then RET: a block copy
        // reads no tune (the song is silent, and says only that).
        {"a block copy from where no block loads", 0x8000,
         {{0x8000, code({0x21, 0x00, 0x90, 0x11, 0x00, 0xA0, 0x01, 0x00, 0x01, 0xED, 0xB0, 0xC9})}}, Level::kError,
         "no sound in its first 0:10", 0x800B},
    };
    Caps caps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = read(one_song(0, 0, 0xF000, c.init, c.inter, c.blocks));
        const SongCheck check = check_song(l.bytes, l.ay, 0, caps);
        const SongFindings verbose = findings_of(check, caps, true);
        if (c.text == nullptr) {
            EXPECT_TRUE(verbose.shown.empty()) << verbose.shown[0].text;
            continue;
        }
        ASSERT_FALSE(verbose.shown.empty());
        EXPECT_EQ(verbose.shown[0].level, c.level);
        EXPECT_EQ(verbose.shown[0].text.rfind(c.text, 0), 0u) << verbose.shown[0].text;
        for (const Finding& f : verbose.shown) {
            if (c.level == Level::kNote) {
                EXPECT_EQ(f.level, Level::kNote) << f.text;
            }
        }
    }
    // A silent song says why.
    const Loaded silent = read(one_song(0, 0, 0xF000, 0x3000, 0x8003, {{0x8000, code({0xC9, 0xC9, 0xC9, 0xC9})}}));
    const SongFindings quiet = findings_of(check_song(silent.bytes, silent.ay, 0, caps), caps, false);
    ASSERT_FALSE(quiet.shown.empty());
    EXPECT_EQ(quiet.shown.back().text,
              "no sound in its first 0:10 (no AY channel with volume and tone or noise, no beeper); init runs none "
              "of the song's code");
}

// Two songs sharing one player: song 0 loads the first `loaded` bytes of
// the table at 0x9000, song 1 all of it.
std::string two_songs(const std::string& player, const std::string& table, unsigned loaded) {
    const size_t lists = 80, player_at = lists + 40, table_at = player_at + player.size();
    Handmade ay(table_at + table.size());
    ay.songs(2);
    ay.pointer(18, 20);
    for (unsigned s = 0; s < 2; ++s) {
        const size_t data = 28 + 20 * s, points = data + 14, list = lists + 20 * s;
        ay.entry(20, s, 76, static_cast<long>(data));
        ay.data(data, 0, 0, static_cast<long>(points), static_cast<long>(list));
        ay.points(points, 0xF000, 0x8000, 0x8003);
        ay.block(list, 0, 0x8000, static_cast<unsigned>(player.size()), static_cast<long>(player_at));
        ay.block(list, 1, 0x9000, s == 0 ? loaded : static_cast<unsigned>(table.size()), static_cast<long>(table_at));
    }
    ay.text(76, "S");
    ay.put(player_at, player);
    ay.put(table_at, table);
    return ay.bytes;
}

// A few bytes of data lost are too few to tell from a variable read early,
// unless the file holds them: another song of it loads them, or the
// block's own bytes run on there in the file past its length. Data read
// only while a song sets up, before its first sound, is no loss.
TEST(CheckSong, LostDataTheFileHolds) {
    const std::string player = assembled("table");
    std::string table;
    for (int i = 0; i < 256; ++i) table += static_cast<char>(40 + i % 200);
    // init reads 40 bytes at 0xA000, where no block loads; the routines at
    // 0x8010 and 0x8020 sound channel A, the one at 0x8020 after reading
    // them too.
    const std::string reads = code({0x21, 0x00, 0xA0, 0x06, 0x28, 0x7E, 0x23, 0x10, 0xFC});
    const std::string sound = code({0x01, 0xFD, 0xFF, 0x3E, 0x08, 0xED, 0x79, 0x06, 0xBF, 0x3E, 0x0F, 0xED, 0x79, 0xC9});
    std::string setup = reads + code({0xC9});
    setup.resize(0x10, '\0');
    setup += sound;
    setup.resize(0x20, '\0');
    setup += reads + sound;
    const struct {
        const char* what;
        std::string bytes;
        const char* text;  // the warning's end; nullptr: nothing shown
    } cases[] = {
        {"the block's bytes run on in the file", one_song(0, 0, 0xF000, 0x8000, 0x8003, {{0x8000, player}, {0x9000, table, 16}}),
         "; the file holds bytes for 5 of them that this song does not load: the bytes of the block at 0x9000 run on "
         "there in the file, past its length, and nothing else of the file uses them"},
        {"the file ends with the block", one_song(0, 0, 0xF000, 0x8000, 0x8003, {{0x8000, player}, {0x9000, table.substr(0, 16)}}),
         nullptr},
        {"another song loads them", two_songs(player, table, 16),
         "; the file holds bytes for 5 of them that this song does not load: song 1 loads them"},
        {"read before the first sound", one_song(0, 0, 0xF000, 0x8000, 0x8010, {{0x8000, setup}}), nullptr},
        {"read as it sounds", one_song(0, 0, 0xF000, 0x8009, 0x8020, {{0x8000, setup}}),
         "where the song's own pointers lead, as if a block were missing"},
    };
    Caps caps;
    caps.check_frames = 22;  // the table's bytes 16 to 20 are read
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = read(c.bytes);
        const SongFindings f = findings_of(check_song(l.bytes, l.ay, 0, caps), caps, false);
        if (c.text == nullptr) {
            EXPECT_TRUE(f.shown.empty()) << f.shown[0].text;
            continue;
        }
        if (f.shown.size() != 1u) {
            ADD_FAILURE() << f.shown.size() << " findings shown";
            continue;
        }
        EXPECT_EQ(f.shown[0].level, Level::kWarning);
        const std::string& t = f.shown[0].text;
        EXPECT_EQ(t.compare(t.size() - std::strlen(c.text), std::string::npos, c.text), 0) << t;
    }
}

// What a listener cannot hear as music: one frame of sound (a click), a
// song that never rises above the chip's second volume step; a write to
// the chip before a register is chosen (Game Music Emu may stop on it);
// and a call
// into the Spectrum's ROM, which players do not give: the 0xFF there
// (RST 38h) run on to 0x4000, unless they reach a block first.
TEST(CheckSong, ClicksWhispersAndTheRom) {
    // init sets channel A's volume to v; the interrupt routine at 0x8010
    // clears it (or returns at once).
    auto volume = [](int v, bool cleared) {
        std::string b = code({0x01, 0xFD, 0xFF, 0x3E, 0x08, 0xED, 0x79, 0x06, 0xBF, 0x3E, v, 0xED, 0x79, 0xC9});
        b.resize(0x10, '\0');
        return b + (cleared ? code({0x01, 0xFD, 0xFF, 0x3E, 0x08, 0xED, 0x79, 0x06, 0xBF, 0xAF, 0xED, 0x79, 0xC9})
                            : code({0xC9}));
    };
    const std::string rom_call = code({0xCD, 0x8E, 0x02, 0xC9, 0xC9});  // CALL 028Eh; RET (init), RET (interrupt)
    const struct {
        const char* what;
        std::vector<Block> blocks;
        unsigned inter;
        Level level;
        const char* text;  // the first finding shown, its beginning; nullptr: none
    } cases[] = {
        {"a click", {{0x8000, volume(15, true)}}, 0x8010, Level::kError,
         "no sound in its first 0:00.1 but a click: only frame 0 makes any"},
        {"a held tone", {{0x8000, volume(15, false)}}, 0x8010, Level::kNote, nullptr},
        {"a whisper", {{0x8000, volume(2, false)}}, 0x8010, Level::kWarning,
         "no sound in its first 0:00.1 that a listener hears: its loudest is volume 2 of 15"},
        {"quiet", {{0x8000, volume(3, false)}}, 0x8010, Level::kNote, nullptr},
        // Volume 15 written before any register is chosen: to whichever the chip holds.
        {"the chip written before a register is chosen",
         {{0x8000, code({0x01, 0xFD, 0xBF, 0x3E, 0x0F, 0xED, 0x79, 0xC9})}}, 0x8007, Level::kWarning,
         "writes to the AY chip before it chooses a register"},
        {"a call into the ROM", {{0x8000, rom_call}}, 0x8004, Level::kWarning,
         "runs code at 0x028E, where the Spectrum's ROM would be, which no block loads"},
        // The ripper gave the routine from 0x0290 on: RST 38h twice, then its RET.
        {"a call into the ROM's place just below a block", {{0x8000, rom_call}, {0x0290, code({0xC9})}}, 0x8004,
         Level::kNote, "fetches code at 0x028E"},
    };
    Caps caps;
    caps.check_frames = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = read(one_song(0, 0, 0xF000, 0x8000, c.inter, c.blocks));
        const SongFindings f = findings_of(check_song(l.bytes, l.ay, 0, caps), caps, true);
        if (c.text == nullptr) {
            EXPECT_TRUE(f.shown.empty()) << f.shown[0].text;
            continue;
        }
        if (f.shown.empty()) {
            ADD_FAILURE() << "nothing shown";
            continue;
        }
        EXPECT_EQ(f.shown[0].level, c.level);
        EXPECT_EQ(f.shown[0].text.rfind(c.text, 0), 0u) << f.shown[0].text;
    }
}

// A loop that has held for a while up to the last frame, not yet for the
// minute that confirms it, is being confirmed: measuring gives it the time
// (a larger CPU budget). A sound that has not repeated, or whose repetition
// broke, is not.
TEST(LengthFinder, ALoopBeingConfirmed) {
    const auto feed = [](int32_t frames, auto tone) {
        Caps caps;
        LengthFinder finder(caps);
        for (int32_t i = 0; i < frames; ++i) {
            Frame f = tone_a(12, tone(i));
            f.machine = static_cast<uint64_t>(i) + 1;  // the machine never repeats
            EXPECT_FALSE(finder.add(f, {}));
        }
        return finder.confirming();
    };
    const auto passes = [](int32_t i) { return static_cast<uint8_t>(100 + i % 40); };
    const auto rising = [](int32_t i) { return static_cast<uint8_t>(100 + i / 8); };
    const auto broken = [](int32_t i) { return static_cast<uint8_t>(i < 900 ? 100 + i % 40 : 30 + i % 7); };
    EXPECT_TRUE(feed(1000, passes));    // 960 frames of repetition, 3,000 confirm it
    EXPECT_FALSE(feed(400, passes));    // 360 frames: under 10 s, a beginning
    EXPECT_FALSE(feed(1000, rising));
    EXPECT_FALSE(feed(1000, broken));
}

}  // namespace
