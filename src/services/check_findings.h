// SPDX-License-Identifier: GPL-3.0-or-later
// Check findings: what /check says about a song it ran, as lines a
// listener can act on.
//
// Contract: findings_of turns what check_song saw of one song into
// findings, each with its level and the fact it rests on (the caller puts
// the song's label before each). Nothing here runs a song or prints.
// - Errors, where players fail on the song: they refuse it (no block); the
//   player's call of init, or of the interrupt routine, runs into memory
//   no block loads (the RET page below 0x0100 is not such memory: a call
//   there returns at once, as dummy means; nor is it a call of init that
//   slides through the 0x00 players give into a block's code other than
//   the interrupt routine); code a block loads that the stack players
//   give overwrote before the song ran it; no sound at all in the frames
//   run, with its reason as far as the run tells it, or none a listener
//   hears as music: one frame of sound (a click), or nothing above the
//   chip's second volume step (a whisper).
// - Warnings, where players play the song but likely not as it was meant:
//   nothing heard for its first 3 seconds; data read where no block loads
//   (SongCheck::lost) right past the end of a block, or where the song's
//   pointers lead, naming the block and the addresses, and saying how
//   much of it the file holds bytes for that the song does not load (a
//   few such addresses are enough); data read only before the song first
//   sounds is set-up, no loss, unless the file holds it; code run where
//   the Spectrum's ROM would be whose 0xFF players run through to 0x4000.
// - Notes, what players ignore or follow without a listener hearing a
//   difference: a call of init that slides so, code fetched from memory
//   no block loads, HALT with
//   interrupts off, a stack whose first push writes into a block, writes
//   to ports no player decodes, init still running beside an interrupt
//   routine of the song (players never call it then). At most one note of
//   a kind a song: the first, saying when there were more.
//   Init still running beside the RET page's routine, or with a handler
//   the song installs itself (interrupt 0), is a song playing from init,
//   as it is meant to: no finding.
// Notes are shown when verbose, or when the song makes no sound at all
// (they may tell why); the others are only counted.
// held_tone_findings looks at the songs of one file together: where
// every song sounds from its first frames and holds one tone, unchanged
// from within kHeldFromFrames on to the end of its run, and nothing else
// was found in any (not even a note), while an interrupt routine of the
// song's own is called every frame, no song plays music, and the address
// of that routine is the likely mistake: each song gets a warning that
// says so. Songs that play from init (interrupt 0, or a routine that
// begins with RET) are left alone: their routine is not what plays them.
#ifndef VORTIL_CHECK_FINDINGS_H
#define VORTIL_CHECK_FINDINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "song_check.h"

namespace vortil {

enum class Level : uint8_t { kError, kWarning, kNote };

struct Finding {
    Level level = Level::kNote;
    std::string text;
};

struct SongFindings {
    std::vector<Finding> shown;  // in the order the song met them
    int hidden_notes = 0;
};

SongFindings findings_of(const emu::SongCheck& check, const emu::Caps& caps, bool verbose);

constexpr int32_t kHeldFromFrames = 10;  // a fifth of a second

// found[s] are findings_of(checks[s], ..., verbose) of every song of one
// file; the held-tone warning is added to each where it applies.
void held_tone_findings(const std::vector<emu::SongCheck>& checks, const emu::Caps& caps,
                        std::vector<SongFindings>& found);

// The word of a level ("error", "warning", "note"), wherever a finding is
// shown: its line, its JSON, the page.
const char* level_word(Level level);

}  // namespace vortil

#endif
