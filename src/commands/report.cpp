// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include "exit_status.h"
#include "messages.h"
#include "system_failure.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "auto_length.h"
#include "check_findings.h"
#include "collection_report.h"
#include "earlier_runs.h"
#include "escaping.h"
#include "file_io.h"
#include "info_text.h"
#include "length_text.h"
#include "paths.h"
#include "song_hearing.h"
#include "song_input.h"
#include "song_runs.h"
#include "temp_file.h"
#include "terminal.h"

namespace vortil {

namespace {

// The page, written into its temporary as the files are done, one file's
// part at a time; the counts for its last lines.
class Page {
public:
    Page() : temp_(system_io()) {}
    // The temporary beside the page, made before any song runs.
    Outcome open(const std::string& name) { return temp_.create(name, Commit::kReplace); }
    void add(const std::string& text) {
        if (written_) written_ = write_all(system_io(), temp_.fd(), text.data(), text.size());
    }
    // The page put in place, or why the first step that failed did.
    Outcome close() {
        if (written_) written_ = temp_.finish();
        if (written_) written_ = temp_.commit();
        if (!written_) temp_.discard();
        return written_;
    }
    // No page: the one there, if any, stays as it was.
    void discard() { temp_.discard(); }
    std::vector<ReportEntry> entries;  // one per file done, for the index
    size_t songs = 0;
    ReportNotes notes;

private:
    TempFile temp_;
    Outcome written_;  // the first write that failed
};

class Reported : public FileRun {
public:
    Reported(SongInput in, const emu::Caps& caps, Page& page)
        : in_(std::move(in)), caps_(caps), page_(page), songs_(in_.file.ay.songs.size()), checks_(songs_.size()) {}
    size_t songs() const override { return songs_.size(); }
    size_t bytes() const override { return in_.file.bytes.size(); }

    void run_song(size_t song) override {
        const std::string& bytes = in_.file.bytes;
        const AyFile& ay = in_.file.ay;
        ReportSong& out = songs_[song];
        out.name = ay_text(bytes, ay.songs[song].name);
        out.stored = ay.songs[song].song_length;
        // One run: measured, checked and drawn.
        Hearing wants;
        wants.length = wants.check = wants.picture = true;
        HeardSong heard = hear_song(in_.label, bytes, ay, static_cast<int>(song), caps_, wants);
        out.length = heard.length;
        checks_[song] = heard.check;
        out.svg = std::move(heard.svg);
    }

    void finish() override {
        // Findings of the songs together: some are the file's.
        std::vector<SongFindings> found(checks_.size());
        for (size_t s = 0; s < checks_.size(); ++s) found[s] = findings_of(checks_[s], caps_, true);
        held_tone_findings(checks_, caps_, found);
        for (size_t s = 0; s < checks_.size(); ++s) songs_[s].findings = std::move(found[s].shown);
        checks_.clear();
        ReportFile file;
        file.number = page_.entries.size() + 1;
        file.label = in_.label;
        file.author = ay_text(in_.file.bytes, in_.file.ay.author);
        file.misc = ay_text(in_.file.bytes, in_.file.ay.misc);
        file.listing = info_listing(in_.label, in_.file.bytes, in_.file.ay);
        file.warnings = in_.file.ay.warnings;
        file.warnings_cut = blocks_cut_at_end(in_.file.ay);
        page_.songs += songs_.size();
        file.songs = std::move(songs_);
        page_.add(report_file(file, caps_));
        page_.entries.push_back(report_entry(file));
    }

private:
    SongInput in_;
    const emu::Caps& caps_;
    Page& page_;
    std::vector<ReportSong> songs_;
    std::vector<emu::SongCheck> checks_;  // until the file is finished
};

// A file whose results come from earlier runs' records: read again for
// what it holds (cheap), no song run. Its songs are counted through the
// runs as done at once, so that the progress line counts them.
class Reused : public FileRun {
public:
    Reused(SongInput in, const EarlierFile* records, Page& page, bool& failed, Console& console)
        : in_(std::move(in)), records_(records), page_(page), failed_(failed), console_(console) {}
    size_t songs() const override { return in_.file.ay.songs.size(); }
    size_t bytes() const override { return in_.file.bytes.size(); }
    void run_song(size_t) override {}

    void finish() override {
        const std::string& bytes = in_.file.bytes;
        const AyFile& ay = in_.file.ay;
        ReportFile file;
        file.number = page_.entries.size() + 1;
        file.label = in_.label;
        file.author = ay_text(bytes, ay.author);
        file.misc = ay_text(bytes, ay.misc);
        file.listing = info_listing(in_.label, bytes, ay);
        file.warnings = ay.warnings;
        file.warnings_cut = blocks_cut_at_end(ay);
        std::vector<std::string> names;
        for (const AySong& song : ay.songs) names.push_back(ay_text(bytes, song.name));
        std::vector<std::string>& problems = file.record_problems;
        const bool measured = records_ != nullptr && records_->measured &&
                              matches("/measure", records_->measured_songs, names, problems);
        const bool checked = records_ != nullptr && records_->checked &&
                             matches("/check", records_->checked_songs, names, problems);
        if (records_ == nullptr) {
            problems.push_back(msg::kRecordNone);
        } else if (!records_->error.empty() && (!records_->measured || !records_->checked)) {
            problems.push_back(msg::format(msg::kRecordEarlierError, records_->error.c_str()));
        } else {
            if (!records_->measured) problems.push_back(msg::kRecordNoMeasure);
            if (!records_->checked) problems.push_back(msg::kRecordNoCheck);
        }
        for (size_t s = 0; s < ay.songs.size(); ++s) {
            ReportSong song;
            song.name = names[s];
            song.stored = ay.songs[s].song_length;
            song.measured = measured;
            song.checked = checked;
            if (measured) {
                song.length = records_->measured_songs[s].length;
                // The record does not give the budget its run had.
                if (song.length.heard == emu::Heard::kBudget)
                    song.heard = msg::format(msg::kHeardBudgetEarlier, time_of(song.length.frames_run).c_str());
            }
            if (checked) song.findings = records_->checked_songs[s].findings;
            file.songs.push_back(std::move(song));
        }
        for (const std::string& problem : problems) {
            console_.err(msg::format(msg::kReportFromFileProblem, controls_escaped(in_.label).c_str(),
                                     controls_escaped(problem).c_str()));
            page_.notes.problems.push_back(in_.label + ": " + problem);
            failed_ = true;
        }
        page_.songs += file.songs.size();
        page_.add(report_file(file, emu::Caps()));
        page_.entries.push_back(report_entry(file));
    }

private:
    // Whether a record's songs are the file's as it is now.
    static bool matches(const char* run, const std::vector<EarlierSong>& songs, const std::vector<std::string>& names,
                        std::vector<std::string>& problems) {
        if (songs.size() != names.size()) {
            problems.push_back(msg::format(msg::kRecordOtherSongs, run, msg::counted(songs.size(), msg::kSongs).c_str(),
                                           names.size()));
            return false;
        }
        for (size_t s = 0; s < songs.size(); ++s)
            if (songs[s].name != names[s]) {
                problems.push_back(msg::format(msg::kRecordOtherName, run, s, json_string(songs[s].name).c_str()));
                return false;
            }
        return true;
    }

    SongInput in_;
    const EarlierFile* records_;
    Page& page_;
    bool& failed_;
    Console& console_;
};

// A file that could not be read, in its place among the others.
class Unread : public FileRun {
public:
    Unread(std::string name, Page& page) : name_(std::move(name)), page_(page) {}
    size_t songs() const override { return 0; }
    void run_song(size_t) override {}
    void finish() override {
        ReportEntry entry;
        entry.number = page_.entries.size() + 1;
        entry.label = name_;
        entry.unread = true;
        page_.add(report_unread(entry.number, name_));
        page_.entries.push_back(entry);
    }

private:
    std::string name_;
    Page& page_;
};

// The records of a file named on the command line: by the name its
// messages give it, by the name as given, or by the same path.
const EarlierFile* records_of(const EarlierRuns& runs, const std::string& label, const std::string& name) {
    if (const EarlierFile* f = runs.find(label)) return f;
    if (const EarlierFile* f = runs.find(name)) return f;
    if (const EarlierFile* f = runs.find_path(label)) return f;
    return runs.find_path(name);
}

// The sources of /from=FILE read in order; false when one cannot be read
// (said on standard error).
bool read_earlier(const std::vector<std::string>& sources, EarlierRuns& runs, Console& console) {
    constexpr size_t kLargest = size_t{1} << 30;
    for (const std::string& source : sources) {
        std::string text;
        // A file's size is looked at before it is read; standard input is
        // read up to a byte past the limit, which tells it is too long.
        Outcome read = source == "-" ? read_up_to(system_io(), 0, kLargest + 1, text)
                                     : read_whole_file(system_io(), native_path(source), kLargest, text);
        if (read && text.size() > kLargest) read = system_failure(EFBIG);
        if (!read) {
            console.err(msg::format(msg::kReportFromUnread, controls_escaped(source).c_str(), read.reason().c_str()));
            return false;
        }
        runs.read(source == "-" ? msg::kReportFromStdin : source, text);
    }
    return true;
}

// Whether the page, where a file is there already, is the file of an
// input (the one its name reads) or of a source of records, through
// whatever name or link: the message that says so, or nullptr.
const char* page_over_input(const std::string& out, const std::vector<std::string>& names,
                            const std::vector<std::string>& sources) {
    FileIdentity page;
    if (!file_identity(native_path(out), page)) return nullptr;  // nothing there yet: nothing to lose
    const auto is_page = [&page](const std::string& path) {
        FileIdentity id;
        return file_identity(native_path(path), id) && id == page;
    };
    for (const std::string& source : sources)
        if (source != "-" && is_page(source)) return msg::kReportPageIsSource;
    for (const std::string& name : names)
        if (is_page(input_path(name))) return msg::kReportPageIsInput;
    return nullptr;
}

std::string sources_named(const std::vector<std::string>& sources) {
    std::string out;
    for (const std::string& source : sources) out += (out.empty() ? "" : ", ") + (source == "-" ? std::string(msg::kReportFromStdin) : source);
    return out;
}

}  // namespace

int run_report(const RunSettings& settings, Console& console) {
    if (settings.names.empty() || !is_page_name(settings.names[0])) {
        console.err(msg::format(msg::kReportNotHtml,
                                settings.names.empty() ? "no name" : controls_escaped(settings.names[0]).c_str()));
        return kExitFailed;
    }
    const bool reusing = !settings.from.empty();
    if (settings.names.size() < 2 && !reusing) {
        console.err(msg::kReportNoFiles);
        return kExitFailed;
    }
    const std::string& out = settings.names[0];  // opened as given, as the inputs are
    for (size_t i = 1; i < settings.names.size(); ++i)
        if (plain_path(settings.names[i]) == plain_path(out)) {
            console.err(msg::format(msg::kReportPageIsInput, controls_escaped(out).c_str()));
            return kExitFailed;
        }
    // Earlier results: read whole before the page is begun (they are small
    // beside the songs they stand for). The command line picks the files
    // and their order; without any, every file the records name.
    EarlierRuns earlier;
    std::vector<std::string> names(settings.names.begin() + 1, settings.names.end());
    bool failed = false;
    if (reusing) {
        if (settings.budget_seconds != 0) console.err(msg::kReportBudgetUnused);
        if (!read_earlier(settings.from, earlier, console)) return kExitFailed;
        for (const RecordProblem& p : earlier.problems())
            console.err(msg::format(
                msg::kRecordSaid,
                controls_escaped(msg::format(msg::kRecordLine, p.source.c_str(), p.line, p.why.c_str())).c_str()));
        failed = !earlier.problems().empty();
        if (names.empty())
            for (const EarlierFile& f : earlier.files()) names.push_back(f.file);
        if (names.empty()) {
            console.err(msg::format(msg::kReportFromEmpty, controls_escaped(sources_named(settings.from)).c_str()));
            failed = true;
        }
    }
    // The page goes over no file it reports on nor any source of records,
    // whatever name or link leads there.
    if (const char* over = page_over_input(out, names, settings.from)) {
        console.err(msg::format(over, controls_escaped(out).c_str()));
        return kExitFailed;
    }
    // The page's place is tried before any song runs.
    Page page;
    if (const Outcome opened = page.open(out); !opened) {
        console.err(msg::format(msg::kReportNotWritten, controls_escaped(out).c_str(), opened.reason().c_str()));
        return kExitFailed;
    }
    for (const RecordProblem& p : earlier.problems())
        page.notes.problems.push_back(msg::format(msg::kRecordLine, p.source.c_str(), p.line, p.why.c_str()));
    const emu::Caps caps = run_caps(settings.budget_seconds);
    // Standard output has the one line: what a build would say there goes
    // to standard error.
    RunSettings quiet = settings;
    quiet.stdout_json = true;
    OutToErr quiet_console(console);
    page.add(reusing ? report_head(msg::kReportFromTitle,
                                   msg::format(msg::kReportFromNote, sources_named(settings.from).c_str()))
                     : report_head(msg::kReportTitle));
    RunFiles how;
    how.doing = reusing ? msg::kProgressReading : msg::kProgressRunning;
    // Ctrl-C: the page of the files done so far, said so at its top (or
    // none when none was done), and the run ends as interrupted.
    how.interrupted = [&](size_t done) {
        if (done == 0) {
            page.discard();
            console.err(msg::format(msg::kReportInterruptedNone, controls_escaped(out).c_str()));
            end_as_interrupted();
        }
        page.notes.interrupted = true;
        page.notes.files = names.size();
        page.add(report_tail(page.entries, page.notes));
        if (const Outcome closed = page.close())
            console.err(msg::format(msg::kReportInterruptedSaid, controls_escaped(out).c_str(),
                                    msg::counted(done, msg::kFiles).c_str(), names.size()));
        else
            console.err(msg::format(msg::kReportNotWritten, controls_escaped(out).c_str(), closed.reason().c_str()));
        end_as_interrupted();
    };
    run_files_in_order(console, names.size(), settings.jobs, [&](size_t i) -> std::unique_ptr<FileRun> {
        SongInput in;
        const std::string& name = names[i];
        if (!load_song_input(name, quiet, quiet_console, in)) {
            failed = true;
            return std::make_unique<Unread>(name, page);
        }
        if (reusing) {
            const EarlierFile* records = records_of(earlier, in.label, name);
            return std::make_unique<Reused>(std::move(in), records, page, failed, console);
        }
        return std::make_unique<Reported>(std::move(in), caps, page);
    }, how);
    page.add(report_tail(page.entries, page.notes));
    if (const Outcome closed = page.close(); !closed) {
        console.err(msg::format(msg::kReportNotWritten, controls_escaped(out).c_str(), closed.reason().c_str()));
        return kExitFailed;
    }
    console.result(msg::format(msg::kReportWritten, on_stdout(out, settings.stdout_terminal).c_str(),
                               msg::counted(page.entries.size(), msg::kFiles).c_str(),
                               msg::counted(page.songs, msg::kSongs).c_str()));
    return failed ? kExitFailed : kExitOk;
}

}  // namespace vortil
