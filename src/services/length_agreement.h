// SPDX-License-Identifier: GPL-3.0-or-later
// A song's stored length against what running it found: whether it agrees,
// is missing, cuts the music short, is far from any pass, or cannot be
// judged because the result itself is unsure. /report colours by it.
//
// Contract: agreement_of is pure; it prints nothing and cannot fail.
// - Missing: nothing stored (0), whatever was found.
// - A song that ends (or holds one tone): a stored length more than 1 s
//   before the end of its sound cuts it short; from there up to the
//   suggested length (the end and what rippers leave after it, up to the
//   next whole second) plus a margin, or plus kSilenceAfter where that is
//   more, agrees (what follows the end is silence: a short sound stored
//   with a few seconds of it is no mistake); beyond that it is far.
// - A song that loops from S every P frames: a stored length more than 1 s
//   before S + P (the introduction and one pass) cuts it short; within the
//   margin of S + k * P for a whole k >= 1 it agrees; otherwise it is far
//   (the song is stopped in the middle of a pass).
// - The margin is 1 s or 5% of the length it is measured against, the
//   larger; below the end or one pass it is 1 s alone (5% of a long song
//   is seconds of its music).
// - Unsure: nothing was found (nothing heard, the CPU budget ran out,
//   silence, a song players refuse), or a loop heard only nearly whose
//   stored length does not agree: a problem resting on such a loop is not
//   told as certain.
#ifndef VORTIL_LENGTH_AGREEMENT_H
#define VORTIL_LENGTH_AGREEMENT_H

#include <cstdint>

#include "song_length.h"

namespace vortil {

enum class Agreement : uint8_t {
    kAgrees,
    kMissing,
    kCutShort,
    kFar,
    kUnsure,
};

constexpr int32_t kSilenceAfter = 5 * emu::kFramesPerSecond;

Agreement agreement_of(uint16_t stored, const emu::SongLength& length);

// How far off a stored length is, in frames, for ranking: cut short, by
// the music it cuts (to the end of the sound, or of the introduction and
// one pass); far, by the distance to the nearest length that agrees;
// otherwise by the distance to the suggested length (0 where there is
// none, or nothing is stored).
int32_t frames_off(uint16_t stored, const emu::SongLength& length);

// Whether an archivist must look at the song: its stored length cuts the
// music short or is far from any pass.
bool needs_a_look(Agreement agreement);

// One word for the agreement: the page's class, and what tests look for.
const char* agreement_word(Agreement agreement);

}  // namespace vortil

#endif
