// SPDX-License-Identifier: GPL-3.0-or-later
// What players will do with a described song that its writer hardly meant,
// warned once the code files are sized and before any AY file exists: no
// block, a block behind a gap or past 65535, overlapping blocks, entry
// points where no block loads, a stack whose first push writes into a block.
#ifndef VORTIL_SONG_WARNINGS_H
#define VORTIL_SONG_WARNINGS_H

#include "model.h"
#include "warnings.h"

namespace vortil {

void warn_about_songs(const Model& model, const DescriptionLines& lines, Warnings& warnings);

}  // namespace vortil

#endif
