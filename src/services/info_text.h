// SPDX-License-Identifier: GPL-3.0-or-later
// What an AY file holds, as text: the listing of /info and its JSON form.
//
// Contract: info_listing and info_json work on memory only: the bytes of an
// AY file and what the AY reader made of them (a file it refused has
// nothing to show). They give its texts, versions, start song, every song
// (name, length and fade, registers, stack, init and interrupt addresses,
// blocks with their place in the file; a song the reader dropped as such),
// the runs of bytes that no record holds and no block loads (their text
// when they hold text), and every warning of the reader: as lines for
// people, or as one JSON document on one line (field names in doc/unpacking.md).
// Texts from the file are shown by quoted, so that any bytes give one line
// of text; the listing's first line is the label as the caller gives it
// (shown as its output carries names). In JSON, texts are json_string's:
// UTF-8 as it is, other bytes as \udcXX. Neither can fail.
#ifndef VORTIL_INFO_TEXT_H
#define VORTIL_INFO_TEXT_H

#include <string>
#include <string_view>

#include "ay_reader.h"
#include "escaping.h"

namespace vortil {

std::string info_listing(const std::string& label, const std::string& bytes, const AyFile& ay);
std::string info_json(const std::string& label, const std::string& bytes, const AyFile& ay);

}  // namespace vortil

#endif
