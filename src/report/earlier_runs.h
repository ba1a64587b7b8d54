// SPDX-License-Identifier: GPL-3.0-or-later
// What earlier runs found, read back from the lines /measure /json and
// /check /json printed, so that /report can show a collection's results
// without running a song. A line that is no such record is a problem (said
// with its source and line) and is skipped; a later record of a kind for a
// file replaces an earlier one.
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

// Each line that is not blank is one JSON object (strict RFC 8259): a
// measure record (songs carry "heard"), a check record ("frames_each",
// songs carry "findings") or an error record ("error"). Songs come in order
// from 0; strings give back the bytes they were written from (\udc80 to
// \udcff are the bytes 0x80 to 0xff). A loop counts as heard nearly only
// where a song's record has "near_percent". Records carry no picture.
// What reading costs stays a small multiple of the text: a line holds at
// most about a million values, files and keys are found through hashes.
// Frame counts are at most a day of frames (no run measures more), and a
// file name holding a NUL byte (which names no file) makes no record.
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
