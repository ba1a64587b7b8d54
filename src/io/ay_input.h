// SPDX-License-Identifier: GPL-3.0-or-later
// An AY file named on the command line, opened as every command opens one:
// as given (a "\\" separates directories only where the host says so),
// read whole within an AY file's size, then read by the AY reader.
#ifndef VORTIL_AY_INPUT_H
#define VORTIL_AY_INPUT_H

#include <string>

#include "ay_reader.h"
#include "file_io.h"
#include "outcome.h"

namespace vortil {

struct AyInput {
    std::string bytes;
    AyFile ay;  // what the AY reader made of bytes
};

// The bytes only. A failure's reason is the words said after the file's
// name: that it cannot be read (the fault of the read), or is too big.
Outcome load_ay_bytes(FileIo& io, const std::string& name, std::string& bytes);

// The bytes and what the AY reader made of them, or the reader's refusal.
Outcome open_ay_file(FileIo& io, const std::string& name, AyInput& in);

}  // namespace vortil

#endif
