// SPDX-License-Identifier: GPL-3.0-or-later
// What /check says about a song it ran, as findings a listener can act on:
// errors where players fail, warnings where they likely play it wrong,
// notes for what they ignore. At most one note of a kind a song; notes
// show with /verbose, or for a song that makes no sound (they may say why).
// held_tone_findings looks at a file's songs together: one tone held from
// the first frames in every song, and nothing else found, points at the
// interrupt address.
#ifndef VORTIL_CHECK_FINDINGS_H
#define VORTIL_CHECK_FINDINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "song_check.h"

namespace vortil {

// - Errors: players refuse the song (no block); the player's call of init
//   or of the interrupt routine runs none of the song's code (the RET page
//   below 0x0100 is no such memory, nor an init that slides through the
//   0x00 players give into a block's code other than the interrupt
//   routine); the stack players give overwrote code the song then ran; no
//   sound in the frames run (with its reason), or only a click or a whisper.
// - Warnings: nothing heard for 3 s; data read where no block loads, right
//   past a block's end or where the song's pointers lead (a few addresses
//   suffice where the file holds the bytes; set-up reads before the first
//   sound do not count otherwise); code run through the ROM's 0xFF fill.
// - Notes: such a sliding init, code fetched where no block loads, HALT with
//   interrupts off, a first push into a block, ports no player decodes,
//   init still running beside an interrupt routine of the song. Init
//   running beside the RET page's routine or interrupt 0 is no finding.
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
