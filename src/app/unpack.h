// SPDX-License-Identifier: GPL-3.0-or-later
// Unpack: an AY file back into a description and the code files it names.
//
// Contract:
// - unpack_ay_bytes works on memory only. It reads the bytes with the AY
//   reader and makes the text of a description and the bytes of each code
//   file, named BASE-1.bin, BASE-2.bin, ... in the order the description
//   first names them. Building that description, in the working directory
//   the names are relative to, gives back the same bytes when vortil wrote
//   the AY file, and a file that players load the same otherwise. Every
//   byte that no song loads is kept by a keepfile line, as long as code
//   files are left; songs the AY reader dropped are left out (songs tells
//   which song of the AY file each song of the description is). Whatever
//   a description cannot carry is changed to its nearest form, with one
//   warning each (without the file name). With measure, each song without
//   a length gets measure's remark beside it. It returns false with one reason
//   when the bytes are no AY file or BASE cannot name code files in a
//   description.
// - run_unpack reads the_ay_path and writes the_ini_path and the code files
//   (BASE is the_ay_path without ".ay"), with the remark of what running
//   each song without a length found (listening.h). Nothing is overwritten: when one of
//   them exists, nothing is written. All or nothing: a failure part-way
//   removes what the run wrote. Warnings and errors go to standard error
//   with the file's name; with show_debug, the listing of the description
//   as vortil reads it back goes to standard output. Returns the exit
//   status: 0, or 2 after a failure. Every file goes through the safe file
//   replacement (temp_file.h): each is written to a temporary beside it,
//   synced, and put in place only where nothing exists yet. Every file
//   operation goes through io, so tests can make any one of them fail.
#ifndef VORTIL_UNPACK_H
#define VORTIL_UNPACK_H

#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "build.h"

namespace vortil {

struct UnpackedFile {
    std::string name;   // as the description names it
    std::string bytes;
};

struct Unpacked {
    std::string description;
    std::vector<UnpackedFile> files;    // in the order the description first names them
    std::vector<std::string> warnings;  // one line each, without the file name
    std::vector<int> songs;             // the AY file's number of each song of the description
    // A song lacks one of its records, or bytes that a player loads (or a
    // block that loads them) were dropped: players may start a song of the
    // rebuilt file differently. Texts, unloaded bytes and songs left out
    // do not count.
    bool loads_changed = false;
};

struct AyFile;  // ay_reader.h

// What running a song found, as a remark beside a song without a length
// ("" for none).
using SongRemark = std::string (*)(const std::string& bytes, const AyFile& ay, int song);

bool unpack_ay_bytes(const std::string& bytes, const std::string& ay_name, const std::string& base,
                     Unpacked& out, std::string& why, SongRemark measure = nullptr);

// ends_the_run: nothing but the end of the process follows a complete
// unpack, so a signal then is held back and the run ends with its status.
// A batch passes false for every file but its last, so that a signal
// between two files still ends the batch.
int run_unpack(const RunSettings& settings, FileIo& io = system_io(), bool ends_the_run = true);

// The whole file at path (a host path). False with errno set: EFBIG when
// it has more than limit bytes, EISDIR for a directory, EINVAL for no
// regular file.
bool load(FileIo& io, const std::string& path, size_t limit, std::string& bytes);

}  // namespace vortil

#endif
