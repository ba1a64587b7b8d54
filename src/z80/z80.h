// SPDX-License-Identifier: GPL-3.0-or-later
// A Z80 CPU, every instruction with its flags and T-states as the hardware
// has them; it knows nothing of songs. Memory and ports go through a Bus
// given as a template parameter (Bus below), so every access is inline.
#ifndef VORTIL_Z80_H
#define VORTIL_Z80_H

#include <cstdint>

namespace vortil::z80 {

// A Bus has:
//   uint8_t fetch(uint16_t address)            an opcode read (M1), prefixes too
//   uint8_t read(uint16_t address)             any other memory read
//   void write(uint16_t address, uint8_t value)
//   uint8_t in(uint16_t port)
//   void out(uint16_t port, uint8_t value, int at)   at: T-states from the
//                                               step's start to the write

// The prefix a step has run and the rest of its instruction waits for.
enum class Prefix : uint8_t { kNone, kDD, kFD, kCB, kED };

struct State {
    uint8_t a = 0xFF, f = 0xFF, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
    uint16_t af_ = 0xFFFF, bc_ = 0, de_ = 0, hl_ = 0;
    uint16_t ix = 0xFFFF, iy = 0xFFFF, sp = 0xFFFF, pc = 0, wz = 0;
    uint8_t i = 0, r = 0, im = 0;
    bool iff1 = false, iff2 = false;
    bool halted = false;     // HALT ran: PC is past it, and the CPU waits for an interrupt
    bool after_ei = false;   // the last instruction was EI: no interrupt is taken before the next
    uint8_t q = 0;           // F as the last instruction set it; 0 where it set no flags
    Prefix prefix = Prefix::kNone;

    uint16_t af() const { return static_cast<uint16_t>(a << 8 | f); }
    uint16_t bc() const { return static_cast<uint16_t>(b << 8 | c); }
    uint16_t de() const { return static_cast<uint16_t>(d << 8 | e); }
    uint16_t hl() const { return static_cast<uint16_t>(h << 8 | l); }
    void set_af(uint16_t v) { a = static_cast<uint8_t>(v >> 8), f = static_cast<uint8_t>(v); }
    void set_bc(uint16_t v) { b = static_cast<uint8_t>(v >> 8), c = static_cast<uint8_t>(v); }
    void set_de(uint16_t v) { d = static_cast<uint8_t>(v >> 8), e = static_cast<uint8_t>(v); }
    void set_hl(uint16_t v) { h = static_cast<uint8_t>(v >> 8), l = static_cast<uint8_t>(v); }
};

// Whether a maskable interrupt would be taken now.
inline bool interrupt_possible(const State& s) { return s.iff1 && !s.after_ei && s.prefix == Prefix::kNone; }

// Runs one instruction, or only its prefix (DD, FD, CB, ED) as a step of
// its own: a frame may end between a prefix and the rest, and no interrupt
// is taken there. Returns its T-states.
template <class Bus>
int step(State& s, Bus& bus);

// Runs one whole instruction, prefixes included; returns its T-states.
template <class Bus>
int run_instruction(State& s, Bus& bus);

// Takes a maskable interrupt where interrupt_possible(): IM 0 runs the
// instruction data_bus (an RST; the idle bus's 0xFF is RST 38h), IM 1 calls
// 0x0038, IM 2 calls the address at I * 256 + data_bus. Returns its T-states,
// 0 where none was taken.
template <class Bus>
int interrupt(State& s, Bus& bus, uint8_t data_bus = 0xFF);

}  // namespace vortil::z80

#include "z80_core.h"

#endif
