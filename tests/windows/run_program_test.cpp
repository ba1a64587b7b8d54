// SPDX-License-Identifier: GPL-3.0-or-later
// A program the tests cannot start says why, with Windows' own error code:
// without it a failed start under Wine cannot be told from a missing file.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "test_support.h"

TEST(RunProgram, AFailedStartCarriesTheWindowsError) {
    support::TempDir dir;
    const std::string missing = dir / "missing.exe";
    try {
        support::run_program(dir.path(), {missing});
        FAIL() << "started " << missing;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot start " + missing + ": Windows error 2 (0x00000002)", 0), 0u)
            << e.what();
    }
}
