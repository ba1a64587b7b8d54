// SPDX-License-Identifier: GPL-3.0-or-later
// Unpack in memory: an AY file's bytes made into a description's text and
// the code files it names (BASE-1.bin, ...). A file vortil wrote comes back
// byte for byte; any other, as players load it, every byte no song loads
// kept by a keepfile line while code files are left.
#ifndef VORTIL_UNPACK_BYTES_H
#define VORTIL_UNPACK_BYTES_H

#include <functional>
#include <string>
#include <vector>

#include "outcome.h"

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

// Refused when bytes are no AY file or base cannot name code files.
Outcome unpack_ay_bytes(const std::string& bytes, const std::string& ay_name, const std::string& base,
                        Unpacked& out, SongRemark measure = nullptr);

}  // namespace vortil

#endif
