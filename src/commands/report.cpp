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
#include "picture_files.h"
#include "song_check.h"
#include "song_input.h"
#include "song_runs.h"
#endif

namespace vortil {

#if VORTIL_HAVE_EMU

namespace {

// What the page gathers as the files are done.
struct Page {
    std::string text;
    size_t files = 0, songs = 0, differing = 0;
};

class Reported : public FileRun {
public:
    Reported(SongInput in, const emu::Caps& caps, Page& page)
        : in_(std::move(in)), caps_(caps), page_(page), songs_(in_.file.ay.songs.size()) {}
    size_t songs() const override { return songs_.size(); }

    void run_song(size_t song) override {
        const std::string& bytes = in_.file.bytes;
        const AyFile& ay = in_.file.ay;
        const int s = static_cast<int>(song);
        ReportSong& out = songs_[song];
        out.name = ay_text(bytes, ay.songs[song].name);
        out.stored = ay.songs[song].song_length;
        out.length = emu::measure_song(bytes, ay, s, caps_);
        out.findings = findings_of(emu::check_song(bytes, ay, s, caps_), caps_, true).shown;
        out.svg = picture_of(in_.label, bytes, ay, s, out.length, caps_.budget_seconds);
    }

    void finish() override {
        ReportFile file;
        file.label = in_.label;
        file.author = ay_text(in_.file.bytes, in_.file.ay.author);
        file.misc = ay_text(in_.file.bytes, in_.file.ay.misc);
        file.listing = info_listing(in_.label, in_.file.bytes, in_.file.ay);
        for (const ReportSong& s : songs_)
            if (lengths_differ(s.stored, s.length)) ++page_.differing;
        page_.songs += songs_.size();
        file.songs = std::move(songs_);
        page_.text += report_file(file);
        ++page_.files;
    }

private:
    SongInput in_;
    const emu::Caps& caps_;
    Page& page_;
    std::vector<ReportSong> songs_;
};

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
    emu::Caps caps;
    caps.budget_seconds = measuring_budget(settings.budget_seconds);
    Page page;
    page.text = report_head(msg::kReportTitle);
    bool failed = false;
    const size_t count = settings.names.size() - 1;
    run_files_in_order(count, settings.jobs, [&](size_t i) -> std::unique_ptr<FileRun> {
        SongInput in;
        const std::string& name = settings.names[i + 1];
        std::string why;
        if (!load_song_input(name, settings, in, why)) {
            failed = true;
            page.text += report_unread(name);
            ++page.files;
            return nullptr;
        }
        return std::make_unique<Reported>(std::move(in), caps, page);
    });
    page.text += report_tail(page.files, page.songs, page.differing);
    const std::string& out = settings.names[0];
    if (!write_replacing(out, page.text)) {  // opened as given, as the inputs are
        std::fprintf(stderr, msg::kReportNotWritten, controls_escaped(out).c_str(), std::strerror(errno));
        return kExitFailed;
    }
    std::printf(msg::kReportWritten, on_stdout(out, settings.stdout_terminal).c_str(), page.files, page.songs);
    return failed ? kExitFailed : kExitOk;
}

#else  // a build without the Z80 emulation

int run_report(const RunSettings&) {
    std::fprintf(stderr, msg::kEmuUnavailable, "/report");
    return kExitFailed;
}

#endif

}  // namespace vortil
