// SPDX-License-Identifier: GPL-3.0-or-later
// Song pictures made and written: the second run of a song that a picture
// needs, and the files /measure /svg=DIR and /report write.
//
// Contract:
// - picture_of runs the song again (song_timeline.h) for as many frames as
//   its picture shows (picture_frames), within the CPU time budget_seconds
//   (0: no limit), and gives its SVG (song_svg). It prints nothing.
// - picture_name: the name of song's picture in DIR: the file's own name
//   without its folder and extension, every byte but ASCII letters, digits,
//   '.', '-' and '_' made '_', then "-SONG.svg" (the song's number as the
//   tool counts songs, from 0).
// - write_new_file writes a new file at path (a host path) whole or not at
//   all (temp_file.h), and never over anything that is there already
//   (Commit::kNoReplace: EEXIST then). write_replacing puts a file in place
//   the same way but over what is there. Both return false with errno set
//   and print nothing.
#ifndef VORTIL_PICTURE_FILES_H
#define VORTIL_PICTURE_FILES_H

#include <string>

#include "ay_reader.h"
#include "file_io.h"
#include "song_length.h"

namespace vortil {

std::string picture_of(const std::string& label, const std::string& bytes, const AyFile& ay, int song,
                       const emu::SongLength& length, double budget_seconds);

std::string picture_name(const std::string& label, int song);

bool write_new_file(const std::string& path, const std::string& bytes, FileIo& io = system_io());
bool write_replacing(const std::string& path, const std::string& bytes, FileIo& io = system_io());

}  // namespace vortil

#endif
