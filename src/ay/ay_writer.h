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
#include "outcome.h"

namespace vortil {

// Plans the file, says its overstretch warnings, and writes it; a failure
// is said on the console as it happens.
Outcome write_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path, Console& console,
                      FileIo& io = system_io());

// The same with the plan made already (plan_ay_file of this model), for a
// caller that planned first: nothing is planned or printed twice.
Outcome write_planned_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                              const AyPlan& plan, Console& console, FileIo& io = system_io());

// write_ay_file with the build's historic result: 0 written, 1 not.
uint8_t construct_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                          Console& console, FileIo& io = system_io());

}  // namespace vortil

#endif
