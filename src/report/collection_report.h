// SPDX-License-Identifier: GPL-3.0-or-later
// /report's page in pieces (report_head, report_file or report_unread per
// file, report_tail), so that a page of thousands of files is written as
// its files are done. The index comes last in the text and is shown first
// (CSS order); sections off screen are not laid out (content-visibility).
// The page is self-contained: no server, no network, no file beside it.
// The index ranks the files in groups (cut short, far, unsure, trouble,
// the rest), the furthest off first in each; the page's script adds the
// controls that sort it and show some groups, and the page reads the same
// without it.
#ifndef VORTIL_COLLECTION_REPORT_H
#define VORTIL_COLLECTION_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "caps.h"
#include "check_findings.h"
#include "song_length.h"

namespace vortil {

// Every file is a section (id "file-N", from 1): label, texts, the reader's
// warnings, /info's listing (folded), one table of fixed columns with a row
// (class "song") per song (stored length of class "length" coloured by
// agreement_of, what measuring found, the difference, /check's findings)
// and the song's picture (class "picture") under it. From earlier runs a
// song without a record says so, a section without pictures says so once,
// and what the records lack is listed (class "records"). The tail holds the
// notes (ids "interrupted", "problems"), the totals ("totals") and the
// index ("index"), files needing a look first. The page's one script counts
// errors into the root element (data-errors), for the tests.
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
