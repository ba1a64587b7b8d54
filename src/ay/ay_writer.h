// SPDX-License-Identifier: GPL-3.0-or-later
// The AY file written: planned first (an overstretched plan writes
// nothing), then the image written into a temporary beside the target and
// put in place, so an existing file is replaced whole or left as it was.
// It writes the code files' bytes of the sizing pass and opens none.
#ifndef VORTIL_AY_WRITER_H
#define VORTIL_AY_WRITER_H

#include <cstdint>
#include <string>

#include "ay_layout.h"
#include "code_files.h"
#include "console.h"
#include "file_io.h"
#include "model.h"

namespace vortil {

uint8_t construct_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                          Console& console, FileIo& io = system_io());

// The same with the plan made already (plan_ay_file of this model), for a
// caller that planned first: nothing is planned or printed twice.
uint8_t construct_planned_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                                  const AyPlan& plan, Console& console, FileIo& io = system_io());

}  // namespace vortil

#endif
