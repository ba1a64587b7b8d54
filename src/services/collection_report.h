// SPDX-License-Identifier: GPL-3.0-or-later
// The collection report: one HTML page about many AY files, for a browser
// and without anything else (no server, no network, no file beside it).
//
// Contract: pure functions that give the page's text in pieces, so that a
// caller can put together a page of thousands of files as its files are
// done: report_head, then report_file (or report_unread) for each file in
// order, then report_tail. They print nothing and cannot fail.
// - Every file is a section: its label, author and misc text, what /info
//   lists of it (folded), then a table with one row (class "song") per
//   song: its number and name, the stored length, what measuring found and
//   the length it suggests, the difference of the two (highlighted: none
//   stored, within a second, or further apart), and /check's findings;
//   under each such row, the song's picture (an inline SVG of class
//   "picture").
// - Sections off the screen are neither laid out nor painted until they
//   come near it (CSS content-visibility), so that a page of thousands of
//   files opens as quickly as its text can be read.
// - The page's one script counts the page's errors into the root element
//   (data-errors), so that a test sees them in the rendered page.
// - Texts from files pass through xml_text (escaping.h); what measuring
//   found is told with the run's caps (its budget).
#ifndef VORTIL_COLLECTION_REPORT_H
#define VORTIL_COLLECTION_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "caps.h"
#include "check_findings.h"
#include "song_length.h"

namespace vortil {

struct ReportSong {
    std::string name;     // as read
    uint16_t stored = 0;  // frames; 0: none
    emu::SongLength length;
    std::vector<Finding> findings;
    std::string svg;
};

struct ReportFile {
    std::string label;
    std::string author, misc;  // as read
    std::string listing;       // info_listing
    std::vector<ReportSong> songs;
};

std::string report_head(const std::string& title);
std::string report_file(const ReportFile& file, const emu::Caps& caps);
std::string report_unread(const std::string& label);  // a file that could not be read
std::string report_tail(size_t files, size_t songs, size_t differing);

// Whether the stored length and the suggested one are more than a second apart
// (or none is stored where one is suggested).
bool lengths_differ(uint16_t stored, const emu::SongLength& length);

}  // namespace vortil

#endif
