// SPDX-License-Identifier: GPL-3.0-or-later
// What /check says of a song it ran: its findings, each an error (players
// fail on it) or a warning, in words that name the fact they rest on.
//
// Contract: findings_of reads what check_song found and returns the
// findings in the order the machine met them; it prints nothing and
// cannot fail.
#ifndef VORTIL_CHECK_FINDINGS_H
#define VORTIL_CHECK_FINDINGS_H

#include <string>
#include <vector>

#include "song_length.h"

namespace vortil {

struct Finding {
    bool error;
    std::string text;
};

std::vector<Finding> findings_of(const emu::SongCheck& check, const emu::Caps& caps);

}  // namespace vortil

#endif
