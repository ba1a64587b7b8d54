// SPDX-License-Identifier: GPL-3.0-or-later
// /info: what an AY file holds, shown without writing anything.
//
// Contract: info_listing and info_json work on memory only: the bytes of an
// AY file and what the AY reader made of them (a file it refused has
// nothing to show). They give its texts, versions, start song, every song
// (name, length and fade, registers, stack, init and interrupt addresses,
// blocks with their place in the file; a song the reader dropped as such),
// the runs of bytes that no record holds and no block loads (their text
// when they hold text), and every warning of the reader: as lines for
// people, or as one JSON document on one line (field names in README).
// Texts from the file are shown by quoted, so that any bytes give one line
// of text; in JSON, bytes from 0x80 up are read as Latin-1. Neither can
// fail.
// print_info reads the file at name (as given, any extension) through io
// and prints its listing on standard output; when it cannot be read or is
// no AY file, it prints why on standard error ("vortil: NAME: ...") and
// returns false.
#ifndef VORTIL_INFO_H
#define VORTIL_INFO_H

#include <string>
#include <string_view>

#include "ay_reader.h"
#include "file_io.h"

namespace vortil {

// A text in double quotes, as one line: '"' and '\' after a '\', every
// byte outside ' ' to '~' as \xHH; after most bytes, "..." and no more.
std::string quoted(std::string_view text, size_t most = std::string_view::npos);

std::string info_listing(const std::string& label, const std::string& bytes, const AyFile& ay);
std::string info_json(const std::string& label, const std::string& bytes, const AyFile& ay);

bool print_info(const std::string& name, bool json, FileIo& io = system_io());

}  // namespace vortil

#endif
