// SPDX-License-Identifier: GPL-3.0-or-later
// z80ex, the Z80 library the songs ran on before the project's own core,
// behind the same Bus as that core, so that the tests can run both on the
// same code and compare: the oracle of the tests, never part of vortil.
//
// z80ex shows the registers of z80::State but WZ and Q, and whether EI ran
// last only as "no interrupt now" (get() sets after_ei where IFF1 is on and
// no interrupt is possible). It runs a prefix (DD, FD, CB, ED) as a step of
// its own; run_instruction() steps until a whole instruction has run.
#ifndef VORTIL_TESTS_Z80EX_CPU_H
#define VORTIL_TESTS_Z80EX_CPU_H

#include <z80ex/z80ex.h>

#include <cstdint>

#include "z80.h"

template <class Bus>
class Z80exCpu {
public:
    explicit Z80exCpu(Bus& bus) : bus_(bus) {
        cpu_ = z80ex_create(read_memory, this, write_memory, this, read_port, this, write_port, this, vector, this);
    }
    ~Z80exCpu() { z80ex_destroy(cpu_); }
    Z80exCpu(const Z80exCpu&) = delete;
    Z80exCpu& operator=(const Z80exCpu&) = delete;

    // The data bus during an interrupt's acknowledge (IM 0's instruction,
    // IM 2's vector); 0xFF, the idle bus, unless set.
    void set_data_bus(uint8_t value) { data_bus_ = value; }

    void set(const vortil::z80::State& s) {
        z80ex_set_reg(cpu_, regAF, s.af());
        z80ex_set_reg(cpu_, regBC, s.bc());
        z80ex_set_reg(cpu_, regDE, s.de());
        z80ex_set_reg(cpu_, regHL, s.hl());
        z80ex_set_reg(cpu_, regAF_, s.af_);
        z80ex_set_reg(cpu_, regBC_, s.bc_);
        z80ex_set_reg(cpu_, regDE_, s.de_);
        z80ex_set_reg(cpu_, regHL_, s.hl_);
        z80ex_set_reg(cpu_, regIX, s.ix);
        z80ex_set_reg(cpu_, regIY, s.iy);
        z80ex_set_reg(cpu_, regSP, s.sp);
        z80ex_set_reg(cpu_, regPC, s.pc);
        z80ex_set_reg(cpu_, regI, s.i);
        z80ex_set_reg(cpu_, regR, s.r);
        z80ex_set_reg(cpu_, regR7, s.r & 0x80u);
        z80ex_set_reg(cpu_, regIM, s.im);
        z80ex_set_reg(cpu_, regIFF1, s.iff1);
        z80ex_set_reg(cpu_, regIFF2, s.iff2);
    }

    vortil::z80::State get() const {
        vortil::z80::State s;
        s.set_af(z80ex_get_reg(cpu_, regAF));
        s.set_bc(z80ex_get_reg(cpu_, regBC));
        s.set_de(z80ex_get_reg(cpu_, regDE));
        s.set_hl(z80ex_get_reg(cpu_, regHL));
        s.af_ = z80ex_get_reg(cpu_, regAF_);
        s.bc_ = z80ex_get_reg(cpu_, regBC_);
        s.de_ = z80ex_get_reg(cpu_, regDE_);
        s.hl_ = z80ex_get_reg(cpu_, regHL_);
        s.ix = z80ex_get_reg(cpu_, regIX);
        s.iy = z80ex_get_reg(cpu_, regIY);
        s.sp = z80ex_get_reg(cpu_, regSP);
        s.pc = z80ex_get_reg(cpu_, regPC);
        s.wz = 0;
        s.i = static_cast<uint8_t>(z80ex_get_reg(cpu_, regI));
        s.r = static_cast<uint8_t>((z80ex_get_reg(cpu_, regR) & 0x7Fu) | (z80ex_get_reg(cpu_, regR7) & 0x80u));
        s.im = static_cast<uint8_t>(z80ex_get_reg(cpu_, regIM));
        s.iff1 = z80ex_get_reg(cpu_, regIFF1) != 0;
        s.iff2 = z80ex_get_reg(cpu_, regIFF2) != 0;
        s.halted = z80ex_doing_halt(cpu_) != 0;
        s.after_ei = s.iff1 && z80ex_int_possible(cpu_) == 0 && z80ex_last_op_type(cpu_) == 0;
        s.q = 0;
        return s;
    }

    uint16_t pc() const { return z80ex_get_reg(cpu_, regPC); }
    bool interrupt_possible() const { return z80ex_int_possible(cpu_) != 0; }
    bool halted() const { return z80ex_doing_halt(cpu_) != 0; }
    // The last step ran a prefix, and the rest of its instruction waits.
    bool prefix_pending() const { return z80ex_last_op_type(cpu_) != 0; }

    // One step: an instruction, or a prefix alone; its T-states.
    int step() { return z80ex_step(cpu_); }

    // A whole instruction, prefixes included; its T-states.
    int run_instruction() {
        int t = 0;
        do {
            t += z80ex_step(cpu_);
        } while (z80ex_last_op_type(cpu_) != 0);
        return t;
    }

    // A maskable interrupt; its T-states, 0 where none was taken.
    int interrupt() { return z80ex_int(cpu_); }

private:
    static Z80exCpu& of(void* data) { return *static_cast<Z80exCpu*>(data); }
    static Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD address, int m1, void* data) {
        return m1 != 0 ? of(data).bus_.fetch(address) : of(data).bus_.read(address);
    }
    static void write_memory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
        of(data).bus_.write(address, value);
    }
    static Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD port, void* data) { return of(data).bus_.in(port); }
    // The T-state of a write counts from the step's start, a prefix's
    // step left out, as the core's Bus is told.
    static void write_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* data) {
        of(data).bus_.out(port, value, z80ex_op_tstate(cpu));
    }
    static Z80EX_BYTE vector(Z80EX_CONTEXT*, void* data) { return of(data).data_bus_; }

    Bus& bus_;
    Z80EX_CONTEXT* cpu_ = nullptr;
    uint8_t data_bus_ = 0xFF;
};

#endif
