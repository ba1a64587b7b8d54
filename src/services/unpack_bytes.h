// SPDX-License-Identifier: GPL-3.0-or-later
// Unpack in memory: the bytes of an AY file made into the text of a
// description and the bytes of the code files it names.
//
// Contract:
// unpack_ay_bytes works on memory only. It reads the bytes with the AY
// reader and makes the text of a description and the bytes of each code
// file, named BASE-1.bin, BASE-2.bin, ... in the order the description
// first names them. Building that description, in the working directory
// the names are relative to, gives back the same bytes when vortil wrote
// the AY file, and a file that players load the same otherwise. Every
// byte that no song loads is kept by a keepfile line, as long as code
// files are left; songs the AY reader dropped are left out (songs tells
// which song of the AY file each song of the description is). Whatever
// a description cannot carry is changed to its nearest form, with one
// warning each (without the file name). With measure, each song without
// a length gets measure's remark beside it. It returns false with one reason
// when the bytes are no AY file or BASE cannot name code files in a
// description.
#ifndef VORTIL_UNPACK_BYTES_H
#define VORTIL_UNPACK_BYTES_H

#include <functional>
#include <string>
#include <vector>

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
using SongRemark = std::function<std::string(const std::string& bytes, const AyFile& ay, int song)>;

bool unpack_ay_bytes(const std::string& bytes, const std::string& ay_name, const std::string& base,
                     Unpacked& out, std::string& why, SongRemark measure = nullptr);

}  // namespace vortil

#endif
