// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages.h"
#include "test_support.h"

using namespace vortil;

namespace {

// Names match exactly: a change of case or a trailing space makes a new entry (indices 1 and 2), a
// repeated name from another song or slot gets its first index, and an empty name stores kNoFile
// without an entry, so top_file ends at 3.
TEST(Registry, NamesAreRegisteredOnceExactly) {
    auto m = std::make_unique<Model>();
    reset_model(*m);
    const struct {
        uint8_t song, slot;
        std::string name;
        uint16_t index;
    } steps[] = {
        {0, 0, "PLAYER.BIN", 0}, {1, 0, "PLAYER.BIN", 0}, {0, 1, "player.bin", 1},
        {0, 2, "PLAYER.BIN ", 2}, {2, 3, "", kNoFile},       {3, 1, "player.bin", 1},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(calc_file_no(*m, s.song, s.slot, s.name).ok());
        EXPECT_EQ(m->SONG[s.song].code_name_poi[s.slot], s.index) << "'" << s.name << "'";
    }
    EXPECT_EQ(m->top_file, 3);
}

TEST(Registry, FullRegistryAndLongNames) {
    auto m = std::make_unique<Model>();
    reset_model(*m);
    // 128 names fill indices 0 to 127; the 129th is refused without touching the slot, while a
    // name already registered is still found.
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(calc_file_no(*m, 0, 0, "F" + std::to_string(i)).ok());
    EXPECT_EQ(m->SONG[0].code_name_poi[0], 127);
    Outcome r;
    // The registry only says so; the reader prints the message (its own test).
    EXPECT_EQ(support::stdout_of([&] { r = calc_file_no(*m, 0, 0, "NEW"); }), "");
    EXPECT_EQ(r.fault(), Fault::kRefused);
    EXPECT_EQ(r.reason(), msg::kWhyTooManyFiles);
    EXPECT_EQ(m->SONG[0].code_name_poi[0], 127);  // unchanged
    EXPECT_TRUE(calc_file_no(*m, 0, 1, "F5").ok());  // still found
    EXPECT_EQ(m->SONG[0].code_name_poi[1], 5);

    auto fresh = std::make_unique<Model>();
    // A 199-character name is accepted and a 200-character one is too long; the refused name takes
    // no entry, so top_file stays 1.
    EXPECT_TRUE(calc_file_no(*fresh, 0, 0, std::string(199, 'n')).ok());
    EXPECT_EQ(calc_file_no(*fresh, 0, 1, std::string(200, 'n')).fault(), Fault::kTooLong);
    EXPECT_EQ(fresh->top_file, 1);
}

}  // namespace
