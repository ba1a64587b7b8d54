// SPDX-License-Identifier: GPL-3.0-or-later
// Made tunes of tests/fixtures/emu, put into a test's folder as NAME.bin
// (with NAME.asm beside it). pasmo assembles them once, when the tests are
// built (VORTIL_TUNES_DIR of the test targets that run songs).
#ifndef VORTIL_TESTS_ASSEMBLED_TUNES_H
#define VORTIL_TESTS_ASSEMBLED_TUNES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

inline void assemble_tunes(const support::TempDir& dir, const std::vector<std::string>& tunes) {
    const std::string fixtures = support::source_dir() + "/tests/fixtures/emu/";
    for (const std::string& tune : tunes) {
        support::write_file(dir / (tune + ".asm"), support::read_file(fixtures + tune + ".asm"));
        const std::string bin = support::read_file(std::string(VORTIL_TUNES_DIR) + "/" + tune + ".bin");
        EXPECT_FALSE(bin.empty()) << tune << ": not assembled (the target made_tunes)";
        support::write_file(dir / (tune + ".bin"), bin);
    }
}

#endif
