// SPDX-License-Identifier: GPL-3.0-or-later
// The Z80 core against z80ex on random code: arbitrary bytes give the
// registers, how often an interrupt comes and what the data bus holds
// then, and the code, repeated through all 64 KiB; both cores run it step
// by step (a prefix is a step of its own in both; a halted CPU idles 4
// T-states a step) and must agree on where an instruction ends, and after
// each whole instruction on every register z80ex shows, on halting and on
// whether an interrupt may come, on the T-states, on every memory write
// and port access in order (a port write's T-state too), and at the end
// on all the memory. The differences that
// tests/z80ex_differences.h names are forgiven, and z80ex is given the
// core's flags there, so that one known difference does not lead to
// others; nothing else is. A disagreement aborts with what differs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "z80.h"
#include "z80ex_cpu.h"
#include "z80ex_differences.h"

namespace {

using vortil::z80::State;

struct Access {
    uint16_t address = 0;
    uint8_t value = 0;
    uint8_t kind = 0;  // 'w' memory write, 'i' port read, 'o' port write
    int at = 0;        // a port write's T-state in its step
    bool operator==(const Access& o) const {
        return address == o.address && value == o.value && kind == o.kind && at == o.at;
    }
};

// 64 KiB and ports that answer a sequence of their own, the same for
// both cores as long as they read in the same order.
struct LoggingBus {
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000);
    std::vector<Access> log;
    uint32_t reads = 0;

    uint8_t fetch(uint16_t address) { return memory[address]; }
    uint8_t read(uint16_t address) { return memory[address]; }
    void write(uint16_t address, uint8_t value) {
        memory[address] = value;
        log.push_back({address, value, 'w', 0});
    }
    uint8_t in(uint16_t port) {
        const uint8_t value = static_cast<uint8_t>((port >> 8) ^ port ^ (++reads * 0x9Du));
        log.push_back({port, value, 'i', 0});
        return value;
    }
    void out(uint16_t port, uint8_t value, int at) { log.push_back({port, value, 'o', at}); }
};

constexpr int kSteps = 3000;
constexpr size_t kHeader = 22;

[[noreturn]] void differ(const char* what, const uint8_t* op, const State& before, unsigned core, unsigned z80ex) {
    std::fprintf(stderr,
                 "z80_oracle_fuzz: %s differs: core 0x%X, z80ex 0x%X; instruction %02X %02X %02X %02X at PC 0x%04X "
                 "(AF %04X BC %04X DE %04X HL %04X IX %04X IY %04X SP %04X%s)\n",
                 what, core, z80ex, op[0], op[1], op[2], op[3], before.pc, before.af(), before.bc(), before.de(),
                 before.hl(), before.ix, before.iy, before.sp, before.halted ? ", halted" : "");
    std::abort();
}

void compare(const uint8_t* op, const State& before, const State& core, const State& z80ex) {
    const struct {
        const char* name;
        unsigned core, z80ex;
    } fields[] = {
        {"A", core.a, z80ex.a},       {"F", core.f, z80ex.f},          {"B", core.b, z80ex.b},
        {"C", core.c, z80ex.c},       {"D", core.d, z80ex.d},          {"E", core.e, z80ex.e},
        {"H", core.h, z80ex.h},       {"L", core.l, z80ex.l},          {"AF'", core.af_, z80ex.af_},
        {"BC'", core.bc_, z80ex.bc_}, {"DE'", core.de_, z80ex.de_},    {"HL'", core.hl_, z80ex.hl_},
        {"IX", core.ix, z80ex.ix},    {"IY", core.iy, z80ex.iy},       {"SP", core.sp, z80ex.sp},
        {"PC", core.pc, z80ex.pc},    {"I", core.i, z80ex.i},          {"R", core.r, z80ex.r},
        {"IM", core.im, z80ex.im},    {"IFF1", core.iff1, z80ex.iff1}, {"IFF2", core.iff2, z80ex.iff2},
        {"halted", core.halted, z80ex.halted},
        {"EI just ran", core.after_ei, z80ex.after_ei},
    };
    for (const auto& f : fields)
        if (f.core != f.z80ex) differ(f.name, op, before, f.core, f.z80ex);
}

void compare_logs(const uint8_t* op, const State& before, const LoggingBus& core, const LoggingBus& z80ex) {
    if (core.log.size() != z80ex.log.size())
        differ("the number of memory writes and port accesses", op, before, static_cast<unsigned>(core.log.size()),
               static_cast<unsigned>(z80ex.log.size()));
    for (size_t k = 0; k < core.log.size(); ++k) {
        const Access &a = core.log[k], &b = z80ex.log[k];
        if (a.kind != b.kind) differ("the kind of an access (w, i, o)", op, before, a.kind, b.kind);
        if (a.address != b.address) differ("an access's address or port", op, before, a.address, b.address);
        if (a.value != b.value) differ("an access's value", op, before, a.value, b.value);
        if (a.at != b.at) differ("a port write's T-state", op, before, static_cast<unsigned>(a.at), static_cast<unsigned>(b.at));
    }
}

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kHeader) return 0;
    State start;
    start.set_af(word(data));
    start.set_bc(word(data + 2));
    start.set_de(word(data + 4));
    start.set_hl(word(data + 6));
    start.af_ = word(data + 8);
    start.bc_ = word(data + 10);
    start.de_ = word(data + 12);
    start.hl_ = word(data + 14);
    start.ix = word(data + 16);
    start.iy = word(data + 18);
    start.i = data[20];
    start.im = static_cast<uint8_t>(data[21] % 3);
    start.iff1 = start.iff2 = (data[21] & 0x04) != 0;
    // Every so many instructions (0: never) an interrupt, the data bus
    // holding an RST where the CPU is in IM 0 then (the only instruction
    // the cores take from it).
    const int interrupt_every = data[21] >> 3;
    const uint8_t data_bus = static_cast<uint8_t>(data[20] ^ data[0]);
    start.sp = static_cast<uint16_t>(0x8000 + data[1] * 0x80);
    start.pc = 0;
    start.wz = 0;  // z80ex's, as it starts

    LoggingBus core_bus, z80ex_bus;
    const size_t code = size - kHeader;
    for (size_t a = 0; a < 0x10000; ++a) core_bus.memory[a] = data[kHeader + a % code];
    z80ex_bus.memory = core_bus.memory;

    State core = start;
    Z80exCpu<LoggingBus> z80ex(z80ex_bus);
    z80ex.set(start);

    // Step by step (code of prefixes alone never ends an instruction),
    // compared where both have ended one.
    int instructions = 0, core_t = 0, z80ex_t = 0;
    uint8_t op[8] = {};
    State before = core;
    for (int n = 0; n < kSteps; ++n) {
        const bool starts = core.prefix == vortil::z80::Prefix::kNone;
        if (starts) {
            for (int k = 0; k < 8; ++k) op[k] = core_bus.memory[static_cast<uint16_t>(core.pc + k)];
            before = core;
            core_bus.log.clear();
            z80ex_bus.log.clear();
            core_t = z80ex_t = 0;
            ++instructions;
            const bool possible = vortil::z80::interrupt_possible(core);
            if (possible != z80ex.interrupt_possible())
                differ("whether an interrupt may come", op, before, possible, z80ex.interrupt_possible());
            if (interrupt_every != 0 && instructions % interrupt_every == 0 && possible) {
                const uint8_t on_bus = core.im == 0 ? static_cast<uint8_t>(data_bus | 0xC7) : data_bus;
                z80ex.set_data_bus(on_bus);
                core_t = vortil::z80::interrupt(core, core_bus, on_bus);
                z80ex_t = z80ex.interrupt();
                compare(op, before, core, z80ex.get());
                if (core_t != z80ex_t)
                    differ("an interrupt's T-states", op, before, static_cast<unsigned>(core_t), static_cast<unsigned>(z80ex_t));
                compare_logs(op, before, core_bus, z80ex_bus);
                continue;
            }
        }
        core_t += vortil::z80::step(core, core_bus);
        z80ex_t += z80ex.step();
        const bool core_mid = core.prefix != vortil::z80::Prefix::kNone;
        if (core_mid != z80ex.prefix_pending())
            differ("whether a prefix waits for the rest", op, before, core_mid, z80ex.prefix_pending());
        if (core_mid) continue;
        State seen = z80ex.get();
        const Z80exDifference d = z80ex_difference(op, before, core, false);
        const uint8_t f = seen.f;
        forgive(d, core, seen);
        forgive_writes(d, z80ex_bus.log);
        if (seen.f != f) z80ex.set(seen);  // the core's flags from here on
        compare(op, before, core, seen);
        if (core_t != z80ex_t) differ("T-states", op, before, static_cast<unsigned>(core_t), static_cast<unsigned>(z80ex_t));
        compare_logs(op, before, core_bus, z80ex_bus);
        if (core.halted && !core.iff1) break;  // nothing more will run
    }
    if (core_bus.memory != z80ex_bus.memory) {
        size_t a = 0;
        while (core_bus.memory[a] == z80ex_bus.memory[a]) ++a;
        std::fprintf(stderr, "z80_oracle_fuzz: memory at 0x%04zX differs at the end\n", a);
        std::abort();
    }
    return 0;
}
