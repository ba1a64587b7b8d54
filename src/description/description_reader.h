// SPDX-License-Identifier: GPL-3.0-or-later
// The description read into the model, line by line, in bounded memory. A
// keyword is a row of the reader's table; lines that hardly mean what they
// say warn through the run's sink. Beside the model it keeps the lines that
// later messages point at (each newsong, where each code file was named).
#ifndef VORTIL_DESCRIPTION_READER_H
#define VORTIL_DESCRIPTION_READER_H

#include <cstdint>
#include <string>

#include "file_io.h"
#include "registry.h"
#include "model.h"
#include "outcome.h"
#include "warnings.h"

namespace vortil {

// Reads the description at the_ini_path into model and lines, saying on
// the warnings' console why it cannot: Fault::kSystem when it cannot be
// opened, Fault::kRefused when it is faulty (the reason without its line).
Outcome read_description(Model& model, DescriptionLines& lines, const std::string& the_ini_path,
                         Warnings& warnings, FileIo& io = system_io());

// read_description with the build's historic result: 0 read, 1 not.
uint8_t read_ini_file(Model& model, DescriptionLines& lines, const std::string& the_ini_path,
                      Warnings& warnings, FileIo& io = system_io());

// Gives song x the current defaults and registers its default code files.
Outcome fill_in_all_details(Model& model, uint8_t x);

}  // namespace vortil

#endif
