// SPDX-License-Identifier: GPL-3.0-or-later
// What earlier runs found, read back from the lines /measure /json and
// /check /json printed: one document per file, so that /report can show
// a collection's results without running a song again.
//
// Contract: EarlierRuns::read takes the whole text of one source (a file,
// or standard input) and its name for messages. Each line that is not
// blank must be one JSON object (strict RFC 8259, nothing after it), a
// record of one of those runs:
// - {"format":1,"file":F,"songs":[...]} whose songs carry "heard": a
//   measure record, each song's fields as /measure /json writes them;
// - {"format":1,"file":F,"frames_each":N,...,"songs":[...]} whose songs
//   carry "findings": a check record;
// - {"format":1,"file":F,"error":WHY}: the earlier run could not read F.
// Songs must come in order from 0; frame counts are whole numbers from 0
// to a day of frames (no run measures more). A line holds at most about a
// million values, so that reading it costs a small multiple of its
// length; a key given twice in one object, or a file name that holds a
// NUL byte (which names no file), makes the line no record. Strings give
// back the bytes they were written from (\udc80 to \udcff are the bytes
// 0x80 to 0xff, as the tool writes bytes that are no UTF-8). A line that is not such a record is a
// problem (its source, its line number and why, in one line) and is
// otherwise skipped; everything else is kept. Records are kept per file,
// by the name exactly as "file" gives it (looked up by hashing, so that
// many files cost no more than their records), in the order files first
// appear; a later record of the same kind for a file replaces the earlier
// (a later run). /measure /json does not say that a loop was heard only
// nearly: near_percent stays 0 unless a song's record has the field
// "near_percent" (a whole number 0 to 100). Records carry no picture.
// Nothing here prints, reads a file or runs a song.
#ifndef VORTIL_EARLIER_RUNS_H
#define VORTIL_EARLIER_RUNS_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "check_findings.h"
#include "song_length.h"

namespace vortil {

struct EarlierSong {
    std::string name;  // as the record gives it
    emu::SongLength length;
    std::vector<Finding> findings;
};

struct EarlierFile {
    std::string file;  // as the records name it
    bool measured = false;
    bool checked = false;
    std::vector<EarlierSong> measured_songs;  // from its measure record
    std::vector<EarlierSong> checked_songs;   // from its check record
    std::string error;  // an error record's reason, the latest; "" where none
};

struct RecordProblem {
    std::string source;
    size_t line = 0;  // from 1
    std::string why;
};

class EarlierRuns {
public:
    void read(const std::string& source, const std::string& text);
    const std::vector<EarlierFile>& files() const { return files_; }
    const std::vector<RecordProblem>& problems() const { return problems_; }
    // The records of a file by its name as the records give it; nullptr
    // when there are none.
    const EarlierFile* find(const std::string& file) const;
    // The records of the first file whose name is path spelled otherwise
    // (plain_path); nullptr when there are none.
    const EarlierFile* find_path(const std::string& path) const;

private:
    EarlierFile& kept(const std::string& file);  // the file's records, new ones where it has none

    std::vector<EarlierFile> files_;
    std::unordered_map<std::string, size_t> by_name_;  // index into files_
    std::unordered_map<std::string, size_t> by_path_;  // by plain_path, the first file
    std::vector<RecordProblem> problems_;
};

}  // namespace vortil

#endif
