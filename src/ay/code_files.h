// SPDX-License-Identifier: GPL-3.0-or-later
// The sizing pass: each used code file read whole into memory once, by its
// registered name relative to the working directory; every later stage
// (checks, the image, the writer) uses those bytes, whatever becomes of the
// files. For a file that cannot be opened it points at the description
// line, where it looked, and the file likely meant.
#ifndef VORTIL_CODE_FILES_H
#define VORTIL_CODE_FILES_H

#include <cstdint>
#include <string>

#include "console.h"
#include "file_io.h"
#include "model.h"
#include "outcome.h"

namespace vortil {

// The bytes of the used code files as the sizing pass read them, by
// registry index; empty for a file that is not used. Run state: it lives
// with the run, which hands it to the stages that need the bytes.
struct CodeFiles {
    std::string content[kMaxFiles];
    std::string failed;  // the name of the used file that could not be sized, if one could not
};

// Reads every used code file and gives each block its length. The first
// file that cannot be used is named on the console and in code.failed; the
// fault tells why: kSystem (it cannot be opened or read), kTooLong (65536
// bytes or more), kChanged (its length changed while it was read).
Outcome size_code_files(Model& model, CodeFiles& code, Console& console, FileIo& io = system_io(),
                        const std::string& description = std::string(), const DescriptionLines* lines = nullptr);

// The same, with the sizing pass's historic result.
enum class Sizing : uint8_t {
    kOk,
    kMissing,  // a used file cannot be opened or read
    kTooLong,  // a used file has 65536 bytes or more
    kChanged,  // a used file's length changed while it was read
};

Sizing find_all_lengths(Model& model, CodeFiles& code, Console& console, FileIo& io = system_io(),
                        const std::string& description = std::string(), const DescriptionLines* lines = nullptr);

}  // namespace vortil

#endif
