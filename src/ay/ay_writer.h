// SPDX-License-Identifier: GPL-3.0-or-later
// AY file writer: puts the planned AY file of a model in place at the_ay_path
// (as the user wrote it).
//
// Contract: construct_ay_file reads the model (read and sized without
// failure) with the code files' bytes that its sizing pass read, and plans
// the file first: an overstretched plan prints its warnings and fails
// before any file is made. Otherwise it writes a new temporary beside
// the_ay_path front to back once (the AY file assembled in memory,
// ay_image.h: the planned bytes, then each used code file's bytes as they
// were sized, whatever became of the files since), syncs it and puts it in
// place (temp_file.h), so an existing AY file is either replaced whole or
// left exactly as it was. It opens no code file.
// It returns 0 on success; on failure it says its message for standard
// output ("Can't create file", "Can't write file", or the overstretch
// warnings) and a reason for standard error to console, leaves no
// temporary and returns 1.
// Every file operation goes through FileIo, so tests can make any one of
// them fail.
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
