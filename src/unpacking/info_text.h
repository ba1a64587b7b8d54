// SPDX-License-Identifier: GPL-3.0-or-later
// What an AY file holds as text: /info's listing for people and its JSON
// document (field names in doc/unpacking.md). Texts from the file are
// quoted so that any bytes give one line; in JSON they give their bytes
// back (\udcXX for bytes that are no UTF-8).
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
