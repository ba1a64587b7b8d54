// SPDX-License-Identifier: GPL-3.0-or-later
// AY file in memory: the bytes the writer puts in place, for the writer
// itself and for a caller that runs the songs before anything is written.
//
// Contract: assemble_ay_image reads a model that was read and sized, its
// plan (plan_ay_file; not overstretched) and the code files' bytes from
// that sizing pass, and returns the planned bytes followed by each used
// file's copy, in registry order: the whole AY file. It opens no file and
// cannot fail.
#ifndef VORTIL_AY_IMAGE_H
#define VORTIL_AY_IMAGE_H

#include <string>

#include "ay_layout.h"
#include "code_files.h"
#include "model.h"

namespace vortil {

std::string assemble_ay_image(const Model& model, const AyPlan& plan, const CodeFiles& code);

}  // namespace vortil

#endif
