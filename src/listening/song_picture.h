// SPDX-License-Identifier: GPL-3.0-or-later
// A song's run drawn as SVG: a lane per AY channel (level, pitch line,
// strips where tone, noise, envelope or samples sound), a beeper lane, and
// marks for the loop, the end of sound and the stored length. A long song
// is drawn whole, each pixel column the loudest of its frames, so a picture
// stays within tens of KB. No XML declaration: it also stands inline in HTML.
#ifndef VORTIL_SONG_PICTURE_H
#define VORTIL_SONG_PICTURE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "caps.h"
#include "escaping.h"
#include "song_length.h"
#include "song_timeline.h"

namespace vortil {

constexpr int kSvgWidth = 800;

struct PictureOf {
    std::string label;  // the file as messages name it
    int song = 0;
    std::string name;   // the song's name, as read
    uint16_t stored = 0;  // the length stored in the file, frames
    emu::SongLength length;
    int32_t frames = 0;  // frames shown (picture_frames)
    emu::Caps caps;      // the run's, as what it found is told with them
};

int32_t picture_frames(const emu::SongLength& length, uint16_t stored);

std::string song_svg(const PictureOf& what, const emu::SongTimeline& timeline);

}  // namespace vortil

#endif
