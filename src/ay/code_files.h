// SPDX-License-Identifier: GPL-3.0-or-later
// Code files read: the registered files that songs load, each read whole
// into memory once, sized, and carried from there into the AY file.
//
// Contract:
// - find_all_lengths opens every used file (a regular file, opened by its
//   registered name relative to the working directory) through io, reads it
//   whole into code and closes it; then it copies each length into the
//   blocks that load it. Whatever becomes of the files afterwards, every
//   later stage (the checks, the in-memory AY file, the writer) uses these
//   bytes. A file of 65536 bytes or more is refused on its size, without
//   reading it; no more than one byte past the size it had when opened is
//   ever read from a file. On the first file it cannot use it says the
//   file's message for standard output to console and returns a nonzero
//   status without touching any block: "File %s not present" with the
//   system's reason for standard error for one that cannot be opened, is no regular file or
//   cannot be read; "File %s is longer than 65535 bytes"; "File %s changed
//   while it was read" for one whose bytes ended before, or went on past,
//   the size it had when opened.
//   Given the description's path and the lines its reader kept, it notes
//   for a file that cannot be
//   opened, for standard error after that message, the description line
//   that named it, the path it was looked for at and the working directory,
//   and a file that was likely meant: the same name beside the description,
//   or in the folder looked in a name that differs in letter case or by a
//   typo. At most one code file is open at a time, and none once it returns.
#ifndef VORTIL_CODE_FILES_H
#define VORTIL_CODE_FILES_H

#include <cstdint>
#include <string>

#include "console.h"
#include "file_io.h"
#include "model.h"

namespace vortil {

// The bytes of the used code files as the sizing pass read them, by
// registry index; empty for a file that is not used. Run state: it lives
// with the run, which hands it to the stages that need the bytes.
struct CodeFiles {
    std::string content[kMaxFiles];
    std::string failed;  // the name of the used file that could not be sized, if one could not
};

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
