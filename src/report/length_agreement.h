// SPDX-License-Identifier: GPL-3.0-or-later
// A song's stored length against what running it found: agrees, missing,
// cuts the music short, far from any pass, or unsure because the result
// itself is. /report colours by it. The margin is 1 s or 5%, the larger,
// but below the end or one pass it is 1 s alone: 5% of a long song is
// seconds of its music.
// After an end, a few seconds of silence stored (kSilenceAfter) agree.
#ifndef VORTIL_LENGTH_AGREEMENT_H
#define VORTIL_LENGTH_AGREEMENT_H

#include <cstdint>

#include "song_length.h"

namespace vortil {

// A song that ends: more than 1 s before the end of its sound cuts it short;
// up to the suggested length plus the margin agrees; beyond is far. A song
// that loops from S every P frames: more than 1 s before S + P cuts it
// short; within the margin of S + k * P (k >= 1) agrees; else far. Unsure:
// nothing found, or a loop heard only nearly that the stored length does
// not match.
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
