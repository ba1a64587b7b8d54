// SPDX-License-Identifier: GPL-3.0-or-later
// A song's picture: its run drawn as SVG, with the marks that say where it
// loops or ends and where the length stored in its file cuts it.
//
// Contract: pure functions; they print nothing, read no file and cannot
// fail. The same inputs give the same bytes.
// - picture_frames: how many frames a picture of a song shows, from what
//   measuring it found and its stored length (0: none): the introduction
//   and two periods of a loop, or the end and 2 s after it, or what was
//   run; never less than the stored length, plus a twentieth and a second
//   of margin, from 5 s up to emu::kMaxTimelineFrames.
// - song_svg: one SVG document (UTF-8, no XML declaration, so that it can
//   also stand inline in HTML), kSvgWidth wide: a title line (file, song,
//   name) and what measuring found (told with what.caps, the caps of the
//   run: its budget); one lane per AY channel (A, B, C) with
//   its level over time, the pitch of its tone as a line across it (from
//   the lowest period at the bottom to the highest at the top, in
//   octaves) and, under it, strips where its tone, noise,
//   envelope or a wave of volumes sound; a beeper lane when the beeper
//   changed at all; a time axis with M:SS marks and, under it, what the
//   colours mean. Marks across the lanes:
//   the loop's start and each repetition of its period (a shaded band
//   when they would be closer than 3 pixels), the end of the sound, and
//   the stored length; frames the run did not reach are greyed. Every
//   column of pixels stands for an equal share of the frames shown, its
//   level the loudest of them: a long song is drawn whole, and the file
//   stays within tens of KB whatever the song.
// Texts from files pass through xml_text (escaping.h).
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
