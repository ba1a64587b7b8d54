// SPDX-License-Identifier: GPL-3.0-or-later
// Song warnings: what players will do with a described song that its
// writer hardly meant, said once the code files are sized and before any
// AY file exists.
//
// Contract: warn_about_songs reads the model (block lengths sized) and
// the lines the reader kept beside it, and warns through the run's sink,
// each warning at the line of the song's
// newsong: no block, a block behind a gap (and at the line that wrote it,
// an address 0, which means "not loaded"), past address 65535, overlapping
// another, the interrupt routine where a player's call runs none of the
// song's code (player_setup.h says where that is), or a stack whose first
// push writes into a block. Init where no block loads is said at the line
// that set it, once for every song that line gave it: that the call runs
// none of the song's code, or where it slides to through the 0x00 players
// give (init_slides_to, the rule /check goes by too). It changes nothing
// else.
#ifndef VORTIL_SONG_WARNINGS_H
#define VORTIL_SONG_WARNINGS_H

#include "model.h"
#include "warnings.h"

namespace vortil {

void warn_about_songs(const Model& model, const DescriptionLines& lines, Warnings& warnings);

}  // namespace vortil

#endif
