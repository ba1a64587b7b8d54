// SPDX-License-Identifier: GPL-3.0-or-later
// An AY file named on the command line, opened as every command opens one:
// as given (a "\\" separates directories only where the host says so),
// read whole within an AY file's size, then read by the AY reader.
#ifndef VORTIL_AY_INPUT_H
#define VORTIL_AY_INPUT_H

#include <cstdint>
#include <string>

#include "ay_reader.h"
#include "file_io.h"

namespace vortil {

struct AyInput {
    std::string bytes;
    AyFile ay;  // what the AY reader made of bytes
};

enum class AyOpen : uint8_t {
    kOk,
    kUnreadable,  // cannot be read, or too big for an AY file
    kNotAy,       // the AY reader refused it
};

// The bytes only.
AyOpen load_ay_bytes(FileIo& io, const std::string& name, std::string& bytes, std::string& why);

// The bytes and what the AY reader made of them.
AyOpen open_ay_file(FileIo& io, const std::string& name, AyInput& in, std::string& why);

}  // namespace vortil

#endif
