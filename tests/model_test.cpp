// SPDX-License-Identifier: GPL-3.0-or-later
#include "model.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace vortil;

namespace {

TEST(Model, ResetGivesEverySongItsStartValues) {
    auto model = std::make_unique<Model>();
    // Values away from the start state are planted in one song and in the header, so the checks
    // after reset_model show them cleared; top_file is set to show that it is kept.
    model->SONG[9].areg = 5;
    model->AYhead.first_song = 3;
    model->top_file = 2;  // the registry is not part of the reset
    reset_model(*model);
    for (const SONG_struct& s : model->SONG) {
        // In every song C0 to C3 restart as 0, 1, 2 and 3, not as zero.
        EXPECT_EQ((std::array<int, 4>{s.C0, s.C1, s.C2, s.C3}), (std::array<int, 4>{0, 1, 2, 3}));
        for (int y = 0; y < kSlots; ++y) {
            EXPECT_EQ(s.addr[y], 0);
            EXPECT_EQ(s.code_name_poi[y], kNoFile);
        }
    }
    EXPECT_EQ(model->SONG[9].areg, 0);
    EXPECT_EQ(model->AYhead.first_song, 0);
    EXPECT_EQ(model->top_file, 2);
}

}  // namespace
