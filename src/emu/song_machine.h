// SPDX-License-Identifier: GPL-3.0-or-later
// One song of an AY file run on the Z80 as players run it (machine_model.h),
// frame by frame: what it sends to the AY chip and the beeper, and what its
// code does that players cannot follow. Every frame ends after a bounded
// number of T-states whatever the code does; the AY file's bytes are read
// only while loading.
#ifndef VORTIL_SONG_MACHINE_H
#define VORTIL_SONG_MACHINE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "chip_sound.h"
#include "machine_model.h"
#include "player_setup.h"

namespace vortil::emu {

constexpr int32_t kFrameTStates = kSpectrumTimings.frame_tstates;
constexpr int kFramesPerSecond = kSpectrumTimings.frames_per_second;
constexpr size_t kMaxEventsOfAKind = 4;  // the driver's two calls aside
constexpr size_t kMaxEvents = 32;

// One frame as a listener hears it.
struct Frame {
    AyRegisters ay{};                        // after the frame; unused bits 0
    uint16_t envelope_restarts = 0;          // writes to register 13
    uint16_t beeper_changes = 0;             // changes of port 0xFE bit 4
    uint16_t volume_writes = 0;              // writes that changed one of registers 8 to 10 to a non-zero value
    bool envelope_done = false;              // a shape that ends at 0 has ended
    uint64_t volume_trace = 0;               // the changes of the volume of channels with tone and noise off, in order
    uint64_t machine = 0;                    // the whole machine after the frame, see below

    // No channel can be heard after the frame (its volume is 0, or an
    // envelope drives it that has ended at 0, or tone and noise are both
    // off) and nothing was played during it (no volume changed to above 0,
    // no beeper change).
    bool silent() const;
    // A digest of what a listener hears: two frames that sound the same
    // have the same digest. A channel that cannot be heard adds nothing;
    // the tone period counts only where the tone sounds, the noise period
    // only where a channel that is heard uses noise, the envelope's period,
    // shape and restarts only where one that is heard uses the envelope;
    // a period of 0 is 1, and the shapes that fall once and hold 0 (or
    // rise once and drop to 0) are one shape each, as the chip plays them.
    // The volume of a channel with tone and noise off is the wave itself:
    // its changes within the frame are heard (samples play so), and so is
    // the beeper.
    uint64_t digest() const;
    // What a listener hears of the channels, packed for near_alike: per
    // channel (kVoiceBits each, channel A lowest) its volume (0 where it
    // cannot be heard), whether tone and noise play, and the tone period
    // where the tone plays (0 otherwise, a period of 0 as 1); kVoicesExact
    // where more than plain tones and noise is heard (the envelope, the
    // beeper, a volume played as a wave), which only the digest compares.
    uint64_t voices() const;
    // The volume (bit 4: the envelope) of a channel that can be heard; 0
    // where it cannot: volume 0, an envelope ended at 0, tone and noise off.
    uint8_t heard_volume(int channel) const;
};
constexpr int kVoiceBits = 19;
constexpr uint64_t kVoicesExact = 1ull << 63;
// Two frames' voices that a listener hears as nearly the same: each
// channel at most a volume step apart (a channel not heard is as one at
// volume 0), with the same tone and noise, and its tone period within 3%
// (a free-running vibrato: a semitone is 6%). The noise period is not
// compared. Voices marked kVoicesExact are near no others (only equal
// digests make such frames alike).
bool near_alike(uint64_t a, uint64_t b);
// Frame::machine digests the CPU's registers (all but R, which counts
// fetches and which music does not read), the memory, the chip's registers
// and the beeper, and where the next frame's first instruction stands: two
// frames with equal machine digests are followed by equal frames for ever.

// The machine between two instructions within a frame, taken a few times
// a frame (at most 32): after writes to memory and
// beeper edges chosen by what they leave (a digest of the memory, the time
// since the edge before), so that a machine that repeats itself is taken
// at the same moments again. The same digest at two moments while
// interrupts stay off (no EI fetched in between, IFF1 and IFF2 both 0)
// means that everything from the first moment repeats for ever, every
// (second - first) T-states, whatever the frames.
struct Moment {
    uint64_t machine = 0;     // registers but R, memory, chip, beeper
    int32_t at = 0;           // T-states from the frame's start
    uint32_t enables = 0;     // EI fetched so far in the song (or a byte like it)
    bool interrupts_off = false;
};

// What the code does that players cannot follow, kept once each (at most
// kMaxEventsOfAKind of a kind besides the driver's calls, kMaxEvents in
// all) until measure_only().
enum class EventKind : uint8_t {
    kFetchUnloaded,       // address: the fetch; from, how: what led there
    kHaltInterruptsOff,   // address: the HALT
    kStackInBlock,        // address: the stack value; from: the block's address
    kStackOverSong,       // address: a byte a block loaded, which the players' stack
                          //   overwrote and the song then ran; from: its instruction
    kForeignPort,         // address: the port; from: the value written
    kInitNeverReturns,    // address: init; from: the PC at that time
};

// How control reached an address: the kind of the instruction before it.
enum class Reach : uint8_t {
    kRunOn,              // the previous instruction ends there
    kCall,               // CALL (or a conditional one)
    kRst,
    kJump,               // JP nn
    kJumpIndirect,       // JP (HL), JP (IX), JP (IY)
    kJumpRelative,       // JR or DJNZ
    kReturn,             // RET, RETI or RETN: the address came from the stack
    kInterrupt,          // accepting an interrupt (IM 2 vector or RST 38h)
    kDriverInit,         // the driver's CALL of init
    kDriverInterrupt,    // the driver's CALL of the interrupt routine
};

struct Event {
    EventKind kind = EventKind::kFetchUnloaded;
    int32_t frame = 0;      // the frame it first happened in (0-based)
    uint16_t address = 0;
    uint16_t from = 0;
    Reach how = Reach::kRunOn;
};

// Data (not code) a song reads from memory above 0x3FFF that no block
// loaded and the song had not written when it read it: players give 0x00
// there. A song whose blocks were cut short reads its tunes so; a block
// copy (LDI, LDIR, LDD, LDDR) moving or clearing memory does not count.
// Kept apart from the events: each address once, all of them counted.
struct LostReads {
    int32_t addresses = 0;   // how many different addresses
    uint16_t first = 0;      // the first read, by the instruction at from, in frame
    uint16_t from = 0;
    int32_t frame = -1;
    int32_t last_frame = -1;  // the frame in which a new address was last read
    uint16_t lowest = 0xFFFF, highest = 0;
};

struct MachineState;  // the CPU and its memory

class SongMachine {
public:
    // bytes and ay (kept by the caller for the machine's life) give the
    // song, loaded as players load it (player_setup.h), the CPU at 0x0000;
    // a song players refuse is not loaded and run_frame does nothing.
    SongMachine(const std::string& bytes, const AyFile& ay, int song, int32_t init_frames,
                const MachineModel& model = kSpectrum128);
    ~SongMachine();
    SongMachine(const SongMachine&) = delete;
    SongMachine& operator=(const SongMachine&) = delete;

    bool loaded() const;
    // One frame, from its interrupt: a HALT waits for the next frame.
    Frame run_frame();
    int32_t frames() const;          // frames run so far
    bool init_returned() const;
    bool stopped() const;            // halted with interrupts off: nothing will change again
    bool chip_chosen() const;        // the song has chosen an AY register
    // The song wrote to the AY chip before it had chosen a register.
    bool chip_written_unchosen() const;
    uint16_t init_address() const;   // after init 0 became the first block's address
    const std::vector<Event>& events() const;
    const LostReads& lost_reads() const;  // kept with the events, not after measure_only()
    bool read_lost(uint16_t address) const;  // whether address is one of lost_reads()
    uint8_t peek(uint16_t address) const;  // what the memory holds now
    // The T-states from the last frame's start at which the beeper changed.
    const std::vector<int32_t>& beeper_edges() const;
    // The moments taken in the last frame.
    const std::vector<Moment>& moments() const;
    // Only the sound is wanted from now on: no events are kept, and the
    // code runs faster for it.
    void measure_only();
    const MachineModel& model() const;

private:
    std::unique_ptr<MachineState> state_;
};

}  // namespace vortil::emu

#endif
