// SPDX-License-Identifier: GPL-3.0-or-later
// Where z80ex, the tests' oracle, is known to differ from the hardware: the
// one place that names each difference, with the file of the single-step
// cases that shows it (the cases are the hardware's word). A comparison
// with z80ex forgives these and nothing else; the oracle's own test runs
// z80ex over the single-step cases with them forgiven and must see every
// case pass and every difference used.
#ifndef VORTIL_TESTS_Z80EX_DIFFERENCES_H
#define VORTIL_TESTS_Z80EX_DIFFERENCES_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "z80.h"

enum class Z80exDifference : uint8_t {
    kNone,
    // SCF and CCF: F's bits 3 and 5 are (A | F) where the instruction before
    // set flags (Q), A's where it did not; z80ex keeps no Q.
    kScfCcfBits35,
    // LDIR, LDDR, CPIR, CPDR while they repeat: bits 3 and 5 come from the
    // high byte of PC; z80ex keeps those of the single pass.
    kRepeatingBlockBits35,
    // INIR, INDR, OTIR, OTDR while they repeat: bits 3 and 5 from PC's high
    // byte, and H and P/V changed again by B and the carry; z80ex keeps those
    // of the single pass.
    kRepeatingIoBlockFlags,
    // HALT: the hardware's PC is past it while it waits; z80ex's stays on it.
    kHaltPc,
    // EX (SP),HL (IX, IY): the hardware writes (SP + 1) and then (SP);
    // z80ex the other way round. Only the order differs.
    kExSpWriteOrder,
    // BIT n,(HL): bits 3 and 5 are WZ's high byte's. z80ex is right, but its
    // WZ cannot be set: a single-step case's WZ cannot be given to it.
    kBitHlWz,
};

struct Z80exDifferenceName {
    Z80exDifference which;
    const char* what;
    const char* shown_by;  // the single-step file
};

constexpr Z80exDifferenceName kZ80exDifferences[] = {
    {Z80exDifference::kScfCcfBits35, "F bits 3 and 5 after SCF and CCF (no Q)", "37.json"},
    {Z80exDifference::kRepeatingBlockBits35, "F bits 3 and 5 of LDIR, LDDR, CPIR, CPDR while they repeat", "ed b0.json"},
    {Z80exDifference::kRepeatingIoBlockFlags, "F bits 2 to 5 of INIR, INDR, OTIR, OTDR while they repeat", "ed b2.json"},
    {Z80exDifference::kHaltPc, "PC while HALT waits", "76.json"},
    {Z80exDifference::kExSpWriteOrder, "the order of EX (SP),HL's two memory writes", "e3.json (its cycles)"},
    {Z80exDifference::kBitHlWz, "F bits 3 and 5 of BIT n,(HL), whose WZ cannot be given to z80ex", "cb 46.json"},
};

// The known difference the instruction whose bytes start at op (at least
// 8: up to 6 prefixes DD and FD, then the instruction's own two) may show,
// from the state before it and the hardware's (or the core's) after it;
// wz_unknown: z80ex could not be given the WZ of the state before.
inline Z80exDifference z80ex_difference(const uint8_t* op, const vortil::z80::State& before,
                                        const vortil::z80::State& after, bool wz_unknown) {
    if (before.halted) return Z80exDifference::kHaltPc;  // waiting: no instruction runs
    int k = 0;
    while (k < 6 && (op[k] == 0xDD || op[k] == 0xFD)) ++k;
    const bool indexed = k > 0;
    const uint8_t code = op[k];
    if (code == 0x37 || code == 0x3F) return Z80exDifference::kScfCcfBits35;
    if (code == 0x76) return Z80exDifference::kHaltPc;
    if (code == 0xE3) return Z80exDifference::kExSpWriteOrder;
    if (code == 0xCB && !indexed && (op[k + 1] & 0xC7) == 0x46 && wz_unknown) return Z80exDifference::kBitHlWz;
    if (code == 0xED && (op[k + 1] & 0xF4) == 0xB0) {
        // Repeats: PC is back on the ED.
        const uint16_t ed = static_cast<uint16_t>(before.pc + k);
        if (after.pc != ed) return Z80exDifference::kNone;
        return (op[k + 1] & 0x02) != 0 ? Z80exDifference::kRepeatingIoBlockFlags : Z80exDifference::kRepeatingBlockBits35;
    }
    return Z80exDifference::kNone;
}

// z80ex's state after the instruction made the hardware's where the
// difference lies, and only there.
inline void forgive(Z80exDifference d, const vortil::z80::State& hardware, vortil::z80::State& z80ex) {
    auto take_f = [&](uint8_t bits) { z80ex.f = static_cast<uint8_t>((z80ex.f & ~bits) | (hardware.f & bits)); };
    switch (d) {
        case Z80exDifference::kNone: break;
        case Z80exDifference::kScfCcfBits35:
        case Z80exDifference::kRepeatingBlockBits35:
        case Z80exDifference::kBitHlWz: take_f(0x28); break;
        case Z80exDifference::kRepeatingIoBlockFlags: take_f(0x3C); break;
        case Z80exDifference::kExSpWriteOrder: break;  // forgive_writes
        case Z80exDifference::kHaltPc:
            if (static_cast<uint16_t>(z80ex.pc + 1) == hardware.pc) z80ex.pc = hardware.pc;
            break;
    }
}

// z80ex's memory writes during the instruction (and only those) in the
// hardware's order where the difference lies in their order.
template <class Write>
void forgive_writes(Z80exDifference d, std::vector<Write>& z80ex_writes) {
    if (d == Z80exDifference::kExSpWriteOrder) std::reverse(z80ex_writes.begin(), z80ex_writes.end());
}

#endif
