// Description reader: turns the text description named by the_ini_path
// into the model, line by line.
//
// Contract: read_ini_file opens the description (CR bytes are dropped, a
// 0x1A byte ends it, a NUL byte ends its line), resets the model, applies
// every keyword line, registers code file names, and at the end sets the
// number of songs and marks the used code files. It returns 0 when the
// description was read, 1 when it cannot be opened (the "Error:" report on
// standard error and the "not present" message on standard output) or is
// faulty (one line on standard error: path, line number, reason). The
// registry may print its own full-registry message.
#ifndef VORTIL_DESCRIPTION_READER_H
#define VORTIL_DESCRIPTION_READER_H

#include <cstdint>

#include "code_files.h"
#include "model.h"

namespace vortil {

uint8_t read_ini_file(Model& model);

// Gives song x the current defaults and registers its default code files.
FileNoResult fill_in_all_details(Model& model, uint8_t x);

}  // namespace vortil

#endif
