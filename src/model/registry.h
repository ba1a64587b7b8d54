// SPDX-License-Identifier: GPL-3.0-or-later
// The code file registry: the distinct names song blocks load, once each in
// the order first met, with a length and a used mark.
#ifndef VORTIL_REGISTRY_H
#define VORTIL_REGISTRY_H

#include <cstdint>
#include <string>

#include "model.h"
#include "outcome.h"

namespace vortil {

// A name is refused with Fault::kTooLong when it has more than 199
// characters, with Fault::kRefused when it would be a 129th distinct one.
Outcome calc_file_no(Model& model, uint8_t song, uint8_t within, const std::string& file_to_add);

Outcome keep_file(Model& model, const std::string& file_to_keep);

}  // namespace vortil

#endif
