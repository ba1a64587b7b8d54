// SPDX-License-Identifier: GPL-3.0-or-later
// The Z80 core runs zexall, the instruction exerciser: each of its 67
// groups runs an instruction over many operands and states and compares a
// CRC of the results (flag bits 3 and 5 included) with the hardware's.
// Tens of billions of T-states: a long test (ctest label "long"). The
// program lives beside the checkout; where it is absent the test says so
// and skips.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "z80.h"
#include "zexall.h"

namespace {

constexpr int kGroups = 67;
// zexall runs 46,734,977,142 T-states: a core that loops past this never ends it.
constexpr uint64_t kMaxTStates = 50'000'000'000ull;

TEST(Z80Exerciser, ZexallAllGroupsOk) {
    const char* set = std::getenv("VORTIL_ZEXALL");
    const std::string path = set != nullptr && *set != '\0' ? set : VORTIL_ZEXALL_DEFAULT;
    if (!std::filesystem::is_regular_file(path))
        GTEST_SKIP() << "no zexall at " << path
                     << " (set VORTIL_ZEXALL to zexall.com, or keep ../shared/z80-tests beside the checkout)";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream program;
    program << in.rdbuf();
    ASSERT_TRUE(in && program) << path << ": cannot be read";

    ZexallBus bus;
    ASSERT_TRUE(bus.load(program.str())) << path << ": too large for CP/M's memory";
    VortilZ80 cpu(bus);
    const std::clock_t start = std::clock();
    const ZexallRun run = run_zexall(cpu, bus, kMaxTStates, [](const std::string& line) {
        std::printf("zexall: %s\n", line.c_str());
        std::fflush(stdout);
    });
    const double cpu_seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("zexall: %d of %d groups OK, %d ERROR, %llu T-states, %.1f CPU seconds\n", run.ok, kGroups, run.errors,
                static_cast<unsigned long long>(run.tstates), cpu_seconds);
    EXPECT_TRUE(run.ended) << "zexall did not end within " << kMaxTStates << " T-states";
    EXPECT_EQ(run.ok, kGroups);
    EXPECT_EQ(run.errors, 0);
}

}  // namespace
