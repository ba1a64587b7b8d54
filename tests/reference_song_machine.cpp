// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference_song_machine.h"

#include <z80ex/z80ex.h>

#include <cstring>

namespace {

// Masks applied as each value is written, so the bits a register does not use read back as 0 in
// the frame.
constexpr uint8_t kRegisterMask[14] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F};

// A select needs A15 and A14 set with A1 clear, a write needs A15 set with A14 and A1 clear:
// 0xFFFD & 0xC002 gives 0xC000 (select), while 0xBFFD gives 0x8000 (write).
bool ay_select_port(uint16_t port) { return (port & 0xC002u) == 0xC000u; }
bool ay_write_port(uint16_t port) { return (port & 0xC002u) == 0x8000u; }
// Any even port, such as 0xFE, is the ULA; write_port tests it only after both AY patterns, so an
// even port that matches an AY pattern goes to the AY alone.
bool ula_port(uint16_t port) { return (port & 0x0001u) == 0; }

}  // namespace

struct ReferenceSongMachine::Machine {
    uint8_t memory[0x10000];
    Z80EX_CONTEXT* cpu = nullptr;
    vortil::Timings timings;
    bool loaded = false;
    bool stopped = false;
    int32_t frames = 0;
    // T-states the last instruction ran past the previous frame's end; the next frame starts
    // counting from this value.
    int32_t carry = 0;
    // Frame T-state at which the current instruction began; a beeper edge is stamped at it plus
    // z80ex's T-state within that instruction.
    int32_t step_at = 0;
    // 0xFF selects nothing: reads give 0xFF and writes are dropped until a register below 14 is
    // selected.
    uint8_t ay_selected = 0xFF;
    uint8_t ula = 0;
    // Kept across frames so the registers hold their values; run_frame clears only the restart
    // count and the edges.
    ReferenceFrame frame;
};

namespace {

using Machine = ReferenceSongMachine::Machine;
Machine& of(void* data) { return *static_cast<Machine*>(data); }

Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* data) { return of(data).memory[address]; }
void write_memory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) { of(data).memory[address] = value; }

Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD port, void* data) {
    const Machine& m = of(data);
    // Reading the select port gives the selected register's masked value, so its unused bits read
    // 0.
    if (ay_select_port(port) && m.ay_selected < 14) return m.frame.ay[m.ay_selected];
    return 0xFF;
}

void write_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* data) {
    Machine& m = of(data);
    if (ay_select_port(port)) {
        m.ay_selected = value;
    } else if (ay_write_port(port)) {
        const uint8_t r = m.ay_selected;
        if (r >= 14) return;
        m.frame.ay[r] = static_cast<uint8_t>(value & kRegisterMask[r]);
        // Every write to register 13 counts as a restart, even one that writes the same value
        // again.
        if (r == 13) ++m.frame.envelope_restarts;
    } else if (ula_port(port)) {
        // An edge is any change of bit 4 between successive ULA writes; ula starts at 0, so a
        // first write with bit 4 set is an edge.
        if (((value ^ m.ula) & 0x10u) != 0) m.frame.beeper_edges.push_back(m.step_at + z80ex_op_tstate(cpu));
        m.ula = value;
    }
}

Z80EX_BYTE idle_bus(Z80EX_CONTEXT*, void*) { return 0xFF; }

}  // namespace

ReferenceSongMachine::ReferenceSongMachine(const std::string& bytes, const vortil::AyFile& ay, int song,
                                           vortil::Timings timings)
    : m_(std::make_unique<Machine>()) {
    Machine& m = *m_;
    m.timings = timings;
    // An out-of-range song leaves the machine unloaded and with no CPU; run_frame then returns
    // frames with nothing in them.
    if (song < 0 || static_cast<size_t>(song) >= ay.songs.size()) return;
    const vortil::PlayerSetup setup = vortil::player_setup(ay.songs[static_cast<size_t>(song)], bytes);
    std::memcpy(m.memory, setup.memory.data(), sizeof m.memory);
    // Memory is filled even for a refused song, but no CPU is created, so loaded() stays false.
    if (setup.refused) return;
    m.loaded = true;
    m.cpu = z80ex_create(read_memory, &m, write_memory, &m, read_port, &m, write_port, &m, idle_bus, &m);
    const struct {
        Z80_REG_T main, alternate;
        uint16_t value;
    } pairs[] = {{regAF, regAF_, setup.af}, {regBC, regBC_, setup.bc}, {regDE, regDE_, setup.de}, {regHL, regHL_, setup.hl}};
    for (const auto& p : pairs) {
        z80ex_set_reg(m.cpu, p.main, p.value);
        z80ex_set_reg(m.cpu, p.alternate, p.value);
    }
    z80ex_set_reg(m.cpu, regIX, setup.ix);
    z80ex_set_reg(m.cpu, regIY, setup.iy);
    z80ex_set_reg(m.cpu, regSP, setup.sp);
    z80ex_set_reg(m.cpu, regPC, setup.pc);
    // Interrupts start disabled in mode 0, so the player must enable them itself; a HALT before it
    // does stops the machine for good.
    z80ex_set_reg(m.cpu, regI, 0);
    z80ex_set_reg(m.cpu, regIM, 0);
    z80ex_set_reg(m.cpu, regIFF1, 0);
    z80ex_set_reg(m.cpu, regIFF2, 0);
}

ReferenceSongMachine::~ReferenceSongMachine() {
    if (m_->cpu != nullptr) z80ex_destroy(m_->cpu);
}

bool ReferenceSongMachine::loaded() const { return m_->loaded; }
int32_t ReferenceSongMachine::frames() const { return m_->frames; }
bool ReferenceSongMachine::stopped() const { return m_->stopped; }

ReferenceFrame ReferenceSongMachine::run_frame() {
    Machine& m = *m_;
    m.frame.envelope_restarts = 0;
    m.frame.beeper_edges.clear();
    if (!m.loaded) return m.frame;
    Z80EX_CONTEXT* cpu = m.cpu;
    int32_t t = m.carry;
    const int32_t frame_end = m.timings.frame_tstates;
    // The interrupt is offered only while t is below interrupt_tstates; a carry at or past that
    // point means this frame gets no interrupt.
    bool interrupt = true;
    bool halted = z80ex_doing_halt(cpu) != 0;
    while (t < frame_end && !m.stopped) {
        if (interrupt) {
            if (t >= m.timings.interrupt_tstates) {
                interrupt = false;
            } else if (z80ex_int_possible(cpu)) {
                // z80ex_int returns the T-states it took, or 0 when it did not accept the
                // interrupt, in which case the loop goes on stepping.
                const int taken = z80ex_int(cpu);
                if (taken > 0) {
                    t += taken;
                    interrupt = false;
                    halted = false;
                    continue;
                }
            }
        }
        if (halted) {
            if (z80ex_get_reg(cpu, regIFF1) == 0) {
                m.stopped = true;
                break;
            }
            if (!interrupt) t = frame_end;  // nothing runs until the next interrupt
            else t += 4;
            continue;
        }
        m.step_at = t;
        const int took = z80ex_step(cpu);
        t += took;
        // Counts as halted only when a 4 T-state step left the CPU in HALT.
        halted = took == 4 && z80ex_doing_halt(cpu) != 0;
    }
    // With frame_end 1000, an instruction begun at 996 that takes 11 leaves t at 1007, so carry is
    // 7 and the next frame starts at 7; a stopped machine carries nothing.
    m.carry = m.stopped ? 0 : t - frame_end;
    ++m.frames;
    return m.frame;
}
