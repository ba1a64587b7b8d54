// SPDX-License-Identifier: GPL-3.0-or-later
// zexall on one core, for the benchmark: zexall_run vortil|z80ex ZEXALL.COM
// prints the program's lines, then one line of figures:
//   core: OK groups, ERROR groups, T-states, CPU seconds
// and exits 0 where it ended with every group OK.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "z80.h"
#include "z80ex_cpu.h"
#include "zexall.h"

namespace {

constexpr uint64_t kMaxTStates = 50'000'000'000ull;

template <class Cpu>
int run(const char* core, Cpu& cpu, ZexallBus& bus) {
    const std::clock_t start = std::clock();
    const ZexallRun r = run_zexall(cpu, bus, kMaxTStates, [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s: %d OK, %d ERROR, %llu T-states, %.2f CPU seconds%s\n", core, r.ok, r.errors,
                static_cast<unsigned long long>(r.tstates), seconds, r.ended ? "" : " (did not end)");
    return r.ended && r.errors == 0 && r.ok > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string core = argc == 3 ? argv[1] : "";
    if (core != "vortil" && core != "z80ex") {
        std::fprintf(stderr, "usage: zexall_run vortil|z80ex ZEXALL.COM\n");
        return 64;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream program;
    if (in) program << in.rdbuf();
    ZexallBus bus;
    if (!in || !program || !bus.load(program.str())) {
        std::fprintf(stderr, "zexall_run: %s: cannot be read or too large\n", argv[2]);
        return 1;
    }
    if (core == "z80ex") {
        Z80exCpu<ZexallBus> cpu(bus);
        vortil::z80::State start;
        start.pc = 0x0100;
        cpu.set(start);
        return run("z80ex", cpu, bus);
    }
    VortilZ80 cpu(bus);
    return run("vortil", cpu, bus);
}
