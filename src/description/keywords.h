// SPDX-License-Identifier: GPL-3.0-or-later
// The keywords of a description, named once for the reader and the writer,
// in lowercase as the writer writes them (the reader takes any case). A
// default is "all" and the song's keyword; a block keyword takes 1 to 16.
#ifndef VORTIL_KEYWORDS_H
#define VORTIL_KEYWORDS_H

#include <string>
#include <string_view>

namespace vortil::keyword {

// Of the file.
constexpr const char* kCreator = "creator";
constexpr const char* kMisc = "misc";
constexpr const char* kNewsong = "newsong";
constexpr const char* kStartsong = "startsong";
constexpr const char* kFileversion = "fileversion";
constexpr const char* kPlayerversion = "playerversion";
constexpr const char* kKeepfile = "keepfile";

// Of a song, and with kDefaults before them of the defaults.
constexpr const char* kSongname = "songname";
constexpr const char* kAreg = "areg";
constexpr const char* kLoreg = "loreg";
constexpr const char* kStack = "stack";
constexpr const char* kJpaddr = "jpaddr";
constexpr const char* kIntaddr = "intaddr";
constexpr const char* kSonglen = "songlen";
constexpr const char* kFadelen = "fadelen";
constexpr const char* kCodestartaddr = "codestartaddr";  // indexed
constexpr const char* kCodename = "codename";            // indexed

constexpr std::string_view kDefaults = "all";

// The defaults' keyword of a song's keyword: "allareg".
inline std::string defaults_key(std::string_view keyword) {
    return std::string(kDefaults) + std::string(keyword);
}

// An indexed keyword for block slot 0 to 15: "codename1" for slot 0.
inline std::string block_key(std::string_view keyword, int slot) {
    return std::string(keyword) + std::to_string(slot + 1);
}

}  // namespace vortil::keyword

#endif
