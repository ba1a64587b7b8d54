// SPDX-License-Identifier: GPL-3.0-or-later
// Made tunes of tests/fixtures/emu, assembled by pasmo into a test's
// folder as NAME.bin (with the shared code they include). Needs the
// PASMO_PROGRAM definition of the test targets that run songs.
#ifndef VORTIL_TESTS_ASSEMBLED_TUNES_H
#define VORTIL_TESTS_ASSEMBLED_TUNES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

inline void assemble_tunes(const support::TempDir& dir, const std::vector<std::string>& tunes) {
    const std::string pasmo = PASMO_PROGRAM;
    EXPECT_EQ(pasmo.find("NOTFOUND"), std::string::npos) << "pasmo is needed: run scripts/deps test";
    const std::string fixtures = support::source_dir() + "/tests/fixtures/emu/";
    for (const char* shared : {"tone_player.inc", "channel_b.inc", "beeper.inc"})
        support::write_file(dir / shared, support::read_file(fixtures + shared));
    for (const std::string& tune : tunes) {
        support::write_file(dir / (tune + ".asm"), support::read_file(fixtures + tune + ".asm"));
        const support::Run run = support::run_program(dir.path(), {pasmo, "--bin", tune + ".asm", tune + ".bin"});
        EXPECT_EQ(run.status, 0) << tune << ": " << run.out << run.err;
    }
}

#endif
