// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening.h"

#include "exit_status.h"
#include "messages.h"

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
#include "song_check.h"
#include "song_hearing.h"
#include "song_length.h"
#include "song_runs.h"
#include "warnings.h"

namespace vortil {

using msg::format;

namespace {

// Returns true when at least one file name was given; otherwise it prints the no-name message,
// with the mode's option filled into both of its places, and the caller ends the run with
// kExitFailed.
bool names_given(const RunSettings& settings, Console& console, const char* option) {
    if (!settings.names.empty()) return true;
    console.err(format(msg::kRunNoName, option, option));
    return false;
}

// "FILE: song N "NAME": ", the file and song names as standard output
// carries them (as they are on a pipe, escaped on a terminal).
std::string song_label(const SongInput& in, size_t song, bool terminal) {
    // The song's entry in the parsed file; its name is text inside the file's bytes, read through
    // ay_text.
    const AySong& s = in.file.ay.songs[song];
    return format(msg::kSongLabel, on_stdout(in.label, terminal).c_str(), static_cast<int>(song),
                  on_stdout(ay_text(in.file.bytes, s.name), terminal).c_str());
}

// A song with no frame found gives JSON null and any other count its decimal digits, so 250
// becomes "250".
std::string json_or_null(int32_t frames) { return frames == emu::kNotFound ? "null" : std::to_string(frames); }

// The songs of one file, and what running them found (one Result each).
template <typename Result>
class SongsOf : public FileRun {
public:
    // results_ is sized from in_ after in_ has been moved in, because members start in their
    // declared order; results_ must stay declared after in_. Its size is the song count that
    // songs() reports, so run_song only gets indexes below it.
    SongsOf(SongInput in, Console& console)
        : console_(console), in_(std::move(in)), results_(in_.file.ay.songs.size()) {}
    size_t songs() const override { return results_.size(); }
    size_t bytes() const override { return in_.file.bytes.size(); }

protected:
    Console& console_;
    SongInput in_;
    std::vector<Result> results_;
};

// A file that was not run, in its place among the others: with /json its
// error record (its message was said when it failed).
class NotRun : public FileRun {
public:
    NotRun(std::string label, std::string why, Console& console)
        : label_(std::move(label)), why_(std::move(why)), console_(console) {}
    // No songs, so run_song is never called and only finish matters; it is made only when /json is
    // given.
    size_t songs() const override { return 0; }
    void run_song(size_t) override {}
    void finish() override {
        console_.result(format(msg::kJsonFileError, json_string(label_).c_str(), json_string(why_).c_str()));
    }

private:
    std::string label_, why_;
    Console& console_;
};

// Keeps one measured length per song and, with /svg=DIR, that song's picture, and writes both out
// in finish once every song has run.
class Measured : public SongsOf<emu::SongLength> {
public:
    Measured(SongInput in, Console& console, const emu::Caps& caps, const RunSettings& settings,
             std::string picture_base, bool& pictures_failed)
        : SongsOf(std::move(in), console), caps_(caps), json_(settings.json != 0), terminal_(settings.stdout_terminal),
          svg_dir_(settings.svg_dir), picture_base_(std::move(picture_base)), failed_(pictures_failed),
          svgs_(results_.size()) {}

    // The length is always asked for, and a picture only when a folder was given; otherwise each
    // svgs_ entry stays empty and finish writes nothing.
    void run_song(size_t song) override {
        // /svg=DIR: the picture from the same run.
        Hearing wants;
        wants.length = true;
        wants.picture = !svg_dir_.empty();
        HeardSong heard =
            hear_song(in_.label, in_.file.bytes, in_.file.ay, static_cast<int>(song), caps_, wants);
        results_[song] = heard.length;
        svgs_[song] = std::move(heard.svg);
    }

    void finish() override {
        // The loop's condition also checks the folder, so without /svg it never runs. A picture
        // that cannot be written is reported and sets the shared failed flag, but the remaining
        // pictures and the listing still go out.
        for (size_t s = 0; s < svgs_.size() && !svg_dir_.empty(); ++s) {
            const std::string path = svg_dir_ + "/" + picture_name(picture_base_, static_cast<int>(s));
            const Outcome written = write_replacing(path, svgs_[s]);  // DIR as given, as the inputs; an earlier run's replaced
            if (written) continue;
            console_.err(format(msg::kPictureNotWritten, controls_escaped(path).c_str(), written.reason().c_str()));
            failed_ = true;
        }
        // With /json the text opens with the file's record; json_song is told whether it is the
        // first song (s == 0), and kJsonFileEnd closes the record after the last one.
        std::string out = json_ ? format(msg::kJsonFile, json_string(in_.label).c_str()) : std::string();
        for (size_t s = 0; s < results_.size(); ++s) {
            const emu::SongLength& l = results_[s];
            if (json_) {
                out += json_song(s == 0, static_cast<int>(s), ay_text(in_.file.bytes, in_.file.ay.songs[s].name), l);
                continue;
            }
            out += song_label(in_, s, terminal_) + heard_text(l, caps_);
            // Each song line ends in the suggested length, or the no-suggestion text when the
            // length is kNotFound.
            out += l.suggested != emu::kNotFound ? format(msg::kSuggestLength, time_of(l.suggested).c_str())
                                                 : std::string(msg::kNoSuggestion);
        }
        if (json_) out += msg::kJsonFileEnd;
        console_.result(out);
    }

private:
    const emu::Caps& caps_;
    bool json_;
    bool terminal_;
    std::string svg_dir_;
    std::string picture_base_;
    bool& failed_;
    std::vector<std::string> svgs_;
};

// What /check found over the files so far.
struct CheckTotals {
    bool any_error = false;
    bool any_warning = false;
};

class Checked : public SongsOf<emu::SongCheck> {
public:
    Checked(SongInput in, Console& console, const emu::Caps& caps, const RunSettings& settings, CheckTotals& totals)
        : SongsOf(std::move(in), console),
          caps_(caps),
          verbose_(settings.verbose != 0),
          json_(settings.json != 0),
          terminal_(settings.stdout_terminal),
          totals_(totals) {}

    void run_song(size_t song) override {
        results_[song] = emu::check_song(in_.file.bytes, in_.file.ay, static_cast<int>(song), caps_);
    }

    void finish() override {
        int errors = 0, warnings = 0, notes = 0, hidden = 0;
        std::string out, songs;
        // JSON carries every finding; the lines keep notes for /verbose.
        std::vector<SongFindings> all(results_.size());
        // Notes are kept for every song when /verbose or /json is given; held_tone_findings then
        // looks across all the file's songs together, so it runs only after every song's own
        // findings exist.
        for (size_t s = 0; s < results_.size(); ++s) all[s] = findings_of(results_[s], caps_, verbose_ || json_);
        held_tone_findings(results_, caps_, all);
        for (size_t s = 0; s < results_.size(); ++s) {
            const SongFindings& found = all[s];
            if (json_)
                songs += format(msg::kCheckJsonSong, s == 0 ? "" : ",", static_cast<int>(s),
                                json_string(ay_text(in_.file.bytes, in_.file.ay.songs[s].name)).c_str(),
                                results_[s].sound ? "true" : "false", json_or_null(results_[s].first_sound).c_str(),
                                static_cast<long>(results_[s].frames_run));
            // In JSON the findings are joined with a comma before each one but the first (k == 0).
            for (size_t k = 0; k < found.shown.size(); ++k) {
                const Finding& f = found.shown[k];
                if (json_)
                    songs += format(msg::kCheckJsonFinding, k == 0 ? "" : ",", level_word(f.level), json_string(f.text).c_str());
                else
                    out += song_label(in_, s, terminal_) + format(msg::kCheckFinding, level_word(f.level), f.text.c_str());
                // The level picks which counter the increment goes to: an error raises errors, a
                // warning raises warnings, and anything else counts as a note.
                ++(f.level == Level::kError ? errors : f.level == Level::kWarning ? warnings : notes);
            }
            if (json_) songs += msg::kCheckJsonSongEnd;
            hidden += found.hidden_notes;
        }
        const std::string label = on_stdout(in_.label, terminal_);
        // The JSON file record carries the totals in its header, so the songs' records are
        // gathered in songs first and put after the header once the counts are known.
        if (json_)
            out = format(msg::kCheckJsonFile, json_string(in_.label).c_str(), static_cast<long>(caps_.check_frames), errors,
                         warnings, notes) + songs + msg::kJsonFileEnd;
        else if (notes + hidden == 0)
            out += format(msg::kCheckSummary, label.c_str(), msg::counted(results_.size(), msg::kSongs).c_str(),
                          time_of(caps_.check_frames).c_str(), errors, warnings);
        else
            out += format(msg::kCheckSummaryNotes, label.c_str(), msg::counted(results_.size(), msg::kSongs).c_str(),
                          time_of(caps_.check_frames).c_str(), errors, warnings, notes + hidden,
                          hidden > 0 ? msg::kCheckNotesHidden : "");
        console_.result(out);
        // The totals are raised after this file's output, from its error and warning counts only;
        // notes never change the exit status.
        totals_.any_error = totals_.any_error || errors > 0;
        totals_.any_warning = totals_.any_warning || warnings > 0;
    }

private:
    const emu::Caps& caps_;
    bool verbose_;
    bool json_;
    bool terminal_;
    CheckTotals& totals_;
};

// Opens the files of the command line in turn for run_files_in_order:
// make(input) gives the file's run; a file that cannot be read counts
// as failed (with /json it keeps its place, as its error record).
template <typename Make>
int run_each_file(const RunSettings& settings, Console& console, Make make) {
    bool failed = false;
    // A file whose input cannot be loaded sets failed. Without /json it returns nullptr; with
    // /json a NotRun keeps its place in the output, labelled with the given name when loading
    // found no label.
    run_files_in_order(console, settings.names.size(), settings.jobs, [&](size_t i) -> std::unique_ptr<FileRun> {
        SongInput in;
        const Outcome loaded = load_song_input(settings.names[i], settings, console, in);
        console.flush();
        if (!loaded) {
            failed = true;
            if (!settings.json) return nullptr;
            return std::make_unique<NotRun>(in.label.empty() ? settings.names[i] : in.label, loaded.reason(), console);
        }
        return make(std::move(in), i);
    });
    return failed ? kExitFailed : kExitOk;
}

}  // namespace

int run_measure(const RunSettings& settings, Console& console) {
    if (!names_given(settings, console, "/measure")) return kExitFailed;
    // The folder is made where it is missing, and tried before any song runs.
    if (!settings.svg_dir.empty() && path_kind(settings.svg_dir) == PathKind::kNothing)
        static_cast<void>(make_directory(settings.svg_dir));  // where it cannot be, the try says why
    if (!settings.svg_dir.empty()) {
        const Outcome takes = folder_takes_files(settings.svg_dir);
        if (!takes) {
            console.err(format(msg::kPictureFolderUnusable, controls_escaped(settings.svg_dir).c_str(),
                               takes.reason().c_str()));
            return kExitFailed;
        }
    }
    const emu::Caps caps = run_caps(settings.budget_seconds);
    // The picture names' bases come from all the names at once and are indexed by the file's place
    // i in the list.
    const std::vector<std::string> bases = picture_bases(settings.names);
    bool pictures_failed = false;
    const int read = run_each_file(settings, console, [&](SongInput in, size_t i) {
        return std::make_unique<Measured>(std::move(in), console, caps, settings, bases[i], pictures_failed);
    });
    // A picture that could not be written makes the whole run fail even when every file was read;
    // otherwise the reading's status stands.
    return pictures_failed ? kExitFailed : read;
}

int run_check(const RunSettings& settings, Console& console) {
    if (!names_given(settings, console, "/check")) return kExitFailed;
    const emu::Caps caps = run_caps(settings.budget_seconds);
    CheckTotals totals;
    const int read = run_each_file(settings, console, [&](SongInput in, size_t) {
        return std::make_unique<Checked>(std::move(in), console, caps, settings, totals);
    });
    // A file that could not be read or any error gives kExitFailed, warnings alone give
    // kExitFindings, and otherwise kExitOk.
    if (read != kExitOk || totals.any_error) return kExitFailed;
    return totals.any_warning ? kExitFindings : kExitOk;
}

}  // namespace vortil
