// SPDX-License-Identifier: GPL-3.0-or-later
// The Z80 core against the public single-step cases: every register (WZ,
// Q, R and F's bits 3 and 5 included), every RAM byte, the T-states and
// the port accesses of one instruction from each case's state. The cases
// live beside the checkout (VORTIL_Z80_CASES names another folder, such as
// the full set of 1,000 cases a file); where they are absent the test says
// so and skips.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "z80.h"
#include "z80_cases.h"

namespace {

TEST(Z80SingleStep, AllCases) {
    const std::string folder = z80cases::case_folder(VORTIL_Z80_CASES_DEFAULT);
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no single-step cases at " << folder
                     << " (set VORTIL_Z80_CASES to a folder of them, or keep ../shared/z80-tests beside the checkout)";
    const z80cases::Summary s = z80cases::run_case_folder(folder, [](const z80cases::Case& c, z80cases::CaseBus& bus) {
        vortil::z80::State state = c.initial;
        const int tstates = vortil::z80::run_instruction(state, bus);
        return z80cases::compare(c, state, tstates, bus);
    });
    const std::string report = z80cases::report(s);
    std::fputs(report.c_str(), stdout);
    EXPECT_TRUE(s.errors.empty());
    EXPECT_GT(s.cases, 0) << "no case in " << folder;
    EXPECT_EQ(s.passed, s.cases) << report;
}

}  // namespace
