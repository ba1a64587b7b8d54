// SPDX-License-Identifier: GPL-3.0-or-later
// zexall, the instruction exerciser for CP/M, run on any Z80 under the
// least of CP/M it needs: the program at 0x0100, the BDOS call at 0x0005
// trapped (C = 2 prints the character in E, C = 9 the text at DE up to
// '$') and then returned from, the top of memory for the stack at 0x0006,
// and a jump to 0x0000 its end.
//
// A Cpu has pc(), get() (a z80::State), run_instruction() (its T-states),
// and runs on a ZexallBus.
#ifndef VORTIL_TESTS_ZEXALL_H
#define VORTIL_TESTS_ZEXALL_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "z80.h"

struct ZexallBus {
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
    uint8_t fetch(uint16_t address) { return memory[address]; }
    uint8_t read(uint16_t address) { return memory[address]; }
    void write(uint16_t address, uint8_t value) { memory[address] = value; }
    uint8_t in(uint16_t) { return 0xFF; }
    void out(uint16_t, uint8_t, int) {}

    // The program at 0x0100 and the least of CP/M around it. False where
    // it does not fit.
    bool load(const std::string& program) {
        if (program.size() > 0xF000 - 0x0100) return false;
        for (size_t k = 0; k < program.size(); ++k) memory[0x0100 + k] = static_cast<uint8_t>(program[k]);
        memory[0x0005] = 0xC9;  // RET: the BDOS, once its call is served
        memory[0x0006] = 0x00;  // the top of memory, where the stack starts
        memory[0x0007] = 0xF0;
        return true;
    }
};

struct ZexallRun {
    std::vector<std::string> lines;  // what it printed, line by line
    uint64_t tstates = 0;
    bool ended = false;              // it jumped to 0x0000
    int ok = 0, errors = 0;          // the groups' lines ending in OK; those saying ERROR
};

// Runs the program that bus.load() loaded until it ends or max_tstates
// have run; each line it prints goes to on_line too, as it comes.
template <class Cpu>
ZexallRun run_zexall(Cpu& cpu, ZexallBus& bus, uint64_t max_tstates,
                     const std::function<void(const std::string&)>& on_line) {
    ZexallRun run;
    std::string line;
    auto put = [&](uint8_t ch) {
        if (ch == '\n') {
            run.ok += line.size() >= 2 && line.compare(line.size() - 2, 2, "OK") == 0;
            run.errors += line.find("ERROR") != std::string::npos;
            run.lines.push_back(line);
            if (on_line) on_line(line);
            line.clear();
        } else if (ch != '\r') {
            line.push_back(static_cast<char>(ch));
        }
    };
    while (run.tstates < max_tstates) {
        const uint16_t pc = cpu.pc();
        if (pc == 0x0000) {
            run.ended = true;
            break;
        }
        if (pc == 0x0005) {
            const vortil::z80::State s = cpu.get();
            if (s.c == 2) put(s.e);
            if (s.c == 9)
                for (uint16_t at = s.de(), n = 0; bus.memory[at] != '$' && n < 0xFFFF; ++at, ++n) put(bus.memory[at]);
        }
        run.tstates += static_cast<uint64_t>(cpu.run_instruction());
    }
    if (!line.empty()) {
        run.lines.push_back(line);
        if (on_line) on_line(line);
    }
    return run;
}

// The project's core on a ZexallBus, as run_zexall wants it.
struct VortilZ80 {
    vortil::z80::State state;
    ZexallBus& bus;
    explicit VortilZ80(ZexallBus& b) : bus(b) { state.pc = 0x0100; }
    uint16_t pc() const { return state.pc; }
    vortil::z80::State get() const { return state; }
    int run_instruction() { return vortil::z80::run_instruction(state, bus); }
};

#endif
