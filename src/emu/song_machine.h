// SPDX-License-Identifier: GPL-3.0-or-later
// Song machine: one song of an AY file run on an emulated Z80 (z80ex) the
// way AY players run it, frame by frame, with what it sends to the AY chip
// and the beeper, and what its code does that players cannot follow.
//
// Contract: a SongMachine reads the bytes of an AY file and what
// read_ay_file made of them (both kept by the caller for the machine's
// life) and loads one song as players do:
// - memory 0x0000-0x00FF is 0xC9, 0x0100-0x3FFF is 0xFF, the rest 0;
// - the song's blocks are copied in list order, each as far as the reader
//   says players load it (AyBlock::loaded: cut at the file's end and at
//   0xFFFF), so a later block overwrites an earlier one;
// - A, B, D, H and their alternates get the high register byte; F, C, E, L
//   and their alternates the low one; IX and IY get HL; SP the stack;
// - init 0 means the first block's address;
// - the driver stub (kDriver below) is written at 0x0000 and EI at 0x0038,
//   followed by the RET of the fill, and the CPU starts at 0x0000.
// A song without blocks is refused, as players refuse it: loaded() is
// false and run_frame does nothing.
// run_frame runs one 50 Hz frame of 69,888 T-states, starting with the
// interrupt, and returns the 14 AY registers after it, the envelope
// restarts (writes to register 13), the beeper's changes and the writes of
// a non-zero volume. Every frame ends after a bounded number of T-states,
// whatever the code does; a HALT waits for the next frame without running.
// Memory is 64 KiB and every access goes through a 16-bit address, so
// nothing outside it is ever read or written; the AY file's bytes are read
// only while loading, inside the extents the reader gave.
// What the code does that players cannot follow is kept as events (once
// each, at most kMaxEvents): code fetched (an M1 read) from memory that no
// block loaded, the song did not write and the driver does not own, with
// the instruction that led there; HALT with interrupts off (the CPU then
// stays halted, as it would in a player); a stack that grows into bytes a
// block loaded; writes to ports no player decodes; init still running
// after init_frames frames. Nothing here prints or fails.
#ifndef VORTIL_SONG_MACHINE_H
#define VORTIL_SONG_MACHINE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ay_reader.h"

namespace vortil::emu {

constexpr int32_t kFrameTStates = 69888;  // one 50 Hz frame of a 3.5 MHz Spectrum
constexpr int kFramesPerSecond = 50;
constexpr int kAyRegisters = 14;
constexpr size_t kMaxEvents = 32;

// The driver at 0x0000, as bytes. With an interrupt address (kDriver):
//   0000 F3        DI
//   0001 CD ii ii  CALL init
//   0004 ED 56     IM 1           <- init returns here
//   0006 FB        EI
//   0007 76        HALT           the interrupt: RST 38h, whose EI; RET comes back
//   0008 CD jj jj  CALL interrupt
//   000B 18 F7     JR 0004h
// With interrupt address 0 the song installs its own handler (IM 2):
//   0004 ED 5E     IM 2
//   0006 FB        EI
//   0007 76        HALT
//   0008 18 FA     JR 0004h
constexpr uint16_t kDriverInitCall = 0x0001;  // the CALL of init
constexpr uint16_t kDriverAfterInit = 0x0004; // where init returns to
constexpr uint16_t kDriverInterruptCall = 0x0008;
constexpr uint16_t kDriverSize = 0x000D;
constexpr uint16_t kInterruptEntry = 0x0038;  // EI, then the fill's RET at 0x0039

// One frame as a listener hears it.
struct Frame {
    std::array<uint8_t, kAyRegisters> ay{};  // after the frame; unused bits 0
    uint16_t envelope_restarts = 0;          // writes to register 13
    uint16_t beeper_changes = 0;             // changes of port 0xFE bit 4
    uint16_t volume_writes = 0;              // writes of a non-zero value to registers 8 to 10
    bool envelope_done = false;              // a shape that ends at 0 has ended

    // No channel can be heard after the frame (its volume is 0, or an
    // envelope drives it that has ended at 0, or tone and noise are both
    // off) and nothing was played during it (no volume written above 0, no
    // beeper change).
    bool silent() const;
    // A digest of everything above, for finding repeats.
    uint64_t digest() const;
};

enum class EventKind : uint8_t {
    kFetchUnloaded,       // address: the fetch; from, how: what led there
    kHaltInterruptsOff,   // address: the HALT
    kStackInBlock,        // address: the stack value; from: the block's address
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

struct MachineState;  // the CPU and its memory

class SongMachine {
public:
    SongMachine(const std::string& bytes, const AyFile& ay, int song, int32_t init_frames);
    ~SongMachine();
    SongMachine(const SongMachine&) = delete;
    SongMachine& operator=(const SongMachine&) = delete;

    bool loaded() const;
    Frame run_frame();
    int32_t frames() const;          // frames run so far
    bool init_returned() const;
    bool stopped() const;            // halted with interrupts off: nothing will change again
    uint16_t init_address() const;   // after init 0 became the first block's address
    const std::vector<Event>& events() const;
    uint8_t peek(uint16_t address) const;  // what the memory holds now

private:
    std::unique_ptr<MachineState> state_;
};

}  // namespace vortil::emu

#endif
