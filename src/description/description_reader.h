// SPDX-License-Identifier: GPL-3.0-or-later
// Description reader: turns the text description at the_ini_path (as the
// user wrote it) into the model, line by line.
//
// Contract: read_ini_file opens the description (LF, CR LF and a lone CR
// end a line, a 0x1A byte ends the description, a NUL byte ends its line, a
// UTF-8 byte order mark is skipped), resets the model, applies every
// keyword line, registers code file names, and at the end sets the number
// of songs and marks the used code files. Its memory stays bounded whatever
// the input: a line is held only when it can carry a key, and up to 1 MiB.
// It returns 0 when the description was read, 1 when it cannot be opened
// (the "Error:" report on standard error and the "not present" message on
// standard output; a device or a socket is not opened at all) or is faulty
// (one line on standard error: path, line number, reason; a 129th code file
// also prints the registry's message on standard output). Lines that read
// as their writer hardly meant give warnings on standard error as they are
// met ("path:line: warning: ..."), which change nothing else; among them a
// keyword with nothing after its "=" and a line that begins with a keyword
// but has no "=" (other lines without "=" are remarks). Beside the model
// it fills lines (model.h): each song's newsong line, the line that first
// named each code file and, per song, the line that wrote the address 0
// its block list ends at, for the messages after.
// It warns through the run's sink (warnings.h), made once for the run, so
// that its limit counts every warning of the run (song_warnings.h warns
// through it too, once the code files are sized).
#ifndef VORTIL_DESCRIPTION_READER_H
#define VORTIL_DESCRIPTION_READER_H

#include <cstdint>
#include <string>

#include "file_io.h"
#include "registry.h"
#include "model.h"
#include "warnings.h"

namespace vortil {

uint8_t read_ini_file(Model& model, DescriptionLines& lines, const std::string& the_ini_path,
                      Warnings& warnings, FileIo& io = system_io());

// Gives song x the current defaults and registers its default code files.
FileNoResult fill_in_all_details(Model& model, uint8_t x);

}  // namespace vortil

#endif
