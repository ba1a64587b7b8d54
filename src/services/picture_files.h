// SPDX-License-Identifier: GPL-3.0-or-later
// Song pictures' files: their names in a run, the folder they go to, and
// the whole-file writes /measure /svg=DIR and /report make.
//
// Contract:
// - picture_bases: for the labels of a run's files, in order, the start
//   of each file's picture names, all different (also where two labels
//   differ only in letter case, as some hosts take names): the file's own
//   name without its folder and extension, every byte but ASCII letters,
//   digits, '.', '-' and '_' made '_'; where that is longer than
//   kPlainBaseMost bytes, cut, with "-" and a hash of the whole label;
//   where two different labels give one such name, each with "-" and a
//   hash of its label ("a/x.ay" and "b/x.ay", "x.ay" and "x.ini"); where
//   names still meet (the same label twice, a hash met), "-" and the
//   file's place among the labels (from 0) after the later ones. A name
//   unique and short stays as it is, so that the names of a run of one
//   file never change.
// - picture_name: base, "-", the song's number as the tool counts songs
//   (from 0), ".svg". The number has no "-" in it, so different bases
//   never give the same name; a name is at most about 230 bytes, within
//   every host's limit with the temporary's tail (temp_file.h).
// - folder_takes_files: whether a file can be made in the folder dir (a
//   host path): it exists, is a folder and takes a new file, found by
//   making a temporary there and removing it; false with errno set.
// - write_new_file writes a new file at path (a host path) whole or not at
//   all (temp_file.h), and never over anything that is there already
//   (Commit::kNoReplace: EEXIST then). write_replacing puts a file in place
//   the same way but over what is there. Both return false with errno set
//   and print nothing.
#ifndef VORTIL_PICTURE_FILES_H
#define VORTIL_PICTURE_FILES_H

#include <cstddef>
#include <string>
#include <vector>

#include "file_io.h"

namespace vortil {

constexpr size_t kPlainBaseMost = 200;

std::vector<std::string> picture_bases(const std::vector<std::string>& labels);

std::string picture_name(const std::string& base, int song);

bool folder_takes_files(const std::string& dir, FileIo& io = system_io());

bool write_new_file(const std::string& path, const std::string& bytes, FileIo& io = system_io());
bool write_replacing(const std::string& path, const std::string& bytes, FileIo& io = system_io());

}  // namespace vortil

#endif
