// SPDX-License-Identifier: GPL-3.0-or-later
// The collection report: one HTML page about many AY files, for a browser
// and without anything else (no server, no network, no file beside it).
//
// Contract: pure functions that give the page's text in pieces, so that a
// caller can put together a page of thousands of files as its files are
// done: report_head, then report_file (or report_unread) for each file in
// order, then report_tail. They print nothing and cannot fail.
// - Every file is a section (id "file-N", N its number from 1): its
//   label, author and misc text, the reader's warnings (shown, not
//   folded), what /info lists of it (folded), then a table with one row
//   (class "song") per song: its number and name, the stored length
//   coloured by what it means against what running found (a cell of class
//   "length" and the word of agreement_of, length_agreement.h), what
//   measuring found and the length it suggests, the difference of the two
//   (a class: none stored, within a second, or further apart), and
//   /check's findings; under each such row, the song's picture (an inline
//   SVG of class "picture"). Every table of songs has the same fixed
//   columns, so that they line up down the page.
// - Results from earlier runs (/report /from=FILE): a song without a
//   measured length (no record of it) says so in its row, its stored
//   length not coloured and not counted in the index; one without
//   findings likewise; a section whose songs have no picture says so
//   once, under its table; what the file's records lack is listed in
//   the section (class "records") and marks its entry incomplete.
// - The head may say where the results come from (id "origin"), shown
//   under the title. The tail holds, first, what the page's notes say
//   (ReportNotes: an interruption, id "interrupted"; problems with the
//   records, id "problems"), then the totals (id "totals") and the index (id "index"):
//   one row per file with a link to its section, its songs, how many have
//   a stored length that cuts the music short, is far from any pass, is
//   unsure or is missing, its warnings that players mind (not the blocks
//   cut at the file's end, which players cut as the reader does), and how
//   far off it is. The rows are ranked in groups, each under a row (class
//   "group") that names it and counts its files: files whose stored
//   lengths cut music short, then those far from any pass, then unsure
//   ones, then those not read, with incomplete results or warnings, then
//   the rest; within a group the furthest off first (frames_off, the song
//   of the file furthest off), then in the order of the run. Each row
//   carries its group (data-group), how far off (data-off) and its number.
//   The page's script adds controls above the index to sort it (by group,
//   by name, in the order of the run) and to show only some groups; the
//   page reads the same without the script. The index comes last in the
//   text, as the page is written while files are done, and is shown
//   first (CSS order).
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
    std::string svg;  // "": none was drawn
    bool measured = true;  // false: nothing is known of its length
    bool checked = true;   // false: nothing is known of its findings
    // What measuring found, as told; "": heard_text with the page's caps.
    std::string heard;
};

struct ReportFile {
    size_t number = 0;  // from 1, in the order of the names
    std::string label;
    std::string author, misc;  // as read
    std::string listing;       // info_listing
    std::vector<std::string> warnings;  // the reader's
    size_t warnings_cut = 0;            // of them, blocks cut at the end of the file (blocks_cut_at_end)
    std::vector<ReportSong> songs;
    std::vector<std::string> record_problems;  // what its earlier runs' records lack
};

// A file's line in the index.
struct ReportEntry {
    size_t number = 0;
    std::string label;
    bool unread = false;
    bool incomplete = false;  // its results are not all known
    size_t songs = 0, looks = 0, missing = 0, unsure = 0;
    size_t warnings = 0;   // that players mind
    size_t differing = 0;  // lengths_differ
    size_t cut_short = 0, far = 0;
    // The song furthest off (frames_off) of those cut short, far, unsure.
    int32_t off_short = 0, off_far = 0, off_unsure = 0;
};

// What the page's top says besides its totals.
struct ReportNotes {
    bool interrupted = false;
    size_t files = 0;  // how many were to be done
    std::vector<std::string> problems;
};

// origin: where the results come from ("": the page's own runs).
std::string report_head(const std::string& title, const std::string& origin = "");
std::string report_file(const ReportFile& file, const emu::Caps& caps);
ReportEntry report_entry(const ReportFile& file);
// A file that could not be read; its entry is unread.
std::string report_unread(size_t number, const std::string& label);
std::string report_tail(const std::vector<ReportEntry>& entries, const ReportNotes& notes = {});

// Whether the stored length and the suggested one are more than a second apart
// (or none is stored where one is suggested).
bool lengths_differ(uint16_t stored, const emu::SongLength& length);

}  // namespace vortil

#endif
