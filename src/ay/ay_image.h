// SPDX-License-Identifier: GPL-3.0-or-later
// The whole AY file assembled in memory from its plan and the code files'
// bytes of the sizing pass: what the writer writes, and what a build runs
// its songs on before anything is written.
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
