// SPDX-License-Identifier: GPL-3.0-or-later
// The instructions of z80.h. One switch per opcode table; the main table is
// a template on the index register (HL, IX, IY) so that the DD and FD forms
// share it. Every step returns its T-states as constants of the instruction.
#ifndef VORTIL_Z80_CORE_H
#define VORTIL_Z80_CORE_H

#include <cstdint>

namespace vortil::z80 {

namespace detail {

// Bit masks of F from bit 0 up; kX and kY are the copies of bits 3 and 5 that most instructions
// take from a result.
constexpr uint8_t kC = 0x01, kN = 0x02, kPV = 0x04, kX = 0x08, kH = 0x10, kY = 0x20, kZ = 0x40, kS = 0x80;
constexpr uint8_t kXY = kX | kY;

// Per-byte flag values are built once by the constexpr constructor, so the ALU code gets S, Z,
// bits 5 and 3 and parity with one lookup.
struct FlagTables {
    uint8_t sz53[256]{};   // S, Z, bits 5 and 3 of a result
    uint8_t sz53p[256]{};  // the same and its parity
    uint8_t parity[256]{}; // kPV where the number of set bits is even
    constexpr FlagTables() {
        // Example: v = 0x28 gives f = 0x28 and two set bits, so parity is kPV and sz53p is 0x2C; v
        // = 0 gives kZ and even parity, so sz53p is 0x44.
        for (int v = 0; v < 256; ++v) {
            uint8_t f = static_cast<uint8_t>(v & (kS | kXY));
            if (v == 0) f = static_cast<uint8_t>(f | kZ);
            int bits = 0;
            for (int b = 0; b < 8; ++b) bits += v >> b & 1;
            parity[v] = (bits & 1) == 0 ? kPV : 0;
            sz53[v] = f;
            sz53p[v] = static_cast<uint8_t>(f | parity[v]);
        }
    }
};
// A single instance is shared by every unit that includes this header, and it is filled while
// compiling.
inline constexpr FlagTables kFlags{};

inline uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v); }
inline uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
inline uint16_t word(uint8_t h, uint8_t l) { return static_cast<uint16_t>(h << 8 | l); }
// u8 and u16 truncate an int result, which the arithmetic keeps wider than 8 or 16 bits so that
// carries land in bit 8 or 16: u8(0x100) is 0 and u8(-1) is 0xFF.
inline uint8_t u8(int v) { return static_cast<uint8_t>(v); }
inline uint16_t u16(int v) { return static_cast<uint16_t>(v); }

// The instructions as functions of the state and the bus, both passed as
// arguments: kept in registers, not reloaded after every byte stored.
template <class Bus>
struct Core {
    // Dispatches on the prefix left pending by the previous step; a prefix step returns 4 and the
    // rest of the instruction adds its own count, so DD 21 nn costs 4 + 10.
    static int step(State& s, Bus& bus) {
        if (s.prefix == Prefix::kNone) {  // most steps
            // Halted, the CPU runs NOPs at the HALT until an interrupt.
            if (s.halted) {
                // No opcode is fetched and PC does not move, but R still counts one M1 per idle
                // NOP.
                count_r(s, bus);
                s.q = 0;
                return 4;
            }
            // m1 has already advanced R and PC when exec sees the opcode.
            return exec<0>(s, bus, m1(s, bus));
        }
        switch (s.prefix) {
            case Prefix::kNone: break;  // above
            // The prefix is cleared before exec, so a second DD or FD simply sets it again and the
            // last one decides the index register.
            case Prefix::kDD: s.prefix = Prefix::kNone; return exec<1>(s, bus, m1(s, bus));
            case Prefix::kFD: s.prefix = Prefix::kNone; return exec<2>(s, bus, m1(s, bus));
            // Here begin is called directly because exec, which normally calls it, is skipped;
            // cb_op always works on HL, as DD CB goes through index_cb in one step.
            case Prefix::kCB: s.prefix = Prefix::kNone; begin(s, bus); return cb_op(s, bus, m1(s, bus));
            // ed_op always uses HL, so a DD or FD before ED only adds its 4 T-states.
            case Prefix::kED: s.prefix = Prefix::kNone; begin(s, bus); return ed_op(s, bus, m1(s, bus));
        }
        // Not reached: every Prefix value has its case above.
        return 0;
    }

    static int interrupt(State& s, Bus& bus, uint8_t data_bus) {
        // Nothing happens while IFF1 is clear, right after EI, or between a prefix and the rest of
        // its instruction.
        if (!interrupt_possible(s)) return 0;
        // The PC pushed below is already past the HALT, so the handler returns to the instruction
        // after it.
        s.halted = false;
        // Both flip-flops are cleared, so the handler runs uninterrupted until it executes EI.
        s.iff1 = s.iff2 = false;
        s.after_ei = false;
        s.q = 0;
        // The acknowledge is an M1 cycle, so R counts it.
        count_r(s, bus);
        push(s, bus, s.pc);
        if (s.im == 2) {
            // Example: I = 0x80 and data_bus 0xFF read the low byte at 0x80FF and the high byte at
            // 0x8100; u16 wraps the second address at 0xFFFF.
            const uint16_t vector = word(s.i, data_bus);
            s.pc = word(rd(s, bus, u16(vector + 1)), rd(s, bus, vector));
            s.wz = s.pc;
            return 19;
        }
        // IM 0 runs what the bus holds as an RST; IM 1 is RST 38h.
        s.pc = s.im == 0 ? static_cast<uint16_t>(data_bus & 0x38) : 0x38;
        s.wz = s.pc;
        // IM 0 and IM 1 both take 13 T-states.
        return 13;
    }


    // --- bus and registers --------------------------------------------
    static void count_r(State& s, Bus&) { s.r = u8((s.r & 0x80) | ((s.r + 1) & 0x7F)); }
    // count_r, above, keeps bit 7 of R and wraps the low seven bits: 0x7F becomes 0x00 and 0xFF
    // becomes 0x80.
    static uint8_t m1(State& s, Bus& bus) {
        count_r(s, bus);
        return bus.fetch(s.pc++);
    }
    // rd and wr take the state only so that every helper shares one signature; the state is
    // unused.
    static uint8_t rd(State&, Bus& bus, uint16_t a) { return bus.read(a); }
    static void wr(State&, Bus& bus, uint16_t a, uint8_t v) { bus.write(a, v); }
    // Operands go through read, not fetch, so they are no M1 and do not count R.
    static uint8_t imm(State& s, Bus& bus) { return bus.read(s.pc++); }
    // Little-endian: the low byte is read into its own variable first, because the order in which
    // function arguments are evaluated is unspecified and the two reads must stay in order.
    static uint16_t imm16(State& s, Bus& bus) {
        const uint8_t l = imm(s, bus);
        return word(imm(s, bus), l);
    }
    // The high byte goes to SP-1 and the low byte to SP-2; SP wraps at 0.
    static void push(State& s, Bus& bus, uint16_t v) {
        wr(s, bus, --s.sp, hi(v));
        wr(s, bus, --s.sp, lo(v));
    }
    // The reverse of push: the low byte comes from SP and the high byte from SP+1, read in that
    // order.
    static uint16_t pop(State& s, Bus& bus) {
        const uint8_t l = rd(s, bus, s.sp++);
        return word(rd(s, bus, s.sp++), l);
    }
    // Every flag change goes through here, so Q always equals the F that the last flag-setting
    // instruction left.
    static void flags(State& s, Bus&, uint8_t f) { s.f = s.q = f; }
    // The start of the instruction proper (after its prefixes).
    static void begin(State& s, Bus&) {
        // Clearing Q here leaves 0 for any instruction that sets no flags; clearing after_ei
        // limits the EI delay to exactly one instruction.
        s.q = 0;
        s.after_ei = false;
    }

    // X selects HL (0), IX (1) or IY (2) while compiling.
    template <int X>
    static uint16_t get_hl(State& s, Bus&) {
        if constexpr (X == 0) return s.hl();
        else if constexpr (X == 1) return s.ix;
        else return s.iy;
    }
    template <int X>
    static void set_hl(State& s, Bus&, uint16_t v) {
        if constexpr (X == 0) s.set_hl(v);
        else if constexpr (X == 1) s.ix = v;
        else s.iy = v;
    }
    // Registers by their number in an opcode: B C D E H L - A. With X, H and
    // L are the index register's halves.
    template <int X>
    static uint8_t get_r(State& s, Bus& bus, int k) {
        // Number 6 means (HL) in opcodes and is never passed here: every caller handles it first,
        // and the default would give A.
        switch (k) {
            case 0: return s.b;
            case 1: return s.c;
            case 2: return s.d;
            case 3: return s.e;
            case 4: return hi(get_hl<X>(s, bus));
            case 5: return lo(get_hl<X>(s, bus));
            default: return s.a;
        }
    }
    template <int X>
    static void set_r(State& s, Bus& bus, int k, uint8_t v) {
        switch (k) {
            case 0: s.b = v; break;
            case 1: s.c = v; break;
            case 2: s.d = v; break;
            case 3: s.e = v; break;
            // Replaces the high byte of HL or the index register and keeps the low byte.
            case 4: set_hl<X>(s, bus, word(v, lo(get_hl<X>(s, bus)))); break;
            case 5: set_hl<X>(s, bus, word(hi(get_hl<X>(s, bus)), v)); break;
            default: s.a = v; break;
        }
    }
    // The same with the number known when compiling.
    template <int X, int K>
    static uint8_t reg(State& s, Bus& bus) {
        // For X == 0 H and L are read directly, without building HL.
        if constexpr (K == 0) return s.b;
        else if constexpr (K == 1) return s.c;
        else if constexpr (K == 2) return s.d;
        else if constexpr (K == 3) return s.e;
        else if constexpr (K == 4) return X == 0 ? s.h : hi(get_hl<X>(s, bus));
        else if constexpr (K == 5) return X == 0 ? s.l : lo(get_hl<X>(s, bus));
        else return s.a;
    }
    template <int X, int K>
    static void set_reg(State& s, Bus& bus, uint8_t v) {
        if constexpr (K == 0) s.b = v;
        else if constexpr (K == 1) s.c = v;
        else if constexpr (K == 2) s.d = v;
        else if constexpr (K == 3) s.e = v;
        else if constexpr (K == 4 && X == 0) s.h = v;
        else if constexpr (K == 5 && X == 0) s.l = v;
        else if constexpr (K == 4) set_hl<X>(s, bus, word(v, lo(get_hl<X>(s, bus))));
        else if constexpr (K == 5) set_hl<X>(s, bus, word(hi(get_hl<X>(s, bus)), v));
        else s.a = v;
    }
    // LD r,r' and its (HL) forms; with (IX+d), H and L are themselves.
    template <int X, int D, int S>
    static int load(State& s, Bus& bus) {
        // Opcode 0x76, LD (HL),(HL), is HALT: PC already points past it, and step idles until an
        // interrupt.
        if constexpr (D == 6 && S == 6) {
            s.halted = true;
            return 4;
        } else if constexpr (S == 6) {
            const uint16_t a = operand_address<X>(s, bus);
            // With a memory operand the register is always H or L, never an index half: DD 66 d is
            // LD H,(IX+d).
            set_reg<0, D>(s, bus, rd(s, bus, a));
            // 15 plus the prefix's 4 gives 19 for the (IX+d) form.
            return X == 0 ? 7 : 15;
        } else if constexpr (D == 6) {
            const uint16_t a = operand_address<X>(s, bus);
            wr(s, bus, a, reg<0, S>(s, bus));
            return X == 0 ? 7 : 15;
        } else {
            // Without a memory operand both sides use the index halves: DD 44 is LD B,IXH.
            set_reg<X, D>(s, bus, reg<X, S>(s, bus));
            return 4;
        }
    }
    // ADD ADC SUB SBC AND XOR OR CP with register K, or (HL).
    template <int X, int O, int K>
    static int arith(State& s, Bus& bus) {
        // K == 6 is the memory operand, (HL) or (IX+d) with its displacement read first.
        if constexpr (K == 6) {
            const uint16_t a = operand_address<X>(s, bus);
            alu<O>(s, bus, rd(s, bus, a));
            return X == 0 ? 7 : 15;
        } else {
            alu<O>(s, bus, reg<X, K>(s, bus));
            return 4;
        }
    }
    // Register pairs by their number: BC DE HL SP (HL: the index register).
    template <int X>
    static uint16_t get_rp(State& s, Bus& bus, int k) {
        // Number 3 is SP; the PUSH and POP of AF are handled by their own cases.
        switch (k) {
            case 0: return s.bc();
            case 1: return s.de();
            case 2: return get_hl<X>(s, bus);
            default: return s.sp;
        }
    }
    template <int X>
    static void set_rp(State& s, Bus& bus, int k, uint16_t v) {
        switch (k) {
            case 0: s.set_bc(v); break;
            case 1: s.set_de(v); break;
            case 2: set_hl<X>(s, bus, v); break;
            default: s.sp = v; break;
        }
    }
    // The address of (HL), or of (IX+d) with its displacement read.
    template <int X>
    static uint16_t operand_address(State& s, Bus& bus) {
        if constexpr (X == 0) {
            return s.hl();
        } else {
            // The displacement is signed: d = 0xFE and IX = 0x1000 give 0x0FFE; it is read from
            // PC, so it must come before any other immediate of the instruction.
            const auto d = static_cast<int8_t>(imm(s, bus));
            s.wz = u16(get_hl<X>(s, bus) + d);
            return s.wz;
        }
    }
    // NZ Z NC C PO PE P M: a flag, tested for 0 (even k) or 1 (odd k).
    static bool condition(State& s, Bus&, int k) {
        // Example: k = 3 (C) tests kC and is true when carry is set; k = 4 (PO) tests kPV and is
        // true when it is clear.
        static constexpr uint8_t kFlagOf[8] = {kZ, kZ, kC, kC, kPV, kPV, kS, kS};
        return ((s.f & kFlagOf[k & 7]) != 0) == ((k & 1) != 0);
    }

    // --- arithmetic ---------------------------------------------------
    template <int O>
    static void alu(State& s, Bus& bus, uint8_t v) {
        alu(s, bus, O, v);
    }
    // A is widened to int so that the carry and borrow of the result survive in bit 8.
    static void alu(State& s, Bus& bus, int op, uint8_t v) {
        const int a = s.a;
        switch (op) {
            case 0:  // ADD
            case 1: {  // ADC
                const int r = a + v + (op == 1 ? (s.f & kC) : 0);
                s.a = u8(r);
                // H is bit 4 of a^v^r; overflow, when both operands share a sign the result lacks,
                // moves from bit 7 to bit 2; carry is bit 8. Example: 0x7F + 0x01 gives 0x80 and F
                // = 0x94 (S, H, P/V).
                flags(s, bus, u8(kFlags.sz53[s.a] | ((a ^ v ^ r) & kH) | (((a ^ ~v) & (a ^ r) & 0x80) >> 5) | (r >> 8 & kC)));
                break;
            }
            case 2:  // SUB
            case 3: {  // SBC
                const int r = a - v - (op == 3 ? (s.f & kC) : 0);
                s.a = u8(r);
                // A borrow leaves r negative, so bit 8 of r sets carry: 0x10 - 0x20 gives A = 0xF0
                // with C set; overflow is when the operands' signs differ and the result's differs
                // from A's, as in 0x80 - 0x01.
                flags(s, bus, u8(kFlags.sz53[s.a] | kN | ((a ^ v ^ r) & kH) | (((a ^ v) & (a ^ r) & 0x80) >> 5) | (r >> 8 & kC)));
                break;
            }
            // AND sets H; XOR and OR below clear it; all three clear N and C and set P/V from the
            // result's parity.
            case 4: s.a = u8(a & v); flags(s, bus, u8(kFlags.sz53p[s.a] | kH)); break;
            case 5: s.a = u8(a ^ v); flags(s, bus, kFlags.sz53p[s.a]); break;
            case 6: s.a = u8(a | v); flags(s, bus, kFlags.sz53p[s.a]); break;
            default: {  // CP: bits 5 and 3 from the operand
                // CP keeps A; S and Z come from the difference, bits 5 and 3 from the operand.
                const int r = a - v;
                flags(s, bus, u8((kFlags.sz53[u8(r)] & (kS | kZ)) | (v & kXY) | kN | ((a ^ v ^ r) & kH) |
                         (((a ^ v) & (a ^ r) & 0x80) >> 5) | (r >> 8 & kC)));
                break;
            }
        }
    }
    static uint8_t inc(State& s, Bus& bus, uint8_t v) {
        const uint8_t r = u8(v + 1);
        // Carry is kept; overflow only for 0x7F to 0x80; H when the low nibble wraps to 0.
        flags(s, bus, u8((s.f & kC) | kFlags.sz53[r] | (r == 0x80 ? kPV : 0) | ((r & 0x0F) == 0 ? kH : 0)));
        return r;
    }
    static uint8_t dec(State& s, Bus& bus, uint8_t v) {
        const uint8_t r = u8(v - 1);
        // Overflow only for 0x80 to 0x7F; H when the low nibble borrows to 0xF.
        flags(s, bus, u8((s.f & kC) | kN | kFlags.sz53[r] | (r == 0x7F ? kPV : 0) | ((r & 0x0F) == 0x0F ? kH : 0)));
        return r;
    }
    static uint16_t add16(State& s, Bus& bus, uint16_t a, uint16_t v) {
        const int r = a + v;
        s.wz = u16(a + 1);
        // S, Z and P/V are kept; bits 5, 3 and H come from the high byte: 0x0FFF + 0x0001 gives
        // 0x1000 with H set; carry is bit 16.
        flags(s, bus, u8((s.f & (kS | kZ | kPV)) | (r >> 8 & kXY) | ((a ^ v ^ r) >> 8 & kH) | (r >> 16 & kC)));
        return u16(r);
    }
    static void adc16(State& s, Bus& bus, uint16_t v) {
        const int a = s.hl();
        const int r = a + v + (s.f & kC);
        s.wz = u16(a + 1);
        s.set_hl(u16(r));
        // Unlike ADD, Z comes from all 16 bits, S from bit 15, and overflow moves from bit 15 to
        // bit 2.
        flags(s, bus, u8((r >> 8 & (kS | kXY)) | ((r & 0xFFFF) == 0 ? kZ : 0) | ((a ^ v ^ r) >> 8 & kH) |
                 (((a ^ ~v) & (a ^ r) & 0x8000) >> 13) | (r >> 16 & kC)));
    }
    static void sbc16(State& s, Bus& bus, uint16_t v) {
        const int a = s.hl();
        const int r = a - v - (s.f & kC);
        s.wz = u16(a + 1);
        s.set_hl(u16(r));
        flags(s, bus, u8((r >> 8 & (kS | kXY)) | ((r & 0xFFFF) == 0 ? kZ : 0) | kN | ((a ^ v ^ r) >> 8 & kH) |
                 (((a ^ v) & (a ^ r) & 0x8000) >> 13) | (r >> 16 & kC)));
    }
    // The rotations and shifts of CB: RLC RRC RL RR SLA SRA SLL SRL.
    static uint8_t shift(State& s, Bus& bus, int op, uint8_t v) {
        // carry is 0 or 1, so it lands directly on kC in bit 0.
        uint8_t r = 0, carry = 0;
        switch (op) {
            case 0: r = u8(v << 1 | v >> 7); carry = u8(v >> 7); break;
            case 1: r = u8(v >> 1 | v << 7); carry = u8(v & 1); break;
            // RL and RR below shift the old carry in at bit 0 or bit 7.
            case 2: r = u8(v << 1 | (s.f & kC)); carry = u8(v >> 7); break;
            case 3: r = u8(v >> 1 | (s.f & kC) << 7); carry = u8(v & 1); break;
            case 4: r = u8(v << 1); carry = u8(v >> 7); break;
            // SRA keeps bit 7; SLL below shifts a 1 into bit 0.
            case 5: r = u8((v >> 1) | (v & 0x80)); carry = u8(v & 1); break;
            case 6: r = u8(v << 1 | 1); carry = u8(v >> 7); break;
            default: r = u8(v >> 1); carry = u8(v & 1); break;
        }
        // H and N are cleared; P/V is the result's parity.
        flags(s, bus, u8(kFlags.sz53p[r] | carry));
        return r;
    }
    // BIT n: bits 5 and 3 from xy (the register, or where the address came from).
    static void bit(State& s, Bus& bus, int n, uint8_t v, uint8_t xy) {
        const uint8_t set = u8(v & (1 << n));
        // Only bit 7 can set S; Z and P/V are both set when the bit is clear; C is kept and H set.
        flags(s, bus, u8((s.f & kC) | kH | (xy & kXY) | (set == 0 ? (kZ | kPV) : 0) | (set & kS)));
    }
    static void daa(State& s, Bus& bus) {
        const uint8_t a = s.a;
        uint8_t correction = 0;
        bool carry = (s.f & kC) != 0;
        // The low correction 0x06 comes from H or a low nibble over 9, the high 0x60 from C or A
        // over 0x99, which also sets carry. Example: 0x15 + 0x27 leaves A = 0x3C with H and C
        // clear, so A becomes 0x42 with H set.
        if ((s.f & kH) != 0 || (a & 0x0F) > 9) correction = 0x06;
        if (carry || a > 0x99) {
            correction = u8(correction | 0x60);
            carry = true;
        }
        bool half = false;
        // After a subtraction the correction is taken away and H stays only if it was set and the
        // low nibble was below 6.
        if ((s.f & kN) != 0) {
            half = (s.f & kH) != 0 && (a & 0x0F) < 6;
            s.a = u8(a - correction);
        } else {
            half = (a & 0x0F) > 9;
            s.a = u8(a + correction);
        }
        flags(s, bus, u8(kFlags.sz53p[s.a] | (half ? kH : 0) | (s.f & kN) | (carry ? kC : 0)));
    }

    // --- the main table, HL or an index register --------------------------
    template <int X>
    static int exec(State& s, Bus& bus, uint8_t op) {
        // The extra T-states of (IX+d) over (HL).
        constexpr int kIndexed = X == 0 ? 0 : 8;
        // begin resets Q, so the previous instruction's Q is saved first.
        const uint8_t q_before = s.q;  // Q as the instruction before left it (SCF and CCF read it)
        begin(s, bus);
        switch (op) {
            // The prefixes: the instruction goes on in the next step; Q stays.
            case 0xDD: s.q = q_before; s.prefix = Prefix::kDD; return 4;
            case 0xFD: s.q = q_before; s.prefix = Prefix::kFD; return 4;
            case 0xED: s.q = q_before; s.prefix = Prefix::kED; return 4;
            case 0xCB:
                // For HL, CB is a prefix step of its own; for IX and IY, index_cb reads d and the
                // opcode and runs the rest at once.
                if constexpr (X == 0) {
                    s.q = q_before;
                    s.prefix = Prefix::kCB;
                    return 4;
                } else {
                    return index_cb<X>(s, bus);
                }
// Each row is LD D,r' for the eight sources; row 6 includes 0x76, HALT.
#define VORTIL_Z80_LOADS(D)                                                                                   \
    case 0x40 + D * 8: return load<X, D, 0>(s, bus);                                                          \
    case 0x41 + D * 8: return load<X, D, 1>(s, bus);                                                          \
    case 0x42 + D * 8: return load<X, D, 2>(s, bus);                                                          \
    case 0x43 + D * 8: return load<X, D, 3>(s, bus);                                                          \
    case 0x44 + D * 8: return load<X, D, 4>(s, bus);                                                          \
    case 0x45 + D * 8: return load<X, D, 5>(s, bus);                                                          \
    case 0x46 + D * 8: return load<X, D, 6>(s, bus);                                                          \
    case 0x47 + D * 8: return load<X, D, 7>(s, bus);
#define VORTIL_Z80_ARITH(O)                                                                                   \
    case 0x80 + O * 8: return arith<X, O, 0>(s, bus);                                                         \
    case 0x81 + O * 8: return arith<X, O, 1>(s, bus);                                                         \
    case 0x82 + O * 8: return arith<X, O, 2>(s, bus);                                                         \
    case 0x83 + O * 8: return arith<X, O, 3>(s, bus);                                                         \
    case 0x84 + O * 8: return arith<X, O, 4>(s, bus);                                                         \
    case 0x85 + O * 8: return arith<X, O, 5>(s, bus);                                                         \
    case 0x86 + O * 8: return arith<X, O, 6>(s, bus);                                                         \
    case 0x87 + O * 8: return arith<X, O, 7>(s, bus);
            // These expand to the 128 cases 0x40 to 0xBF.
            VORTIL_Z80_LOADS(0) VORTIL_Z80_LOADS(1) VORTIL_Z80_LOADS(2) VORTIL_Z80_LOADS(3)
            VORTIL_Z80_LOADS(4) VORTIL_Z80_LOADS(5) VORTIL_Z80_LOADS(6) VORTIL_Z80_LOADS(7)
            VORTIL_Z80_ARITH(0) VORTIL_Z80_ARITH(1) VORTIL_Z80_ARITH(2) VORTIL_Z80_ARITH(3)
            VORTIL_Z80_ARITH(4) VORTIL_Z80_ARITH(5) VORTIL_Z80_ARITH(6) VORTIL_Z80_ARITH(7)
#undef VORTIL_Z80_LOADS
#undef VORTIL_Z80_ARITH
            case 0x00: return 4;
            // op >> 4 gives the pair number 0 to 3 from 0x01, 0x11, 0x21 and 0x31.
            case 0x01: case 0x11: case 0x21: case 0x31: set_rp<X>(s, bus, op >> 4, imm16(s, bus)); return 10;
            case 0x02: case 0x12: {  // LD (BC),A / LD (DE),A
                const uint16_t a = op == 0x02 ? s.bc() : s.de();
                wr(s, bus, a, s.a);
                // WZ takes A as its high byte and the address plus one as its low: BC = 0x40FF and
                // A = 0x12 give 0x1200.
                s.wz = word(s.a, u8(a + 1));
                return 7;
            }
            case 0x0A: case 0x1A: {  // LD A,(BC) / LD A,(DE)
                const uint16_t a = op == 0x0A ? s.bc() : s.de();
                s.a = rd(s, bus, a);
                s.wz = u16(a + 1);
                return 7;
            }
            // INC and DEC of a pair set no flags, so Q stays 0 from begin.
            case 0x03: case 0x13: case 0x23: case 0x33: set_rp<X>(s, bus, op >> 4, u16(get_rp<X>(s, bus, op >> 4) + 1)); return 6;
            case 0x0B: case 0x1B: case 0x2B: case 0x3B: set_rp<X>(s, bus, op >> 4, u16(get_rp<X>(s, bus, op >> 4) - 1)); return 6;
            // Under DD, 0x29 adds IX to itself, since pair 2 is the index register on both sides.
            case 0x09: case 0x19: case 0x29: case 0x39: set_hl<X>(s, bus, add16(s, bus, get_hl<X>(s, bus), get_rp<X>(s, bus, op >> 4))); return 11;
// Register 6 is left out: 0x34, 0x35 and 0x36 need an address and have their own cases.
#define VORTIL_Z80_REGISTER(K)                                                                                \
    case 0x04 + K * 8: set_reg<X, K>(s, bus, inc(s, bus, reg<X, K>(s, bus))); return 4;                       \
    case 0x05 + K * 8: set_reg<X, K>(s, bus, dec(s, bus, reg<X, K>(s, bus))); return 4;                       \
    case 0x06 + K * 8: set_reg<X, K>(s, bus, imm(s, bus)); return 7;
            VORTIL_Z80_REGISTER(0) VORTIL_Z80_REGISTER(1) VORTIL_Z80_REGISTER(2) VORTIL_Z80_REGISTER(3)
            VORTIL_Z80_REGISTER(4) VORTIL_Z80_REGISTER(5) VORTIL_Z80_REGISTER(7)
#undef VORTIL_Z80_REGISTER
            case 0x34: {
                const uint16_t a = operand_address<X>(s, bus);
                wr(s, bus, a, inc(s, bus, rd(s, bus, a)));
                // 11, or 19 for (IX+d), which the prefix makes 23.
                return 11 + kIndexed;
            }
            case 0x35: {
                const uint16_t a = operand_address<X>(s, bus);
                wr(s, bus, a, dec(s, bus, rd(s, bus, a)));
                return 11 + kIndexed;
            }
            case 0x36: {
                // The displacement is read before the immediate value, in the order the bytes
                // follow the opcode.
                const uint16_t a = operand_address<X>(s, bus);
                wr(s, bus, a, imm(s, bus));
                return 10 + (X == 0 ? 0 : 5);
            }
            case 0x07: {  // RLCA
                // The old bit 7 moves to bit 0, and s.a & kC copies it into carry; S, Z and P/V
                // are kept, H and N cleared.
                s.a = u8(s.a << 1 | s.a >> 7);
                flags(s, bus, u8((s.f & (kS | kZ | kPV)) | (s.a & (kXY | kC))));
                return 4;
            }
            case 0x0F: {  // RRCA
                const uint8_t carry = u8(s.a & 1);
                s.a = u8(s.a >> 1 | s.a << 7);
                flags(s, bus, u8((s.f & (kS | kZ | kPV)) | (s.a & kXY) | carry));
                return 4;
            }
            case 0x17: {  // RLA
                const uint8_t carry = u8(s.a >> 7);
                s.a = u8(s.a << 1 | (s.f & kC));
                flags(s, bus, u8((s.f & (kS | kZ | kPV)) | (s.a & kXY) | carry));
                return 4;
            }
            case 0x1F: {  // RRA
                const uint8_t carry = u8(s.a & 1);
                s.a = u8(s.a >> 1 | (s.f & kC) << 7);
                flags(s, bus, u8((s.f & (kS | kZ | kPV)) | (s.a & kXY) | carry));
                return 4;
            }
            case 0x08: {  // EX AF,AF'
                // F is swapped too, but Q stays 0 as begin left it.
                const uint16_t t = s.af();
                s.set_af(s.af_);
                s.af_ = t;
                return 4;
            }
            case 0x10: {  // DJNZ
                const auto d = static_cast<int8_t>(imm(s, bus));
                // B is decremented before the test: B = 1 falls through with 0, B = 0 wraps to 255
                // and loops 256 times.
                if (--s.b != 0) {
                    // The offset counts from the PC past the operand: d = 0xFE jumps back onto the
                    // DJNZ.
                    s.pc = s.wz = u16(s.pc + d);
                    return 13;
                }
                return 8;
            }
            case 0x18: {
                const auto d = static_cast<int8_t>(imm(s, bus));
                s.pc = s.wz = u16(s.pc + d);
                return 12;
            }
            case 0x20: case 0x28: case 0x30: case 0x38: {
                const auto d = static_cast<int8_t>(imm(s, bus));
                // (op >> 3) & 3 maps 0x20, 0x28, 0x30 and 0x38 to NZ, Z, NC and C.
                if (condition(s, bus, (op >> 3) & 3)) {
                    s.pc = s.wz = u16(s.pc + d);
                    return 12;
                }
                return 7;
            }
            case 0x22: {  // LD (nn),HL
                const uint16_t a = imm16(s, bus);
                wr(s, bus, a, lo(get_hl<X>(s, bus)));
                wr(s, bus, u16(a + 1), hi(get_hl<X>(s, bus)));
                s.wz = u16(a + 1);
                return 16;
            }
            case 0x2A: {  // LD HL,(nn)
                const uint16_t a = imm16(s, bus);
                const uint8_t l = rd(s, bus, a);
                set_hl<X>(s, bus, word(rd(s, bus, u16(a + 1)), l));
                s.wz = u16(a + 1);
                return 16;
            }
            case 0x27: daa(s, bus); return 4;
            case 0x2F:
                s.a = u8(~s.a);
                // CPL sets H and N, keeps S, Z, P/V and C, and copies bits 5 and 3 from the new A.
                flags(s, bus, u8((s.f & (kS | kZ | kPV | kC)) | kH | kN | (s.a & kXY)));
                return 4;
            case 0x32: {  // LD (nn),A
                const uint16_t a = imm16(s, bus);
                wr(s, bus, a, s.a);
                s.wz = word(s.a, u8(a + 1));
                return 13;
            }
            case 0x3A: {  // LD A,(nn)
                const uint16_t a = imm16(s, bus);
                s.a = rd(s, bus, a);
                s.wz = u16(a + 1);
                return 13;
            }
            case 0x37:  // SCF: bits 5 and 3 from A, or also from F where the last instruction left F alone
                // If the previous instruction set F, Q equals F and the XOR is 0, so the bits come
                // from A alone; if it set no flags, Q is 0 and F's own bits 5 and 3 are ORed in.
                flags(s, bus, u8((s.f & (kS | kZ | kPV)) | kC | (((q_before ^ s.f) | s.a) & kXY)));
                return 4;
            case 0x3F:  // CCF
                // H takes the old carry, moved from bit 0 to bit 4, and the final XOR inverts
                // carry: F = 0x01 becomes 0x10.
                flags(s, bus, u8(((s.f & (kS | kZ | kPV | kC)) | ((s.f & kC) << 4) | (((q_before ^ s.f) | s.a) & kXY)) ^ kC));
                return 4;
            case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:
                // op >> 3 & 7 is the condition number; 11 T-states when it returns, 5 when it does
                // not.
                if (condition(s, bus, op >> 3 & 7)) {
                    s.pc = s.wz = pop(s, bus);
                    return 11;
                }
                return 5;
            // op >> 4 & 3 maps C1, D1 and E1 to BC, DE and HL; under DD E1 pops IX.
            case 0xC1: case 0xD1: case 0xE1: set_rp<X>(s, bus, op >> 4 & 3, pop(s, bus)); return 10;
            case 0xF1: s.set_af(pop(s, bus)); return 10;
            case 0xC5: case 0xD5: case 0xE5: push(s, bus, get_rp<X>(s, bus, op >> 4 & 3)); return 11;
            case 0xF5: push(s, bus, s.af()); return 11;
            case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA:
                // WZ takes nn whether the jump is taken or not; both cost 10.
                s.wz = imm16(s, bus);
                if (condition(s, bus, op >> 3 & 7)) s.pc = s.wz;
                return 10;
            case 0xC3: s.pc = s.wz = imm16(s, bus); return 10;
            case 0xC4: case 0xCC: case 0xD4: case 0xDC: case 0xE4: case 0xEC: case 0xF4: case 0xFC:
                s.wz = imm16(s, bus);
                if (condition(s, bus, op >> 3 & 7)) {
                    push(s, bus, s.pc);
                    s.pc = s.wz;
                    return 17;
                }
                return 10;
            case 0xCD:
                s.wz = imm16(s, bus);
                push(s, bus, s.pc);
                s.pc = s.wz;
                return 17;
            case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
                // op >> 3 & 7 is the ALU operation: 0xC6 is ADD and 0xFE is CP.
                alu(s, bus, op >> 3 & 7, imm(s, bus));
                return 7;
            case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
                push(s, bus, s.pc);
                // op & 0x38 is the target: 0xC7 gives 0x00 and 0xFF gives 0x38.
                s.pc = s.wz = u16(op & 0x38);
                return 11;
            case 0xC9: s.pc = s.wz = pop(s, bus); return 10;
            case 0xD3: {  // OUT (n),A
                const uint8_t n = imm(s, bus);
                // The port's high byte is A; the write happens 8 T-states into the step.
                bus.out(word(s.a, n), s.a, 8);
                s.wz = word(s.a, u8(n + 1));
                return 11;
            }
            case 0xDB: {  // IN A,(n)
                const uint16_t port = word(s.a, imm(s, bus));
                // The port is A * 256 + n; IN A,(n) sets no flags.
                s.a = bus.in(port);
                s.wz = u16(port + 1);
                return 11;
            }
            case 0xD9: {  // EXX
                // Only BC, DE and HL are swapped; IX and IY have no alternates here.
                uint16_t t = s.bc();
                s.set_bc(s.bc_);
                s.bc_ = t;
                t = s.de();
                s.set_de(s.de_);
                s.de_ = t;
                t = s.hl();
                s.set_hl(s.hl_);
                s.hl_ = t;
                return 4;
            }
            case 0xE3: {  // EX (SP),HL
                // Both stack bytes are read before either is written; WZ ends up with the value
                // taken from the stack.
                const uint8_t l = rd(s, bus, s.sp);
                const uint8_t h = rd(s, bus, u16(s.sp + 1));
                const uint16_t old = get_hl<X>(s, bus);
                wr(s, bus, u16(s.sp + 1), hi(old));
                wr(s, bus, s.sp, lo(old));
                set_hl<X>(s, bus, word(h, l));
                s.wz = word(h, l);
                return 19;
            }
            // JP (HL) loads PC from HL or the index register itself, not from memory, and leaves
            // WZ as it was.
            case 0xE9: s.pc = get_hl<X>(s, bus); return 4;
            case 0xEB: {  // EX DE,HL: never the index register
                const uint16_t t = s.de();
                s.set_de(s.hl());
                s.set_hl(t);
                return 4;
            }
            case 0xF3: s.iff1 = s.iff2 = false; return 4;
            case 0xFB:
                // after_ei is set after begin cleared it, so interrupt_possible stays false until
                // the next instruction's begin.
                s.iff1 = s.iff2 = true;
                s.after_ei = true;
                return 4;
            case 0xF9: s.sp = get_hl<X>(s, bus); return 6;
        }
        // Unreachable; the 4 only keeps the compiler from complaining about a missing return.
        return 4;  // not reached: every opcode has its case
    }

    // --- CB, and DD CB / FD CB ----------------------------------------
    static int cb_op(State& s, Bus& bus, uint8_t op) {
        // k is the register and n the bit number or shift operation; op below 0x40 shifts, below
        // 0x80 tests, below 0xC0 resets and above that sets.
        const int k = op & 7, n = op >> 3 & 7;
        if (k == 6) {
            const uint16_t a = s.hl();
            const uint8_t v = rd(s, bus, a);
            if (op < 0x40) {
                wr(s, bus, a, shift(s, bus, n, v));
            } else if (op < 0x80) {
                // BIT n,(HL) takes bits 5 and 3 from the high byte of WZ; 8 plus the prefix's 4 is
                // 12.
                bit(s, bus, n, v, hi(s.wz));
                return 8;
            } else {
                wr(s, bus, a, op < 0xC0 ? u8(v & ~(1 << n)) : u8(v | 1 << n));
            }
            // 11 plus the CB prefix's 4 gives 15 for a shift, RES or SET on (HL); a register form
            // below gives 8.
            return 11;
        }
        const uint8_t v = get_r<0>(s, bus, k);
        if (op < 0x40) set_r<0>(s, bus, k, shift(s, bus, n, v));
        else if (op < 0x80) bit(s, bus, n, v, v);
        else set_r<0>(s, bus, k, op < 0xC0 ? u8(v & ~(1 << n)) : u8(v | 1 << n));
        return 4;
    }
    // After DD or FD: CB d op. Every form but BIT also copies the result
    // into the register its low bits name.
    template <int X>
    static int index_cb(State& s, Bus& bus) {
        // DD CB d op: the displacement comes before the opcode, and the opcode is read as an
        // operand, so R does not count it.
        const uint16_t a = operand_address<X>(s, bus);
        const uint8_t op = imm(s, bus);
        const int k = op & 7, n = op >> 3 & 7;
        const uint8_t v = rd(s, bus, a);
        uint8_t r = 0;
        if (op < 0x40) {
            r = shift(s, bus, n, v);
        } else if (op < 0x80) {
            // BIT (IX+d) takes bits 5 and 3 from the high byte of the address; 16 plus the DD's 4
            // is 20.
            bit(s, bus, n, v, hi(a));
            return 16;
        } else {
            r = op < 0xC0 ? u8(v & ~(1 << n)) : u8(v | 1 << n);
        }
        wr(s, bus, a, r);
        // Example: DD CB 05 00 rotates (IX+5) and also writes the result to B; k == 6 writes
        // memory only.
        if (k != 6) set_r<0>(s, bus, k, r);
        // 19 plus the DD's 4 is 23.
        return 19;
    }

    // --- ED -------------------------------------------------------------
    static int ed_op(State& s, Bus& bus, uint8_t op) {
        // In this quarter k, bits 5 to 3, names a register, pair or mode, and the low three bits
        // pick the operation.
        if (op >= 0x40 && op < 0x80) {
            const int k = op >> 3 & 7;
            switch (op & 7) {
                // Carry is kept, and the other flags come from the byte read; 8 plus the ED's 4 is
                // 12.
                case 0: {  // IN r,(C); IN (C) sets the flags only
                    const uint16_t port = s.bc();
                    const uint8_t v = bus.in(port);
                    s.wz = u16(port + 1);
                    if (k != 6) set_r<0>(s, bus, k, v);
                    flags(s, bus, u8((s.f & kC) | kFlags.sz53p[v]));
                    return 8;
                }
                case 1: {  // OUT (C),r; OUT (C),0 for the 6th
                    const uint16_t port = s.bc();
                    // The write happens 5 T-states into this step.
                    bus.out(port, k == 6 ? 0 : get_r<0>(s, bus, k), 5);
                    s.wz = u16(port + 1);
                    return 8;
                }
                case 2:
                    // Even k subtracts and odd k adds, with k >> 1 as the pair: ED 52 is SBC HL,DE
                    // and ED 7A is ADC HL,SP.
                    if ((k & 1) == 0) sbc16(s, bus, get_rp<0>(s, bus, k >> 1));
                    else adc16(s, bus, get_rp<0>(s, bus, k >> 1));
                    return 11;
                case 3: {
                    // Even k stores the pair at nn and odd k loads it; ED 63 and ED 6B are further
                    // forms of the HL ones.
                    const uint16_t a = imm16(s, bus);
                    if ((k & 1) == 0) {
                        const uint16_t v = get_rp<0>(s, bus, k >> 1);
                        wr(s, bus, a, lo(v));
                        wr(s, bus, u16(a + 1), hi(v));
                    } else {
                        const uint8_t l = rd(s, bus, a);
                        set_rp<0>(s, bus, k >> 1, word(rd(s, bus, u16(a + 1)), l));
                    }
                    s.wz = u16(a + 1);
                    return 16;
                }
                case 4: {  // NEG
                    const uint8_t v = s.a;
                    s.a = 0;
                    // A is zeroed and the old A subtracted: 0x01 gives 0xFF with carry, and 0x80
                    // stays 0x80 with overflow.
                    alu(s, bus, 2, v);
                    return 4;
                }
                case 5:  // RETN, RETI: both copy IFF2 into IFF1
                    s.iff1 = s.iff2;
                    // Every ED opcode with low bits 5 in this quarter lands here.
                    s.pc = s.wz = pop(s, bus);
                    return 10;
                // k & 3 maps 0 and 1 to IM 0, 2 to IM 1 and 3 to IM 2: ED 46, ED 56 and ED 5E.
                case 6: s.im = (k & 3) == 0 || (k & 3) == 1 ? 0 : (k & 3) == 2 ? 1 : 2; return 4;
                default: break;
            }
            switch (op) {
                case 0x47: s.i = s.a; return 5;
                // All eight bits are loaded, including bit 7, which count_r keeps.
                case 0x4F: s.r = s.a; return 5;
                case 0x57:
                case 0x5F:
                    s.a = op == 0x57 ? s.i : s.r;
                    // P/V takes IFF2, so code can read the interrupt state; carry is kept.
                    flags(s, bus, u8((s.f & kC) | kFlags.sz53[s.a] | (s.iff2 ? kPV : 0)));
                    return 5;
                case 0x67: {  // RRD
                    const uint16_t a = s.hl();
                    const uint8_t v = rd(s, bus, a);
                    // A's low nibble goes into the high nibble of memory and memory's high nibble
                    // moves down: A = 0x12 and (HL) = 0x34 give (HL) = 0x23 and A = 0x14.
                    wr(s, bus, a, u8(s.a << 4 | v >> 4));
                    s.a = u8((s.a & 0xF0) | (v & 0x0F));
                    s.wz = u16(a + 1);
                    flags(s, bus, u8((s.f & kC) | kFlags.sz53p[s.a]));
                    return 14;
                }
                case 0x6F: {  // RLD
                    const uint16_t a = s.hl();
                    const uint8_t v = rd(s, bus, a);
                    // The other way round: A = 0x12 and (HL) = 0x34 give (HL) = 0x42 and A = 0x13.
                    wr(s, bus, a, u8(v << 4 | (s.a & 0x0F)));
                    s.a = u8((s.a & 0xF0) | v >> 4);
                    s.wz = u16(a + 1);
                    flags(s, bus, u8((s.f & kC) | kFlags.sz53p[s.a]));
                    return 14;
                }
                default: return 4;  // ED 77, ED 7F
            }
        }
        // In the block ops bit 3 of op chooses decrement and bit 4 chooses repeat.
        switch (op) {
            case 0xA0: case 0xA8: case 0xB0: case 0xB8: return block_load(s, bus, op);
            case 0xA1: case 0xA9: case 0xB1: case 0xB9: return block_compare(s, bus, op);
            case 0xA2: case 0xAA: case 0xB2: case 0xBA: return block_in(s, bus, op);
            case 0xA3: case 0xAB: case 0xB3: case 0xBB: return block_out(s, bus, op);
            default: return 4;  // the rest of ED is a NOP of 8 T-states
        }
    }

    // A block instruction that repeats: back to its start, with bits 5 and 3
    // of F from the high byte of its address.
    static void repeat(State& s, Bus&) {
        // PC goes back 2 bytes to the ED, so the next step runs the instruction again; every step
        // still costs its T-states and allows interrupts.
        s.pc = u16(s.pc - 2);
        s.wz = u16(s.pc + 1);
        // Example: a rewound PC of 0x8000 clears bits 5 and 3, since 0x80 has neither.
        s.f = s.q = u8((s.f & ~kXY) | (hi(s.pc) & kXY));
    }
    // BC = 0 at the start wraps to 0xFFFF, so a repeating form copies 65536 bytes.
    static int block_load(State& s, Bus& bus, uint8_t op) {  // LDI LDD LDIR LDDR
        const int step = (op & 0x08) != 0 ? -1 : 1;
        const uint8_t v = rd(s, bus, s.hl());
        wr(s, bus, s.de(), v);
        s.set_hl(u16(s.hl() + step));
        s.set_de(u16(s.de() + step));
        s.set_bc(u16(s.bc() - 1));
        const uint8_t n = u8(v + s.a);
        // Bit 3 of the byte plus A goes to bit 3 and its bit 1 to bit 5: 0x10 + 0x02 = 0x12 sets
        // only bit 5; H and N are cleared and P/V is BC != 0.
        flags(s, bus, u8((s.f & (kS | kZ | kC)) | (s.bc() != 0 ? kPV : 0) | (n & kX) | (n << 4 & kY)));
        // Only LDIR and LDDR repeat: 17 plus 4 while they go on, 12 plus 4 on the last byte.
        if ((op & 0x10) != 0 && s.bc() != 0) {
            repeat(s, bus);
            return 17;
        }
        return 12;
    }
    static int block_compare(State& s, Bus& bus, uint8_t op) {  // CPI CPD CPIR CPDR
        const int step = (op & 0x08) != 0 ? -1 : 1;
        const uint8_t v = rd(s, bus, s.hl());
        const int r = s.a - v;
        const uint8_t half = u8((s.a ^ v ^ r) & kH);
        s.set_hl(u16(s.hl() + step));
        s.set_bc(u16(s.bc() - 1));
        s.wz = u16(s.wz + step);
        // The half borrow is subtracted before bits 3 and 1 are taken: A = 0x10 and a byte of 0x01
        // give r = 0x0F, H set, n = 0x0E and both bits set.
        const uint8_t n = u8(r - (half != 0 ? 1 : 0));
        flags(s, bus, u8((s.f & kC) | kN | (kFlags.sz53[u8(r)] & (kS | kZ)) | half | (s.bc() != 0 ? kPV : 0) | (n & kX) |
                 (n << 4 & kY)));
        // The repeating forms stop when BC reaches 0 or the byte equals A.
        if ((op & 0x10) != 0 && s.bc() != 0 && u8(r) != 0) {
            repeat(s, bus);
            return 17;
        }
        return 12;
    }
    // The flags of INI, OUTI and their kin, k the sum they compare with 255.
    static void io_flags(State& s, Bus& bus, uint8_t v, int k) {
        // N is bit 7 of the byte, moved to bit 1; H and C are set when k exceeds 255; P/V is the
        // parity of (k & 7) ^ B.
        flags(s, bus, u8(kFlags.sz53[s.b] | (v >> 6 & kN) | (k > 0xFF ? (kH | kC) : 0) | kFlags.parity[u8((k & 7) ^ s.b)]));
    }
    // Repeating, H and P/V of INIR, OTIR and their kin change again.
    static void io_repeat(State& s, Bus& bus, uint8_t v) {
        repeat(s, bus);
        uint8_t f = s.f;
        if ((f & kC) != 0) {
            f = u8(f & ~kH);
            if ((v & 0x80) != 0) {
                f = u8(f ^ (kFlags.parity[u8((s.b - 1) & 7)] ^ kPV));
                if ((s.b & 0x0F) == 0x00) f = u8(f | kH);
            } else {
                f = u8(f ^ (kFlags.parity[u8((s.b + 1) & 7)] ^ kPV));
                if ((s.b & 0x0F) == 0x0F) f = u8(f | kH);
            }
        } else {
            f = u8(f ^ (kFlags.parity[u8(s.b & 7)] ^ kPV));
        }
        s.f = s.q = f;
    }
    static int block_in(State& s, Bus& bus, uint8_t op) {  // INI IND INIR INDR
        const int step = (op & 0x08) != 0 ? -1 : 1;
        const uint16_t port = s.bc();
        // The port is read with B not yet decremented, then the byte is stored at HL.
        const uint8_t v = bus.in(port);
        s.wz = u16(port + step);
        wr(s, bus, s.hl(), v);
        --s.b;
        s.set_hl(u16(s.hl() + step));
        // k adds the byte to C stepped by one: a byte of 0xF0 with C = 0x20 under INI gives 0x111,
        // setting H and C.
        io_flags(s, bus, v, v + u8(s.c + step));
        if ((op & 0x10) != 0 && s.b != 0) {
            io_repeat(s, bus, v);
            return 17;
        }
        return 12;
    }
    static int block_out(State& s, Bus& bus, uint8_t op) {  // OUTI OUTD OTIR OTDR
        const int step = (op & 0x08) != 0 ? -1 : 1;
        const uint8_t v = rd(s, bus, s.hl());
        // B is decremented before the write, so the port's high byte is the new B; the write
        // happens 9 T-states into the step.
        --s.b;
        bus.out(s.bc(), v, 9);
        s.wz = u16(s.bc() + step);
        s.set_hl(u16(s.hl() + step));
        // k adds the byte to L after HL has stepped.
        io_flags(s, bus, v, v + s.l);
        if ((op & 0x10) != 0 && s.b != 0) {
            io_repeat(s, bus, v);
            return 17;
        }
        return 12;
    }
};

}  // namespace detail

template <class Bus>
int step(State& s, Bus& bus) {
    return detail::Core<Bus>::step(s, bus);
}

template <class Bus>
int run_instruction(State& s, Bus& bus) {
    // Interrupts are not checked between the steps, so prefixes and the instruction always run
    // together here.
    int t = step(s, bus);
    while (s.prefix != Prefix::kNone) t += step(s, bus);
    return t;
}

template <class Bus>
int interrupt(State& s, Bus& bus, uint8_t data_bus) {
    return detail::Core<Bus>::interrupt(s, bus, data_bus);
}

}  // namespace vortil::z80

#endif
