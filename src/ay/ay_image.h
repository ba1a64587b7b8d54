// SPDX-License-Identifier: GPL-3.0-or-later
// AY file in memory: the bytes the writer would put in place, for a caller
// that runs the songs before anything is written.
//
// Contract: assemble_ay_image reads a model that was read and sized and
// its plan (plan_ay_file; not overstretched), opens every used code file
// anew by its registered name through io, and returns the planned bytes
// followed by each used file's copy, in registry order: byte for byte
// what construct_ay_file writes for the same model. It leaves the files
// held for the writer alone. A code file that cannot be read, or whose
// length differs from its size at the sizing pass, prints the writer's
// messages ("File ... changed while it was read" on standard output, the
// system's reason on standard error) and returns false.
#ifndef VORTIL_AY_IMAGE_H
#define VORTIL_AY_IMAGE_H

#include <string>

#include "ay_layout.h"
#include "file_io.h"
#include "model.h"

namespace vortil {

bool assemble_ay_image(const Model& model, const AyPlan& plan, std::string& bytes, FileIo& io = system_io());

}  // namespace vortil

#endif
