// SPDX-License-Identifier: GPL-3.0-or-later
// Song pictures' files: their names in a run (all different, also where
// names differ only in letter case, and within every host's name limit),
// the folder they go to, tried before any song runs, and whole-file writes.
#ifndef VORTIL_PICTURE_FILES_H
#define VORTIL_PICTURE_FILES_H

#include <cstddef>
#include <string>
#include <vector>

#include "file_io.h"
#include "outcome.h"

namespace vortil {

constexpr size_t kPlainBaseMost = 200;

// A file's own name without folder and extension, bytes other than ASCII
// letters, digits, '.', '-' and '_' made '_'; longer than kPlainBaseMost,
// cut with "-" and a hash of the label; where two labels give one name,
// each gets "-" and a hash of its label; where names still meet, "-" and
// the file's place. A name unique and short stays as it is.
std::vector<std::string> picture_bases(const std::vector<std::string>& labels);

std::string picture_name(const std::string& base, int song);

Outcome folder_takes_files(const std::string& dir, FileIo& io = system_io());

// A file written whole or not at all (temp_file.h), over what is there.
Outcome write_replacing(const std::string& path, const std::string& bytes, FileIo& io = system_io());

}  // namespace vortil

#endif
