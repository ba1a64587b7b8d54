// SPDX-License-Identifier: GPL-3.0-or-later
// What the single-step cases leave out: the maskable interrupt in each mode
// with its T-states, EI's delay, a prefix that holds it off, and a HALT
// that idles at its own address until the interrupt comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "z80.h"

namespace {

using vortil::z80::State;

struct Ram {
    uint8_t m[0x10000] = {};
    uint8_t fetch(uint16_t a) { return m[a]; }
    uint8_t read(uint16_t a) { return m[a]; }
    void write(uint16_t a, uint8_t v) { m[a] = v; }
    uint8_t in(uint16_t) { return 0xFF; }
    void out(uint16_t, uint8_t, int) {}
};

TEST(Z80Interrupt, EachModeWithItsTStates) {
    const struct {
        uint8_t im;
        uint8_t data_bus;
        uint16_t entry;
        int tstates;
    } cases[] = {
        {0, 0xFF, 0x0038, 13},  // the idle bus: RST 38h
        {0, 0xD7, 0x0010, 13},  // RST 10h on the bus
        {1, 0x00, 0x0038, 13},
        {2, 0xFE, 0x1234, 19},  // the vector at I * 256 + the bus
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.im));
        Ram ram;
        ram.m[0x80FE] = 0x34;
        ram.m[0x80FF] = 0x12;
        State s;
        s.pc = 0x4321;
        s.sp = 0xF000;
        s.i = 0x80;
        s.im = c.im;
        s.iff1 = s.iff2 = true;
        s.r = 0x7F;
        ASSERT_TRUE(vortil::z80::interrupt_possible(s));
        EXPECT_EQ(vortil::z80::interrupt(s, ram, c.data_bus), c.tstates);
        EXPECT_EQ(s.pc, c.entry);
        EXPECT_EQ(s.sp, 0xEFFE);
        EXPECT_EQ(ram.m[0xEFFE], 0x21);  // the return address, low byte first
        EXPECT_EQ(ram.m[0xEFFF], 0x43);
        EXPECT_FALSE(s.iff1 || s.iff2);
        EXPECT_EQ(s.r, 0x00);  // one M1: R's low seven bits wrap, bit 7 kept
        EXPECT_EQ(vortil::z80::interrupt(s, ram, c.data_bus), 0) << "interrupts are off now";
    }
}

TEST(Z80Interrupt, EiAndPrefixesHoldItOffForOneInstruction) {
    Ram ram;
    const uint8_t code[] = {0xFB, 0x00, 0xDD, 0x21, 0x00, 0x00};  // EI; NOP; LD IX,0
    std::memcpy(ram.m + 0x100, code, sizeof code);
    State s;
    s.pc = 0x100;
    s.sp = 0xF000;
    s.im = 1;
    vortil::z80::step(s, ram);  // EI
    EXPECT_TRUE(s.iff1);
    EXPECT_FALSE(vortil::z80::interrupt_possible(s)) << "not before the instruction after EI";
    EXPECT_EQ(vortil::z80::interrupt(s, ram), 0);
    vortil::z80::step(s, ram);  // NOP
    EXPECT_TRUE(vortil::z80::interrupt_possible(s));
    EXPECT_EQ(vortil::z80::step(s, ram), 4);  // the DD prefix, a step of its own
    EXPECT_FALSE(vortil::z80::interrupt_possible(s)) << "not between a prefix and its instruction";
    EXPECT_EQ(vortil::z80::step(s, ram), 10);
    EXPECT_TRUE(vortil::z80::interrupt_possible(s));
}

TEST(Z80Interrupt, HaltIdlesUntilTheInterrupt) {
    Ram ram;
    ram.m[0x200] = 0x76;  // HALT
    State s;
    s.pc = 0x200;
    s.sp = 0xF000;
    s.im = 1;
    s.iff1 = s.iff2 = true;
    EXPECT_EQ(vortil::z80::step(s, ram), 4);
    EXPECT_TRUE(s.halted);
    EXPECT_EQ(s.pc, 0x201);
    const uint8_t r = s.r;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(vortil::z80::step(s, ram), 4);  // a NOP at the HALT: nothing after it runs
        EXPECT_EQ(s.pc, 0x201);
        EXPECT_EQ(s.r, r + i);
    }
    EXPECT_EQ(vortil::z80::interrupt(s, ram), 13);
    EXPECT_FALSE(s.halted);
    EXPECT_EQ(ram.m[0xEFFE] | ram.m[0xEFFF] << 8, 0x201) << "returns after the HALT";
}

}  // namespace
