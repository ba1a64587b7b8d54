// SPDX-License-Identifier: GPL-3.0-or-later
// Code file registry: the distinct code file names that song blocks load,
// each with a length and a used mark.
//
// Contract: calc_file_no registers a name (once, in the order first met)
// and points a song's block slot at it; keep_file registers a name and
// marks it kept and used, so that it is copied though no block loads it.
// They read nothing from disk and print nothing. When the name cannot be
// registered they change nothing and say why in their result.
#ifndef VORTIL_REGISTRY_H
#define VORTIL_REGISTRY_H

#include <cstdint>
#include <string>

#include "model.h"

namespace vortil {

enum class FileNoResult : uint8_t {
    kOk,
    kTooLong,       // the name has more than 199 characters
    kRegistryFull,  // a 129th distinct name
};

FileNoResult calc_file_no(Model& model, uint8_t song, uint8_t within,
                          const std::string& file_to_add);

FileNoResult keep_file(Model& model, const std::string& file_to_keep);

}  // namespace vortil

#endif
