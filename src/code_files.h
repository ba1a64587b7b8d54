// SPDX-License-Identifier: GPL-3.0-or-later
// Code file registry: the distinct code file names that song blocks load,
// each with a length and a used mark.
//
// Contract:
// - calc_file_no registers a name (once, in the order first met) and points
//   a song's block slot at it. It reads nothing from disk. When the name
//   cannot be registered it prints the registry's own message (if it has
//   one), leaves the slot unchanged and says why in its result.
// - find_all_lengths opens every used file (a regular file, opened by its
//   registered name relative to the working directory), sizes it and holds
//   it open in the model for the writer, which copies from that same
//   descriptor; then it copies each length into the blocks that load it.
//   On the first file it cannot use it prints the file's message on
//   standard output and the system's reason on standard error, closes what
//   it opened and returns a nonzero status without touching any block.
//   At most 128 files are held open at once.
// - close_code_files closes every file still held (the writer's last step;
//   also for a run that stops before writing).
#ifndef VORTIL_CODE_FILES_H
#define VORTIL_CODE_FILES_H

#include <cstdint>
#include <string>

#include "file_replace.h"
#include "model.h"

namespace vortil {

enum class FileNoResult : uint8_t {
    kOk,
    kTooLong,       // the name has more than 199 characters
    kRegistryFull,  // a 129th distinct name; the message is printed
};

FileNoResult calc_file_no(Model& model, uint8_t song, uint8_t within,
                          const std::string& file_to_add);

constexpr uint8_t kSizingOk = 0;
constexpr uint8_t kSizingMissing = 1;  // a used file cannot be opened
constexpr uint8_t kSizingTooLong = 2;  // a used file has 65536 bytes or more

uint8_t find_all_lengths(Model& model, WriterIo& io = system_io());

void close_code_files(Model& model, WriterIo& io = system_io());

// Reports a code file that cannot be opened: "File %s not present" on
// standard output, the system's reason (error) on standard error.
void report_missing_code_file(const char* name, int error);

}  // namespace vortil

#endif
