// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening.h"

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
#include "format.h"
#include "escaping.h"
#include "length_text.h"
#include "picture_files.h"
#include "song_input.h"
#include "song_length.h"
#include "song_runs.h"
#include "warnings.h"
#endif

namespace vortil {

#if VORTIL_HAVE_EMU

using msg::format;

namespace {

bool names_given(const RunSettings& settings, const char* option) {
    if (!settings.names.empty()) return true;
    std::fprintf(stderr, msg::kRunNoName, option, option);
    return false;
}

std::string song_label(const SongInput& in, size_t song) {
    const AySong& s = in.file.ay.songs[song];
    return format(msg::kSongLabel, controls_escaped(in.label).c_str(), static_cast<int>(song),
                  one_line(ay_text(in.file.bytes, s.name)).c_str());
}

// The songs of one file, and what running them found (one Result each).
template <typename Result>
class SongsOf : public FileRun {
public:
    explicit SongsOf(SongInput in) : in_(std::move(in)), results_(in_.file.ay.songs.size()) {}
    size_t songs() const override { return results_.size(); }

protected:
    SongInput in_;
    std::vector<Result> results_;
};

class Measured : public SongsOf<emu::SongLength> {
public:
    Measured(SongInput in, const emu::Caps& caps, bool json, const std::string& svg_dir = "", bool* failed = nullptr)
        : SongsOf(std::move(in)), caps_(caps), json_(json), svg_dir_(svg_dir), failed_(failed), svgs_(results_.size()) {}

    void run_song(size_t song) override {
        results_[song] = emu::measure_song(in_.file.bytes, in_.file.ay, static_cast<int>(song), caps_);
        if (!svg_dir_.empty())  // /svg=DIR: the picture's run, on this song's thread
            svgs_[song] = picture_of(in_.label, in_.file.bytes, in_.file.ay, static_cast<int>(song), results_[song],
                                     caps_.budget_seconds);
    }

    void finish() override {
        for (size_t s = 0; s < svgs_.size() && !svg_dir_.empty(); ++s) {
            const std::string path = svg_dir_ + "/" + picture_name(in_.label, static_cast<int>(s));
            if (write_new_file(native_path(path), svgs_[s])) continue;
            std::fprintf(stderr, msg::kPictureNotWritten, controls_escaped(path).c_str(), std::strerror(errno));
            *failed_ = true;
        }
        if (json_) std::printf(msg::kJsonFile, json_string(in_.label).c_str());
        for (size_t s = 0; s < results_.size(); ++s) {
            const emu::SongLength& l = results_[s];
            if (json_) {
                std::printf("%s", json_song(s == 0, static_cast<int>(s), ay_text(in_.file.bytes, in_.file.ay.songs[s].name), l).c_str());
                continue;
            }
            std::printf("%s%s", song_label(in_, s).c_str(), heard_text(l, caps_).c_str());
            if (l.suggested != emu::kNotFound)
                std::printf(msg::kSuggestLength, time_of(l.suggested).c_str());
            else
                std::printf("%s", msg::kNoSuggestion);
        }
        if (json_) std::printf("%s", msg::kJsonFileEnd);
    }

private:
    const emu::Caps& caps_;
    bool json_;
    std::string svg_dir_;
    bool* failed_;
    std::vector<std::string> svgs_;
};

// What /check found over the files so far.
struct CheckTotals {
    bool any_error = false;
    bool any_warning = false;
};

class Checked : public SongsOf<emu::SongCheck> {
public:
    Checked(SongInput in, const emu::Caps& caps, bool verbose, CheckTotals& totals)
        : SongsOf(std::move(in)), caps_(caps), verbose_(verbose), totals_(totals) {}

    void run_song(size_t song) override {
        results_[song] = emu::check_song(in_.file.bytes, in_.file.ay, static_cast<int>(song), caps_);
    }

    void finish() override {
        int errors = 0, warnings = 0, notes = 0, hidden = 0;
        for (size_t s = 0; s < results_.size(); ++s) {
            const SongFindings found = findings_of(results_[s], caps_, verbose_);
            for (const Finding& f : found.shown) {
                std::printf("%s", song_label(in_, s).c_str());
                std::printf(finding_format(f.level), f.text.c_str());
                ++(f.level == Level::kError ? errors : f.level == Level::kWarning ? warnings : notes);
            }
            hidden += found.hidden_notes;
        }
        if (notes + hidden == 0)
            std::printf(msg::kCheckSummary, controls_escaped(in_.label).c_str(), static_cast<int>(results_.size()),
                        time_of(caps_.check_frames).c_str(), errors, warnings);
        else
            std::printf(msg::kCheckSummaryNotes, controls_escaped(in_.label).c_str(), static_cast<int>(results_.size()),
                        time_of(caps_.check_frames).c_str(), errors, warnings, notes + hidden,
                        hidden > 0 ? msg::kCheckNotesHidden : "");
        totals_.any_error = totals_.any_error || errors > 0;
        totals_.any_warning = totals_.any_warning || warnings > 0;
    }

private:
    const emu::Caps& caps_;
    bool verbose_;
    CheckTotals& totals_;
};

// Opens the files of the command line in turn for run_files_in_order:
// make(input) gives the file's run; a file that cannot be read counts
// as failed.
template <typename Make>
int run_each_file(const RunSettings& settings, Make make) {
    bool failed = false;
    run_files_in_order(settings.names.size(), settings.jobs, [&](size_t i) -> std::unique_ptr<FileRun> {
        SongInput in;
        const bool ok = load_song_input(settings.names[i], settings, in);
        std::fflush(stdout);
        if (!ok) {
            failed = true;
            return nullptr;
        }
        return make(std::move(in));
    });
    return failed ? kExitFailed : kExitOk;
}

}  // namespace

int run_measure(const RunSettings& settings) {
    if (!names_given(settings, "/measure")) return kExitFailed;
    emu::Caps caps;
    caps.budget_seconds = measuring_budget(settings.budget_seconds);
    bool pictures_failed = false;
    const int read = run_each_file(settings, [&](SongInput in) {
        return std::make_unique<Measured>(std::move(in), caps, settings.json != 0, settings.svg_dir, &pictures_failed);
    });
    return pictures_failed ? kExitFailed : read;
}

int run_check(const RunSettings& settings) {
    if (!names_given(settings, "/check")) return kExitFailed;
    const emu::Caps caps;
    CheckTotals totals;
    const int read = run_each_file(settings, [&](SongInput in) {
        return std::make_unique<Checked>(std::move(in), caps, settings.verbose != 0, totals);
    });
    if (read != kExitOk || totals.any_error) return kExitFailed;
    return totals.any_warning ? kExitFindings : kExitOk;
}

#else  // a build without the Z80 emulation

int run_measure(const RunSettings&) {
    std::fprintf(stderr, msg::kEmuUnavailable, "/measure");
    return kExitFailed;
}

int run_check(const RunSettings&) {
    std::fprintf(stderr, msg::kEmuUnavailable, "/check");
    return kExitFailed;
}

#endif

}  // namespace vortil
