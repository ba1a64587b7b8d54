// SPDX-License-Identifier: GPL-3.0-or-later
// The single-step cases of a Z80: JSON files of cases, each a state before
// one instruction (registers and the RAM bytes it touches), the state
// after it, its T-states and its port accesses. run_case_folder reads a
// folder of them file by file (a set may hold millions of cases), runs
// every case through a caller's function on a CaseBus and sums up.
#ifndef VORTIL_TESTS_Z80_CASES_H
#define VORTIL_TESTS_Z80_CASES_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "z80.h"

namespace z80cases {

struct PortAccess {
    uint16_t port = 0;
    uint8_t value = 0;
    bool write = false;
    bool operator==(const PortAccess& o) const { return port == o.port && value == o.value && write == o.write; }
};

struct Case {
    std::string name;
    vortil::z80::State initial, final;
    std::vector<std::pair<uint16_t, uint8_t>> ram_initial, ram_final;
    int tstates = 0;                  // len(cycles)
    std::vector<std::pair<uint16_t, uint8_t>> writes;  // memory writes in the order of the cycles
    std::vector<PortAccess> ports;    // in order, reads and writes
};

// 64 KiB of memory, 0 but for a case's bytes, and the ports a case gives:
// an IN returns the values of the case's reads in order (0xFF past them).
// What the instruction does to ports is kept in order.
struct CaseBus {
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
    std::vector<std::pair<uint16_t, uint8_t>> written;  // in order
    std::vector<PortAccess> ports;       // what the instruction did
    const Case* running = nullptr;
    size_t next_read = 0;

    uint8_t fetch(uint16_t address) { return memory[address]; }
    uint8_t read(uint16_t address) { return memory[address]; }
    void write(uint16_t address, uint8_t value) {
        memory[address] = value;
        written.emplace_back(address, value);
    }
    uint8_t in(uint16_t port) {
        uint8_t value = 0xFF;
        for (; running != nullptr && next_read < running->ports.size(); ++next_read)
            if (!running->ports[next_read].write) {
                value = running->ports[next_read++].value;
                break;
            }
        ports.push_back({port, value, false});
        return value;
    }
    void out(uint16_t port, uint8_t value, int /*at*/) { ports.push_back({port, value, true}); }

    // Memory as the case has it before its instruction.
    void load(const Case& c);
    // Memory all 0 again, cheaply.
    void clear(const Case& c);
};

// The registers a core may not show (z80ex shows neither WZ nor Q): left
// out of compare().
enum Unseen : unsigned { kSeeAll = 0, kNoWz = 1, kNoQ = 2 };

// What differs between the case's final state and a run's: one text each
// ("f: 0x2C, want 0x04"); empty where the run is right.
std::vector<std::string> compare(const Case& c, const vortil::z80::State& got, int tstates, const CaseBus& bus,
                                 unsigned unseen = kSeeAll);

struct Summary {
    long cases = 0;
    long passed = 0;
    int files = 0;
    std::vector<std::string> failures;  // the first few: name, then what differs
    std::vector<std::string> errors;    // files that could not be read
};

// Runs every case of every *.json in folder (sorted by name). run returns
// what differs for one case, its memory loaded on the bus.
using CaseRun = std::function<std::vector<std::string>(const Case&, CaseBus&)>;
Summary run_case_folder(const std::string& folder, const CaseRun& run, size_t failures_kept = 12);

// "single-step: N of M cases pass", then the failures kept.
std::string report(const Summary& s);

// The folder of cases: $VORTIL_Z80_CASES, else fallback.
std::string case_folder(const std::string& fallback);

}  // namespace z80cases

#endif
