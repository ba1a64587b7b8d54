// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include <cstdio>

#include "exit_status.h"
#include "messages.h"

#if VORTIL_HAVE_EMU
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "auto_length.h"
#include "check_findings.h"
#include "collection_report.h"
#include "escaping.h"
#include "file_io.h"
#include "info_text.h"
#include "paths.h"
#include "song_hearing.h"
#include "song_input.h"
#include "song_runs.h"
#include "temp_file.h"
#endif

namespace vortil {

#if VORTIL_HAVE_EMU

namespace {

// The page, written into its temporary as the files are done, one file's
// part at a time; the counts for its last lines.
class Page {
public:
    Page() : temp_(system_io()) {}
    // The temporary beside the page, made before any song runs.
    bool open(const std::string& name) { return temp_.create(name, Commit::kReplace); }
    void add(const std::string& text) {
        if (error_ == 0 && !write_all(system_io(), temp_.fd(), text.data(), text.size())) error_ = errno;
    }
    // The page put in place: false with errno set.
    bool close() {
        if (error_ == 0 && temp_.finish() && temp_.commit()) return true;
        const int error = error_ != 0 ? error_ : errno;
        temp_.discard();
        errno = error;
        return false;
    }
    std::vector<ReportEntry> entries;  // one per file done, for the index
    size_t songs = 0;

private:
    TempFile temp_;
    int error_ = 0;  // the first write that failed
};

class Reported : public FileRun {
public:
    Reported(SongInput in, const emu::Caps& caps, Page& page)
        : in_(std::move(in)), caps_(caps), page_(page), songs_(in_.file.ay.songs.size()) {}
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
        out.findings = findings_of(heard.check, caps_, true).shown;
        out.svg = std::move(heard.svg);
    }

    void finish() override {
        ReportFile file;
        file.number = page_.entries.size() + 1;
        file.label = in_.label;
        file.author = ay_text(in_.file.bytes, in_.file.ay.author);
        file.misc = ay_text(in_.file.bytes, in_.file.ay.misc);
        file.listing = info_listing(in_.label, in_.file.bytes, in_.file.ay);
        file.warnings = in_.file.ay.warnings;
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

// A name as a path, for comparing: "./" and doubled separators dropped.
std::string plain_path(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool starts = out.empty() || out.back() == '/';
        if (name[i] == '/' && !out.empty() && out.back() == '/') continue;
        if (starts && name[i] == '.' && i + 1 < name.size() && name[i + 1] == '/') {
            ++i;
            continue;
        }
        out += name[i];
    }
    return out;
}

}  // namespace

int run_report(const RunSettings& settings) {
    if (settings.names.empty() || !is_page_name(settings.names[0])) {
        std::fprintf(stderr, msg::kReportNotHtml,
                     settings.names.empty() ? "no name" : controls_escaped(settings.names[0]).c_str());
        return kExitFailed;
    }
    if (settings.names.size() < 2) {
        std::fprintf(stderr, "%s", msg::kReportNoFiles);
        return kExitFailed;
    }
    const std::string& out = settings.names[0];  // opened as given, as the inputs are
    for (size_t i = 1; i < settings.names.size(); ++i)
        if (plain_path(settings.names[i]) == plain_path(out)) {
            std::fprintf(stderr, msg::kReportPageIsInput, controls_escaped(out).c_str());
            return kExitFailed;
        }
    // The page's place is tried before any song runs.
    Page page;
    if (!page.open(out)) {
        std::fprintf(stderr, msg::kReportNotWritten, controls_escaped(out).c_str(), std::strerror(errno));
        return kExitFailed;
    }
    const emu::Caps caps = run_caps(settings.budget_seconds);
    // Standard output has the one line: what a build would say there goes
    // to standard error.
    RunSettings quiet = settings;
    quiet.stdout_json = true;
    page.add(report_head(msg::kReportTitle));
    bool failed = false;
    const size_t count = settings.names.size() - 1;
    run_files_in_order(count, settings.jobs, [&](size_t i) -> std::unique_ptr<FileRun> {
        SongInput in;
        const std::string& name = settings.names[i + 1];
        std::string why;
        if (!load_song_input(name, quiet, in, why)) {
            failed = true;
            return std::make_unique<Unread>(name, page);
        }
        return std::make_unique<Reported>(std::move(in), caps, page);
    });
    page.add(report_tail(page.entries));
    if (!page.close()) {
        std::fprintf(stderr, msg::kReportNotWritten, controls_escaped(out).c_str(), std::strerror(errno));
        return kExitFailed;
    }
    std::printf(msg::kReportWritten, on_stdout(out, settings.stdout_terminal).c_str(),
                msg::counted(page.entries.size(), msg::kFiles).c_str(), msg::counted(page.songs, msg::kSongs).c_str());
    return failed ? kExitFailed : kExitOk;
}

#else  // a build without the Z80 emulation

int run_report(const RunSettings&) {
    std::fprintf(stderr, msg::kEmuUnavailable, "/report");
    return kExitFailed;
}

#endif

}  // namespace vortil
