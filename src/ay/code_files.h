// SPDX-License-Identifier: GPL-3.0-or-later
// Code files sized: the registered files that songs load, opened, sized and
// held for the writer, which copies them into the AY file.
//
// Contract:
// - find_all_lengths opens every used file (a regular file, opened by its
//   registered name relative to the working directory), sizes it and holds
//   it open in held for the writer, which copies from that same
//   descriptor; then it copies each length into the blocks that load it.
//   On the first file it cannot use it prints the file's message on
//   standard output and the system's reason on standard error, closes what
//   it opened and returns a nonzero status without touching any block.
//   Given the description's path, it notes for a file that cannot be
//   opened, on standard error after that message, the description line
//   that named it, the path it was looked for at and the working directory,
//   and a file that was likely meant: the same name beside the description,
//   or in the folder looked in a name that differs in letter case or by a
//   typo. At most 128 files are held open at once.
// - close_code_files closes every file still held (the writer's last step;
//   also for a run that stops before writing).
#ifndef VORTIL_CODE_FILES_H
#define VORTIL_CODE_FILES_H

#include <cstdint>
#include <string>

#include "file_io.h"
#include "model.h"

namespace vortil {

// The used code files, held open by registry index from the sizing pass to
// their copies; -1 where none is held. Run state: it lives with the run.
struct HeldFiles {
    HeldFiles() {
        for (int& held : fd) held = -1;
    }
    int fd[kMaxFiles];
};

enum Sizing : uint8_t {
    kSizingOk,
    kSizingMissing,  // a used file cannot be opened
    kSizingTooLong,  // a used file has 65536 bytes or more
};

Sizing find_all_lengths(Model& model, HeldFiles& held, FileIo& io = system_io(),
                        const std::string& description = std::string());

void close_code_files(HeldFiles& held, FileIo& io = system_io());

// Reports a code file that cannot be opened: "File %s not present" on
// standard output, the system's reason (error) on standard error.
void report_missing_code_file(const char* name, int error);

}  // namespace vortil

#endif
