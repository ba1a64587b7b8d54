// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ay_writer.h"
#include "built_fixture.h"
#include "test_support.h"

using namespace vortil;
using support::bytes_of;

namespace {

TEST(Pointers, CalcPointer) {
    const struct {
        int32_t target, field;
        uint16_t value;
        bool warns;
    } cases[] = {
        {20, 12, 8, false},          {32767, 0, 0x7FFF, false}, {32768, 0, 0x8000, true},
        {0x10000 + 8, 0, 8, true},   {5, 5, 0, false},          {10, 12, 0xFFFE, false},
        {100000, 99990, 10, false},
    };
    for (const auto& c : cases) {
        AyPlan plan;
        uint16_t value = 0;
        std::string out = support::stdout_of([&] { value = calc_pointer(c.target, c.field, plan.overstretched); });
        EXPECT_EQ(value, c.value) << c.target << "-" << c.field;
        EXPECT_EQ(plan.overstretched != 0, c.warns);
        EXPECT_EQ(out, "");  // the caller says the warnings, once per pointer
        EXPECT_EQ(overstretch_warnings(plan), c.warns ? "VERY SERIOUS WARNING.\nRelative Pointer Overstretched\n" : "");
    }
}

TEST(Pointers, WriteWordIsBigEndian) {
    // Every 16-bit field of the plan goes through put_word, by ByteImage.
    ByteImage out;
    for (uint16_t w : {0x0000, 0x00FF, 0xFF00, 0x1234}) out.put_word_at(out.add_record(kWordSize), w);
    EXPECT_EQ(out.tell(), 8);
    EXPECT_EQ(std::string(out.bytes().begin(), out.bytes().end()), bytes_of({0, 0, 0, 0xFF, 0xFF, 0, 0x12, 0x34}));
}

TEST(Pointers, MadeAndFollowedBothWays) {
    // A file of 0x10000 bytes: every target of these pointers is inside it.
    const int32_t size = 0x10000;
    const struct {
        int32_t field, target;
        uint16_t word;
        bool beyond_reach;
    } cases[] = {
        {12, 20, 0x0008, false},        {0, 0x7FFF, 0x7FFF, false},      {0, 0x8000, 0x8000, true},
        {0x8000, 0, 0x8000, false},     {0x8001, 0, 0x7FFF, true},       {12, 10, 0xFFFE, false},
        {30000, 30000 + 0x7FFF, 0x7FFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " -> " + std::to_string(c.target));
        bool beyond_reach = false;
        const uint16_t word = pointer_word(c.target, c.field, beyond_reach);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(beyond_reach, c.beyond_reach);
        // Followed back, the word leads to its target when it reaches it.
        int32_t target = -2;
        EXPECT_EQ(follow_pointer(c.field, word, size, false, target), !c.beyond_reach);
        EXPECT_EQ(target == c.target, !c.beyond_reach);
    }

    // From the field at 30 in a file of 100 bytes.
    const struct {
        uint16_t word;
        bool end_ok, inside;
        int32_t target;
    } follows[] = {
        {0x0000, false, true, kNoTarget},   // 0 leads nowhere
        {0x0045, false, true, 99},          {0xFFE2, false, true, 0},
        {0xFFE1, false, false, kNoTarget},  // before the start
        {0x0046, false, false, kNoTarget},  // right at the end: only for a block's bytes
        {0x0046, true, true, 100},
        {0x0047, true, false, kNoTarget},   // past the end
    };
    for (const auto& f : follows) {
        SCOPED_TRACE(f.word);
        int32_t target = -2;
        EXPECT_EQ(follow_pointer(30, f.word, 100, f.end_ok, target), f.inside);
        EXPECT_EQ(target, f.target);
    }
}

TEST(Pointers, WordsReadBackFromCharsAndBytes) {
    std::string chars(4, '\0');
    std::vector<uint8_t> bytes(4, 0);
    for (uint16_t w : {0x0000, 0x00FF, 0xFF00, 0x8081, 0x1234}) {
        put_word(chars, 1, w);
        put_word(bytes, 2, w);
        EXPECT_EQ(word_at(chars, 1), w);
        EXPECT_EQ(get_word(chars, 1), w);
        EXPECT_EQ(get_word(bytes, 2), w);
    }
    EXPECT_EQ(chars[0], '\0');
    EXPECT_EQ(chars[3], '\0');
}

// What vortil writes where the format leaves it open, and what unpack
// recognises with the same functions.
TEST(LayoutChoices, GapWordAndCopyPlaces) {
    const struct {
        std::vector<uint16_t> addresses;  // slots 0, 1, ...
        int loaded;
        bool gap_word;
    } songs[] = {
        {{}, 0, false},
        {{0, 0, 0, 0x8000}, 0, true},
        {{0x8000, 0, 0, 0x9000}, 1, true},
        {{0x8000, 0x8100, 0, 0x9000}, 2, true},
        {{0x8000, 0x8100, 0, 0, 0x9000}, 2, false},   // block 5 behind the gap: no word
        {{0x8000, 0x8100, 0x8200, 0x9000}, 4, false},
    };
    for (const auto& c : songs) {
        SCOPED_TRACE(c.loaded);
        SONG_struct song{};
        for (size_t y = 0; y < c.addresses.size(); ++y) song.addr[y] = c.addresses[y];
        EXPECT_EQ(loaded_blocks(song), c.loaded);
        EXPECT_EQ(gap_zero_word(song), c.gap_word);
    }
    // Only a list that stops before block 4 can carry the word.
    for (int loaded = 0; loaded <= kSlots; ++loaded) {
        EXPECT_EQ(gap_word_after_list(loaded, true), loaded <= 2) << loaded;
        EXPECT_FALSE(gap_word_after_list(loaded, false)) << loaded;
    }

    // Copies of 5, 0 and 3 bytes after records that end at 40: where the
    // planner puts them is what unpack takes for copies in their order.
    CopySequence planned(40);
    EXPECT_EQ(planned.place(5), 40);
    EXPECT_EQ(planned.place(0), 45);
    EXPECT_EQ(planned.place(3), 45);
    EXPECT_EQ(planned.end(), 48);
    EXPECT_TRUE(CopySequence::before(45, 0, 45, 3));
    EXPECT_FALSE(CopySequence::before(45, 3, 45, 0));
    const struct {
        std::vector<std::pair<int32_t, int32_t>> copies;  // start, size, by position
        bool follow;
    } found[] = {
        {{{40, 5}, {45, 0}, {45, 3}}, true},
        {{{42, 5}, {50, 1}}, true},             // apart: bytes between them are no copy's
        {{{20, 0}, {40, 5}}, true},             // a copy of no bytes anywhere
        {{{39, 5}}, false},                     // inside the records
        {{{40, 5}, {44, 3}}, false},            // inside the copy before
    };
    for (const auto& f : found) {
        CopySequence copies(40);
        bool all = true;
        for (const auto& [start, size] : f.copies) all = all && copies.follows(start, size);
        EXPECT_EQ(all, f.follow) << f.copies.size() << " copies from " << f.copies[0].first;
    }
}

}  // namespace
