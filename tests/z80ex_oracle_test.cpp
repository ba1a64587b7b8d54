// SPDX-License-Identifier: GPL-3.0-or-later
// z80ex as the tests' oracle: over the public single-step cases it is right
// but for the differences z80ex_differences.h names, each of which the
// cases show. So the fuzz target and the song comparisons, which forgive
// those and nothing else, compare the core with something the cases vouch
// for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "z80_cases.h"
#include "z80ex_cpu.h"
#include "z80ex_differences.h"

namespace {

TEST(Z80exOracle, SingleStepDiffersOnlyWhereKnown) {
    const std::string folder = z80cases::case_folder(VORTIL_Z80_CASES_DEFAULT);
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no single-step cases at " << folder
                     << " (set VORTIL_Z80_CASES to a folder of them, or keep ../shared/z80-tests beside the checkout)";
    std::map<Z80exDifference, long> forgiven;
    const z80cases::Summary s = z80cases::run_case_folder(folder, [&](const z80cases::Case& c, z80cases::CaseBus& bus) {
        uint8_t op[8];
        for (int k = 0; k < 8; ++k) op[k] = bus.memory[static_cast<uint16_t>(c.initial.pc + k)];
        Z80exCpu<z80cases::CaseBus> cpu(bus);
        cpu.set(c.initial);
        const int tstates = cpu.run_instruction();
        vortil::z80::State got = cpu.get();
        const Z80exDifference d = z80ex_difference(op, c.initial, c.final, true);
        const vortil::z80::State before = got;
        forgive(d, c.final, got);
        const auto written = bus.written;
        forgive_writes(d, bus.written);
        if (got.f != before.f || got.pc != before.pc || bus.written != written) ++forgiven[d];
        return z80cases::compare(c, got, tstates, bus, z80cases::kNoWz | z80cases::kNoQ);
    });
    const std::string report = z80cases::report(s);
    std::printf("z80ex, known differences forgiven: %s", report.c_str());
    for (const Z80exDifferenceName& d : kZ80exDifferences)
        std::printf("  forgiven %ld times: %s (%s)\n", forgiven[d.which], d.what, d.shown_by);
    EXPECT_TRUE(s.errors.empty());
    EXPECT_GT(s.cases, 0) << "no case in " << folder;
    EXPECT_EQ(s.passed, s.cases) << report;
    // A difference no case shows any more is no known difference.
    for (const Z80exDifferenceName& d : kZ80exDifferences) EXPECT_GT(forgiven[d.which], 0) << d.what;
}

}  // namespace
