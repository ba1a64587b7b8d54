// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ay_chip.h"
#include "z80.h"

namespace vortil::emu {

namespace {

// Memory a fetch may come from without a note: what a block loaded, what
// the song wrote, and the driver's own bytes; the players' RET page only
// when the driver calls it.
constexpr uint8_t kLoaded = 1;
constexpr uint8_t kWritten = 2;
constexpr uint8_t kDriver = 4;
constexpr uint8_t kReturnPage = 8;
// A byte a block loaded that the players' stack has overwritten since.
constexpr uint8_t kStacked = 16;
// How far below its start the players' stack is followed: deeper than
// songs nest their calls and pushes.
constexpr uint16_t kStackDepth = 256;

uint64_t memory_cell(uint16_t address, uint8_t value) { return mixed(static_cast<uint64_t>(address) << 8 | value); }

// About two Moments a frame from each kind of event, however many a frame
// has: the mask changes only when it is four times too wide or narrow, so
// that it stays the same while a song plays on alike.
constexpr size_t kMaxMoments = 32;

uint32_t moment_mask(uint32_t mask, uint32_t events) {
    uint32_t want = 0;
    while (want < 0xFFFFu && (want + 1) * 2 < events) want = want << 1 | 1u;
    if ((want + 1) >= (mask + 1) * 4 || (want + 1) * 4 <= (mask + 1)) return want;
    return mask;
}

}  // namespace

struct MachineState {
    uint8_t memory[0x10000];
    uint8_t owner[0x10000];
    z80::State cpu;
    MachineModel model = kSpectrum128;
    bool loaded = false;
    uint16_t init = 0;
    uint16_t stack = 0;  // SP as players give it
    int32_t init_frames = 0;
    int32_t frames = 0;
    int32_t carry = 0;  // T-states the last instruction ran past its frame's end
    bool init_returned = false;
    bool stopped = false;
    bool init_noted = false;

    // What led to the instruction being fetched.
    uint16_t current_pc = 0;    // the instruction now running
    uint16_t previous_pc = 0;   // the one before it
    bool after_prefix = false;  // the last step ran only a prefix of the instruction
    bool after_interrupt = false;
    bool last_fetch_owned = true;
    // Running where nothing was loaded, since the fetch that was noted:
    // what follows there is no news until a block's code or the driver's
    // loop runs again.
    bool astray = false;
    uint16_t interrupt_vector = 0;

    AyChip chip;
    uint8_t ula = 0;
    int32_t envelope_age = 0;  // T-states since the envelope last restarted, up to 2^30
    Frame frame;
    std::vector<int32_t> edges;  // the beeper's changes in this frame, T-states from its start
    int32_t step_at = 0;         // the T-state at which the running instruction began
    bool tracking = true;        // events are kept (not only measuring)
    // The sum of memory_cell over the memory, kept by every write once the
    // first frame has begun.
    uint64_t memory_sum = 0;
    bool memory_summed = false;
    bool moment_due = false;      // a Moment is to be taken after this instruction
    uint32_t enables = 0;         // EI fetched so far
    std::vector<Moment> moments;  // in this frame
    // Which writes and which beeper edges ask for a Moment: those whose
    // digest (of the memory after the write; of the time since the edge
    // before) has these bits 0, set from how many there are in a frame so
    // that a few Moments a frame are taken.
    uint32_t write_mask = 0x3F;
    uint32_t edge_mask = 0x3F;
    uint32_t writes = 0;          // in this frame
    int64_t last_edge = 0;        // T-states from the song's start
    std::vector<Event> events;

    // Reads of data where players give their fill (see LostReads): each
    // address once.
    LostReads lost;
    std::vector<bool> lost_seen = std::vector<bool>(0x10000, false);
    // A block copy (LDI, LDIR, LDD, LDDR) reads whatever lies there, to
    // move or clear memory: no tune is read so.
    bool copying() const {
        return memory[current_pc] == 0xED && (memory[static_cast<uint16_t>(current_pc + 1)] & 0xE7u) == 0xA0u;
    }
    [[gnu::noinline]] uint8_t read_unloaded(uint16_t address) {
        if (address >= 0x4000 && !lost_seen[address] && !copying()) {
            lost_seen[address] = true;
            if (lost.addresses++ == 0) {
                lost.first = address;
                lost.from = current_pc;
                lost.frame = frames;
            }
            lost.last_frame = frames;
            lost.lowest = std::min(lost.lowest, address);
            lost.highest = std::max(lost.highest, address);
        }
        return memory[address];
    }

    void note(EventKind kind, uint16_t address, uint16_t from, Reach how) {
        size_t of_kind = 0;
        for (const Event& e : events) {
            if (e.kind == kind && e.address == address) return;
            of_kind += e.kind == kind ? 1 : 0;
        }
        // The driver's calls are said whatever came before them.
        const bool driver = how == Reach::kDriverInit || how == Reach::kDriverInterrupt;
        if (events.size() >= kMaxEvents || (of_kind >= kMaxEventsOfAKind && !driver)) return;
        Event e;
        e.kind = kind;
        e.frame = frames;
        e.address = address;
        e.from = from;
        e.how = how;
        events.push_back(e);
    }

    // The instruction at pc, as the cause of a jump to somewhere else.
    Reach reach_from(uint16_t pc) const {
        if (pc == kDriverInitCall) return Reach::kDriverInit;
        if (pc == kDriverInterruptCall) return Reach::kDriverInterrupt;
        uint8_t op = memory[pc];
        if (op == 0xDD || op == 0xFD) op = memory[static_cast<uint16_t>(pc + 1)];
        if (op == 0xED) {
            const uint8_t ed = memory[static_cast<uint16_t>(pc + 1)];
            return (ed & 0xC7u) == 0x45u ? Reach::kReturn : Reach::kRunOn;  // RETN and RETI
        }
        if (op == 0xCD || (op & 0xC7u) == 0xC4u) return Reach::kCall;
        if ((op & 0xC7u) == 0xC7u) return Reach::kRst;
        if (op == 0xC3 || (op & 0xC7u) == 0xC2u) return Reach::kJump;
        if (op == 0xE9) return Reach::kJumpIndirect;
        if (op == 0x10 || op == 0x18 || (op & 0xE7u) == 0x20u) return Reach::kJumpRelative;
        if (op == 0xC9 || (op & 0xC7u) == 0xC0u) return Reach::kReturn;
        return Reach::kRunOn;
    }

    // An M1 read: the instruction's bookkeeping, and its byte. o is what
    // owner[address] holds. What is seldom met is left to fetch_watched,
    // so that every other fetch runs without a call.
    uint8_t fetch(uint16_t address, uint8_t o) {
        // A fetch at the address the instruction starts at: a new instruction.
        const bool starts = !after_prefix;
        if (starts) {
            previous_pc = current_pc;
            current_pc = address;
        }
        if (address == kDriverAfterInit) init_returned = true;
        // The interrupt entry returns to wherever it came from: only a
        // block's code or the driver's loop ends the straying.
        if ((o & kLoaded) != 0 || address < kDriverSize) astray = false;
        if ((o & ~kReturnPage) == 0 || (o & kStacked) != 0) return fetch_watched(address, starts, o);
        last_fetch_owned = true;
        after_interrupt = false;
        return memory[address];
    }

    // A fetch where no block loaded the code, the song did not write it
    // and the driver does not own it (what led there is noted), or of code
    // the stack overwrote.
    [[gnu::noinline]] uint8_t fetch_watched(uint16_t address, bool starts, uint8_t o) {
        if ((o & ~kReturnPage) != 0) {
            last_fetch_owned = true;
        } else {
            // The driver's call of a routine in the RET page returns at
            // once, as players mean it to (dummy).
            const bool driver_call = (o & kReturnPage) != 0 && starts &&
                                     (previous_pc == kDriverInitCall || previous_pc == kDriverInterruptCall);
            if (!driver_call && last_fetch_owned && !astray) strayed(address, starts);
            last_fetch_owned = driver_call;
        }
        after_interrupt = false;
        if ((o & kStacked) != 0) read_stacked(address, true);
        return memory[address];
    }

    void strayed(uint16_t address, bool starts) {
        astray = true;
        if (after_interrupt)
            note(EventKind::kFetchUnloaded, address, interrupt_vector, Reach::kInterrupt);
        else if (!starts)
            note(EventKind::kFetchUnloaded, address, current_pc, Reach::kRunOn);
        else if (static_cast<uint16_t>(address - previous_pc) <= 4 && previous_pc >= kDriverSize)
            // Right after the instruction before: a condition that did
            // not hold lets it run on.
            note(EventKind::kFetchUnloaded, address, previous_pc, Reach::kRunOn);
        else
            note(EventKind::kFetchUnloaded, address, previous_pc, reach_from(previous_pc));
    }

    // The players' stack overwriting a byte a block loaded: a push writes
    // at SP, EX (SP),HL at SP and SP + 1 (only the stack players gave,
    // down to kStackDepth: a song that sets its own is its own business).
    // Any other write makes the byte the song's again.
    void written(uint16_t address, uint8_t value) {
        sum(address, value);
        uint8_t& o = owner[address];
        // Most writes: outside the stack players gave, where kStacked is never set.
        const bool players_stack = static_cast<uint16_t>(stack - 1 - address) < kStackDepth &&
                                   static_cast<uint16_t>(address - cpu.sp) <= 1;
        if (!players_stack)
            o = static_cast<uint8_t>(o & ~kStacked);
        else if ((o & kLoaded) != 0 && value != memory[address])
            o = static_cast<uint8_t>(o | kStacked);
        memory[address] = value;
        o = static_cast<uint8_t>(o | kWritten);
    }

    // A byte fetched (an M1 read): the EIs counted for the Moments.
    void counted(uint8_t value) {
        if (value == 0xFB) ++enables;  // EI, or SET 7,E after its prefix: counted all the same
    }

    // Keeps memory_sum (before memory[address] becomes value) and asks for
    // a Moment where it is due.
    void sum(uint16_t address, uint8_t value) {
        if (!memory_summed) return;
        if (value != memory[address]) memory_sum += memory_cell(address, value) - memory_cell(address, memory[address]);
        ++writes;
        if ((memory_sum >> 8 & write_mask) == 0) moment_due = true;
    }

    // Whether the instruction running reads the stack: POP, a return, or
    // EX (SP),HL (IX, IY). Operands it has none.
    bool reads_stack() const {
        uint16_t at = current_pc;
        uint8_t op = memory[at];
        if (op == 0xDD || op == 0xFD) op = memory[++at];
        if (op == 0xED) return (memory[static_cast<uint16_t>(at + 1)] & 0xC7u) == 0x45u;  // RETN, RETI
        return (op & 0xCFu) == 0xC1u || op == 0xC9 || (op & 0xC7u) == 0xC0u || op == 0xE3;
    }

    // A byte the stack overwrote, read as code: fetched, or an operand of
    // the instruction running (at most three bytes after its first). What
    // is read as data may be the stack's own bytes, a copy of them, or
    // bytes nothing uses again.
    void read_stacked(uint16_t address, bool m1) {
        if (!m1 && (static_cast<uint16_t>(address - current_pc - 1) >= 3 || reads_stack())) return;
        note(EventKind::kStackOverSong, address, current_pc, Reach::kRunOn);
    }
    // A read that is no fetch of such a byte (seldom: kept out of every
    // read's way).
    [[gnu::noinline]] uint8_t read_stacked_data(uint16_t address) {
        read_stacked(address, false);
        return memory[address];
    }

    uint8_t port_in(uint16_t port) const {
        if (port_use(model.decoding, port) == PortUse::kChipSelect) return chip.read();
        return 0xFF;  // no key pressed, nothing on the bus
    }
    void port_out(uint16_t port, uint8_t value, int at_in_step) {
        switch (port_use(model.decoding, port)) {
            case PortUse::kChipSelect: chip.select(value); break;
            case PortUse::kChipWrite: chip.write(value); break;
            case PortUse::kBeeper:
                if (((value ^ ula) & 0x10u) != 0) {
                    ++frame.beeper_changes;
                    const int32_t at = step_at + at_in_step;
                    edges.push_back(at);
                    const int64_t now = static_cast<int64_t>(frames) * model.timings.frame_tstates + at;
                    if ((mixed(static_cast<uint64_t>(now - last_edge)) & edge_mask) == 0) moment_due = true;
                    last_edge = now;
                }
                ula = value;
                break;
            case PortUse::kNone: note(EventKind::kForeignPort, port, value, Reach::kRunOn); break;
        }
    }
};

namespace {

// The Z80's bus while events are kept: every access looked at.
struct TrackingBus {
    static constexpr bool kTracking = true;
    MachineState& m;
    uint8_t fetch(uint16_t address) {
        const uint8_t value = m.fetch(address, m.owner[address]);
        m.counted(value);
        return value;
    }
    uint8_t read(uint16_t address) {
        const uint8_t owner = m.owner[address];
        if ((owner & kStacked) != 0) return m.read_stacked_data(address);
        if (owner == 0) return m.read_unloaded(address);
        return m.memory[address];
    }
    void write(uint16_t address, uint8_t value) { m.written(address, value); }
    uint8_t in(uint16_t port) { return m.port_in(port); }
    void out(uint16_t port, uint8_t value, int at) { m.port_out(port, value, at); }
};

// Only measuring: memory as it is, and the EIs counted.
struct MeasuringBus {
    static constexpr bool kTracking = false;
    MachineState& m;
    [[gnu::always_inline]] uint8_t fetch(uint16_t address) {
        const uint8_t value = m.memory[address];
        m.counted(value);
        return value;
    }
    [[gnu::always_inline]] uint8_t read(uint16_t address) { return m.memory[address]; }
    [[gnu::always_inline]] void write(uint16_t address, uint8_t value) {
        m.sum(address, value);
        m.memory[address] = value;
    }
    uint8_t in(uint16_t port) { return m.port_in(port); }
    void out(uint16_t port, uint8_t value, int at) { m.port_out(port, value, at); }
};

void set_registers(z80::State& cpu, const PlayerSetup& setup) {
    cpu = z80::State{};
    cpu.set_af(setup.af);
    cpu.set_bc(setup.bc);
    cpu.set_de(setup.de);
    cpu.set_hl(setup.hl);
    cpu.af_ = setup.af;
    cpu.bc_ = setup.bc;
    cpu.de_ = setup.de;
    cpu.hl_ = setup.hl;
    cpu.ix = setup.ix;
    cpu.iy = setup.iy;
    cpu.sp = setup.sp;
    cpu.pc = setup.pc;
}

uint8_t owner_of(Given given) {
    switch (given) {
        case Given::kBlock: return kLoaded;
        case Given::kDriver: return kDriver;
        case Given::kReturnPage: return kReturnPage;
        case Given::kFill: break;
    }
    return 0;
}

}  // namespace

uint8_t Frame::heard_volume(int channel) const { return channel_sound(ay, channel, envelope_done).heard_volume; }

bool Frame::silent() const {
    if (beeper_changes != 0 || volume_writes != 0) return false;
    for (int channel = 0; channel < 3; ++channel)
        if (heard_volume(channel) != 0) return false;
    return true;
}

uint64_t Frame::voices() const {
    uint64_t packed = beeper_changes != 0 || volume_trace != 0 ? kVoicesExact : 0;
    for (int channel = 0; channel < 3; ++channel) {
        const ChannelSound c = channel_sound(ay, channel, envelope_done);
        if (c.heard_volume == 0) continue;
        if (c.envelope) packed |= kVoicesExact;
        const uint64_t voice = (c.heard_volume & 0x0Fu) | (c.tone ? 0x10u : 0u) | (c.noise ? 0x20u : 0u) |
                               static_cast<uint64_t>(c.tone_period) << 6;
        packed |= voice << (kVoiceBits * channel);
    }
    return packed;
}

bool near_alike(uint64_t a, uint64_t b) {
    if (((a | b) & kVoicesExact) != 0) return false;  // the digests alone tell those apart
    constexpr uint64_t kMask = (1ull << kVoiceBits) - 1;
    for (int channel = 0; channel < 3; ++channel, a >>= kVoiceBits, b >>= kVoiceBits) {
        const unsigned va = static_cast<unsigned>(a & kMask), vb = static_cast<unsigned>(b & kMask);
        const int level_a = static_cast<int>(va & 0x0Fu), level_b = static_cast<int>(vb & 0x0Fu);
        if (std::abs(level_a - level_b) > 1) return false;
        if (level_a == 0 || level_b == 0) continue;  // a step from silence
        if ((va & 0x30u) != (vb & 0x30u)) return false;
        const int period_a = static_cast<int>(va >> 6), period_b = static_cast<int>(vb >> 6);
        if (std::abs(period_a - period_b) * 100 > 3 * std::max(period_a, period_b)) return false;
    }
    return true;
}

uint64_t Frame::digest() const {
    // FNV-1a over what is heard.
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](unsigned value) {
        for (int byte = 0; byte < 2; ++byte, value >>= 8) {
            h ^= value & 0xFFu;
            h *= 0x100000001B3ull;
        }
    };
    bool noise_heard = false, envelope_heard = false;
    for (int channel = 0; channel < 3; ++channel) {
        const ChannelSound c = channel_sound(ay, channel, envelope_done);
        if (c.heard_volume == 0) {
            add(0);
            continue;
        }
        add(0x100u | c.heard_volume | (c.tone ? 0x20u : 0u) | (c.noise ? 0x40u : 0u));
        if (c.tone) add(c.tone_period);
        noise_heard = noise_heard || c.noise;
        envelope_heard = envelope_heard || c.envelope;
    }
    if (noise_heard) add(noise_period(ay));
    if (envelope_heard) {
        add(envelope_period(ay));
        add(envelope_shape_played(ay) | static_cast<unsigned>(std::min<uint16_t>(envelope_restarts, 0xFF)) << 8);
    }
    add(beeper_changes);
    for (int part = 0; part < 4; ++part) add(static_cast<unsigned>(volume_trace >> (16 * part) & 0xFFFFu));
    return h;
}

namespace {

// at_frame_end: where the next frame's first instruction stands and the
// envelope's age count too; a Moment is taken where no frame matters.
uint64_t machine_digest(const MachineState& m, bool at_frame_end) {
    const z80::State& c = m.cpu;
    uint64_t h = m.memory_sum;
    uint64_t k = 1;
    auto add = [&h, &k](uint64_t value) { h += mixed(value ^ (k++ << 40)); };
    for (uint16_t r : {c.af(), c.bc(), c.de(), c.hl(), c.af_, c.bc_, c.de_, c.hl_, c.ix, c.iy, c.pc, c.sp})
        add(r);
    add(c.i | static_cast<unsigned>(c.im) << 8 | static_cast<unsigned>(c.iff1) << 10 |
        static_cast<unsigned>(c.iff2) << 11);
    add(static_cast<uint64_t>(c.halted) | static_cast<uint64_t>(z80::interrupt_possible(c)) << 1 |
        static_cast<uint64_t>(c.prefix) << 2 | static_cast<uint64_t>(m.stopped) << 10);
    const AyRegisters& ay = m.chip.registers();
    for (size_t r = 0; r < kAyRegisters; ++r) add(ay[r] | r << 8);
    add(m.chip.latch() | (m.ula & 0x10u) << 8);
    if (!at_frame_end) return h;
    add(static_cast<uint64_t>(m.carry));
    // How long ago the envelope restarted matters only until a shape that
    // ends has ended.
    const bool ends = envelope_shape_ends(ay);
    add(m.frame.envelope_done ? 1u : ends ? static_cast<uint64_t>(m.envelope_age) << 1 : 0u);
    return h;
}

// A Moment after the instruction that asked for one, at T-state at.
[[gnu::noinline]] void take_moment(MachineState& m, int32_t at) {
    m.moment_due = false;
    if (m.moments.size() >= kMaxMoments) return;
    Moment moment;
    moment.machine = machine_digest(m, false);
    moment.at = at;
    moment.enables = m.enables;
    moment.interrupts_off = !m.cpu.iff1 && !m.cpu.iff2;
    m.moments.push_back(moment);
}

// One step of the CPU at T-state t, and the Moment it may ask for. Inlined
// into the frame's loops: a call per step costs more than its work.
template <class Bus>
[[gnu::always_inline]] inline void run_step(MachineState& m, Bus& bus, int32_t& t) {
    m.step_at = t;
    const int took = z80::step(m.cpu, bus);
    if (m.moment_due) take_moment(m, t + took);
    t += took;
    // A prefix is a step of its own: the fetch that follows belongs to
    // the same instruction.
    if constexpr (Bus::kTracking) m.after_prefix = m.cpu.prefix != z80::Prefix::kNone;
}

// One frame on the bus the machine has now: with events kept, or only
// measuring. Starts with the interrupt, ends after the frame's T-states.
template <class Bus>
void run_frame_on(MachineState& m) {
    Bus bus{m};
    z80::State& cpu = m.cpu;
    int32_t t = m.carry;
    const int32_t frame_end = m.model.timings.frame_tstates;
    auto halt_stops = [&] {
        if (cpu.iff1) return false;
        m.note(EventKind::kHaltInterruptsOff, m.current_pc, 0, Reach::kRunOn);
        m.stopped = true;
        return true;
    };
    // The ULA holds the interrupt line for a while at the frame's start: it
    // is taken between two steps within that time, where the CPU accepts it.
    while (!m.stopped && t < frame_end && t < m.model.timings.interrupt_tstates) {
        if (z80::interrupt_possible(cpu)) {
            m.interrupt_vector = cpu.im == 2 ? static_cast<uint16_t>(cpu.i << 8 | 0xFF) : kInterruptEntry;
            t += z80::interrupt(cpu, bus, 0xFF);  // the idle bus
            m.after_interrupt = true;
            break;
        }
        if (cpu.halted) {
            if (halt_stops()) break;
            t += 4;
            continue;
        }
        run_step(m, bus, t);
    }
    while (!m.stopped && t < frame_end) {
        if (cpu.halted) {
            if (!halt_stops()) t = frame_end;  // nothing runs until the next interrupt
            break;
        }
        run_step(m, bus, t);
    }
    m.carry = m.stopped ? 0 : t - frame_end;
}

}  // namespace

SongMachine::SongMachine(const std::string& bytes, const AyFile& ay, int song, int32_t init_frames,
                         const MachineModel& model)
    : state_(std::make_unique<MachineState>()) {
    MachineState& m = *state_;
    m.init_frames = init_frames;
    m.model = model;
    if (song < 0 || static_cast<size_t>(song) >= ay.songs.size()) return;
    const SongValues& start = ay.songs[static_cast<size_t>(song)];
    const PlayerSetup setup = player_setup(start, bytes);
    std::memcpy(m.memory, setup.memory.data(), sizeof m.memory);
    if (setup.refused) return;  // players refuse it: no data
    m.loaded = true;
    for (size_t a = 0; a < sizeof m.owner; ++a) m.owner[a] = owner_of(setup.given[a]);
    m.init = setup.init;
    m.stack = setup.sp;
    set_registers(m.cpu, setup);
    // The driver's call of init, the song's first push, overwrites what a block loaded there.
    const int pushed = block_under_first_push(start);
    if (pushed >= 0) m.note(EventKind::kStackInBlock, setup.sp, start.blocks[static_cast<size_t>(pushed)].address, Reach::kRunOn);
}

SongMachine::~SongMachine() = default;

bool SongMachine::loaded() const { return state_->loaded; }
int32_t SongMachine::frames() const { return state_->frames; }
bool SongMachine::init_returned() const { return state_->init_returned; }
bool SongMachine::stopped() const { return state_->stopped; }
bool SongMachine::chip_chosen() const { return state_->chip.chosen(); }
bool SongMachine::chip_written_unchosen() const { return state_->chip.written_unchosen(); }
uint16_t SongMachine::init_address() const { return state_->init; }
const std::vector<Event>& SongMachine::events() const { return state_->events; }
const LostReads& SongMachine::lost_reads() const { return state_->lost; }
bool SongMachine::read_lost(uint16_t address) const { return state_->lost_seen[address]; }
const std::vector<int32_t>& SongMachine::beeper_edges() const { return state_->edges; }
const std::vector<Moment>& SongMachine::moments() const { return state_->moments; }
const MachineModel& SongMachine::model() const { return state_->model; }
void SongMachine::measure_only() { state_->tracking = false; }
uint8_t SongMachine::peek(uint16_t address) const { return state_->memory[address]; }

Frame SongMachine::run_frame() {
    MachineState& m = *state_;
    m.chip.new_frame();
    m.frame.beeper_changes = 0;
    m.edges.clear();
    m.moments.clear();
    m.writes = 0;
    if (!m.loaded) return m.frame;
    if (!m.memory_summed) {
        m.memory_summed = true;
        for (uint32_t a = 0; a < 0x10000; ++a) m.memory_sum += memory_cell(static_cast<uint16_t>(a), m.memory[a]);
    }
    if (m.tracking) run_frame_on<TrackingBus>(m);
    else run_frame_on<MeasuringBus>(m);
    const int32_t frame_end = m.model.timings.frame_tstates;
    ++m.frames;
    m.frame.ay = m.chip.registers();
    m.frame.envelope_restarts = m.chip.envelope_restarts;
    m.frame.volume_writes = m.chip.volume_writes;
    m.frame.volume_trace = m.chip.volume_trace;
    m.envelope_age = m.frame.envelope_restarts != 0 ? 0 : std::min(m.envelope_age + frame_end, 1 << 30);
    m.frame.envelope_done = envelope_ended(m.frame.ay, m.envelope_age);
    m.frame.machine = machine_digest(m, true);
    m.write_mask = moment_mask(m.write_mask, m.writes);
    m.edge_mask = moment_mask(m.edge_mask, m.frame.beeper_changes);
    if (!m.init_returned && !m.init_noted && m.frames >= m.init_frames) {
        m.init_noted = true;
        // A CPU halted stands at its HALT.
        const uint16_t at = m.cpu.halted ? static_cast<uint16_t>(m.cpu.pc - 1) : m.cpu.pc;
        m.note(EventKind::kInitNeverReturns, m.init, at, Reach::kRunOn);
    }
    return m.frame;
}

}  // namespace vortil::emu
