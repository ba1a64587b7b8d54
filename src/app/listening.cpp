// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening.h"

#include <cstdio>

#include "exit_status.h"
#include "json.h"
#include "messages.h"
#include "warnings.h"

#if VORTIL_HAVE_EMU
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "check_findings.h"
#include "command_line.h"
#include "line_syntax.h"
#include "song_length.h"
#include "terminal.h"
#include "unpack.h"
#endif

namespace vortil {

#if VORTIL_HAVE_EMU

using msg::format;

// This build has the emulation, so /measure, /check and songlen=auto can run songs.
bool can_run_songs() { return true; }

namespace {

// Frames are clamped to 0 to 65535 before length_as_time, so a negative or oversized count still
// prints as a time. For example, 70000 frames show as 65535 frames, which is 131070 hundredths,
// shown as 21:50.7.
std::string time_of(int32_t frames) {
    return length_as_time(static_cast<uint16_t>(std::clamp<int32_t>(frames, 0, 0xFFFF)));
}

// The silent and nothing outcomes report the cap that stopped the run (caps.silence_frames,
// caps.max_frames), not a value of the song. kRefused, and any value outside the enum, falls out
// of the switch to the refused text.
std::string heard_text(const emu::SongLength& length, const emu::Caps& caps) {
    switch (length.heard) {
        case emu::Heard::kLoop:
            return format(msg::kHeardLoop, static_cast<long>(length.loop_start), time_of(length.loop_start).c_str(),
                          static_cast<long>(length.loop_frames), time_of(length.loop_frames).c_str());
        case emu::Heard::kEnd:
            return format(msg::kHeardEnd, static_cast<long>(length.end_frame), time_of(length.end_frame).c_str());
        case emu::Heard::kSilent: return format(msg::kHeardSilent, time_of(caps.silence_frames).c_str());
        case emu::Heard::kNothing: return format(msg::kHeardNothing, time_of(caps.max_frames).c_str());
        case emu::Heard::kRefused: break;
    }
    return msg::kHeardRefused;
}

// The one-word outcome for JSON output; as in heard_text, anything not matched ends as "refused".
const char* heard_word(emu::Heard heard) {
    switch (heard) {
        case emu::Heard::kLoop: return "loop";
        case emu::Heard::kEnd: return "end";
        case emu::Heard::kSilent: return "silent";
        case emu::Heard::kNothing: return "nothing";
        case emu::Heard::kRefused: break;
    }
    return "refused";
}

// A song name on one line of output: control characters become "?".
std::string one_line(const std::string& text) {
    std::string out = text;
    // Bytes from 0x80 up are left as they are.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// kNotFound becomes JSON null rather than its number, so a missing loop, end or suggestion reads
// as absent.
std::string json_frames(int32_t frames) { return frames == emu::kNotFound ? "null" : std::to_string(frames); }

// The songs of one file, ready to run.
struct Input {
    std::string label;  // the file as its messages name it
    std::string bytes;
    AyFile ay;
    // Set only as the last step of load_input, so every early return leaves the input unreadable,
    // and song_jobs gives it no jobs.
    bool ok = false;
};

// Compares the last three characters after lowering ASCII capitals only, so "song.AY" counts; a
// name shorter than three characters never does.
bool is_ay_name(const std::string& name) {
    if (name.size() < 3) return false;
    std::string end = name.substr(name.size() - 3);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".ay";
}

Input load_input(const std::string& name, const RunSettings& settings) {
    Input in;
    if (is_ay_name(name)) {
        in.label = name;
        // The whole file is read, up to kAyMaxFileSize; load sets errno to EFBIG when the file is
        // longer, which selects the too-big message.
        if (!load(system_io(), native_path(name), static_cast<size_t>(kAyMaxFileSize), in.bytes)) {
            // errno is saved at once, before the calls that build the message can change it.
            const int error = errno;
            std::fprintf(stderr, msg::kUnpackError, controls_escaped(name).c_str(),
                         error == EFBIG ? msg::kAyTooBig : format(msg::kUnpackCantRead, std::strerror(error)).c_str());
            return in;
        }
    } else {
        // A description gets its own settings: both paths come from the name with its extension
        // cut, and of the options only show_debug is carried over.
        RunSettings description;
        std::string base = name;
        strip_extension(base);
        description.the_ini_path = base + ".ini";
        description.the_ay_path = base + ".ay";
        description.show_debug = settings.show_debug;
        in.label = description.the_ini_path;
        BuildStages stages;
        // Nothing is written; the assembled image is expected in in.bytes through stages.image,
        // and a done build that leaves it empty is reported as not assembled.
        stages.write = false;
        stages.measure_auto = false;  // every song is measured here anyway
        stages.image = &in.bytes;
        auto model = std::make_unique<Model>();
        const BuildResult result = build_ay(*model, description, system_io(), stages);
        if (result != BuildResult::kDone) {
            // A failed build has printed its own messages; only the closing line for its result is
            // added here.
            if (const char* closing = closing_message(result)) std::printf("%s", closing);
            return in;
        }
        if (in.bytes.empty()) {
            std::fprintf(stderr, msg::kNotAssembled, controls_escaped(in.label).c_str());
            return in;
        }
    }
    std::string why;
    // Both kinds of input end here: the bytes are read as an AY file, and its warnings are
    // reported under the input's label.
    if (!read_ay_file(in.bytes, in.ay, why)) {
        std::fprintf(stderr, msg::kUnpackError, controls_escaped(in.label).c_str(), why.c_str());
        return in;
    }
    Warnings warnings(in.label);
    for (const std::string& warning : in.ay.warnings) warnings.about(warning);
    in.ok = true;
    return in;
}

// One Input per name, in command-line order and with unreadable ones included, so the printing
// loops can walk files and jobs in step.
std::vector<Input> load_inputs(const RunSettings& settings) {
    std::vector<Input> inputs;
    for (const std::string& name : settings.names) inputs.push_back(load_input(name, settings));
    // Flushes what the builds printed, so it comes out before the jobs start and before the
    // results that follow.
    std::fflush(stdout);
    return inputs;
}

// Runs job(0) to job(count - 1) on one thread per core, with a progress
// line on standard error when it is a terminal.
void run_jobs(size_t count, const std::function<void(size_t)>& job) {
    const bool progress = count > 0 && stderr_is_terminal();
    // Each thread claims indexes with next++, so every index below count is handed out once,
    // whichever thread gets it. job must tolerate running on several threads at once; the callers
    // keep that by writing only their own result slot.
    std::atomic<size_t> next{0};
    size_t done = 0;
    std::mutex lock;
    auto work = [&]() {
        for (size_t i = next++; i < count; i = next++) {
            job(i);
            if (!progress) continue;
            std::lock_guard<std::mutex> hold(lock);
            // done and the progress print are under the lock, so the count rises by one at a time
            // and lines do not interleave.
            std::fprintf(stderr, msg::kProgress, ++done, count);
        }
    };
    // hardware_concurrency can report 0 when unknown; at least one thread is used.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    // The calling thread is one of the workers, so min(cores, count) - 1 helpers start. For
    // example, 8 cores and 3 jobs give 2 helpers, while 0 or 1 job gives none.
    for (size_t t = 1; t < std::min(cores, count); ++t) helpers.emplace_back(work);
    work();
    // All helpers are joined before returning, so every result slot is filled when the caller
    // reads it.
    for (std::thread& helper : helpers) helper.join();
    if (progress) std::fprintf(stderr, msg::kProgressClear, "");
}

// Every song of every readable input, in order.
struct SongJob {
    size_t input;
    int song;
};
// Jobs are ordered by file, then by song, skipping unreadable inputs; the printing loops rely on
// this by advancing their own j through the same order.
std::vector<SongJob> song_jobs(const std::vector<Input>& inputs) {
    std::vector<SongJob> jobs;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].ok) continue;
        for (size_t s = 0; s < inputs[i].ay.songs.size(); ++s) jobs.push_back({i, static_cast<int>(s)});
    }
    return jobs;
}

std::string song_label(const Input& in, int song) {
    const AySong& s = in.ay.songs[static_cast<size_t>(song)];
    return format(msg::kSongLabel, controls_escaped(in.label).c_str(), song, one_line(ay_text(in.bytes, s.name)).c_str());
}

// Without a file name there is nothing to run: the message names the option and the call returns
// false.
bool names_given(const RunSettings& settings, const char* option) {
    if (!settings.names.empty()) return true;
    std::fprintf(stderr, msg::kRunNoName, option, option);
    return false;
}

}  // namespace

int run_measure(const RunSettings& settings) {
    if (!names_given(settings, "/measure")) return kExitFailed;
    const std::vector<Input> inputs = load_inputs(settings);
    const std::vector<SongJob> jobs = song_jobs(inputs);
    const emu::Caps caps;
    std::vector<emu::SongLength> lengths(jobs.size());
    // Each job writes only lengths[j], its own slot, so the threads share nothing they change.
    run_jobs(jobs.size(), [&](size_t j) {
        lengths[j] = emu::measure_song(inputs[jobs[j].input].bytes, inputs[jobs[j].input].ay, jobs[j].song, caps);
    });
    int status = kExitOk;
    size_t j = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        // An unreadable input fails the run, but the other files are still printed; its songs took
        // no jobs, so j is not advanced.
        if (!in.ok) {
            status = kExitFailed;
            continue;
        }
        if (settings.json) std::printf(msg::kJsonFile, json_string(in.label).c_str());
        for (size_t s = 0; s < in.ay.songs.size(); ++s, ++j) {
            const emu::SongLength& l = lengths[j];
            const int song = static_cast<int>(s);
            if (settings.json) {
                // A comma separates each song from the one before it within the file's JSON, and
                // missing frame values print as null.
                std::printf(msg::kJsonSong, s == 0 ? "" : ",", song, json_string(ay_text(in.bytes, in.ay.songs[s].name)).c_str(),
                            heard_word(l.heard), json_frames(l.loop_start).c_str(), json_frames(l.loop_frames).c_str(),
                            json_frames(l.end_frame).c_str(), json_frames(l.suggested).c_str(),
                            static_cast<long>(l.frames_run));
                continue;
            }
            std::printf("%s%s", song_label(in, song).c_str(), heard_text(l, caps).c_str());
            // A suggestion is printed as a time; without one, a fixed line says so.
            if (l.suggested != emu::kNotFound)
                std::printf(msg::kSuggestLength, time_of(l.suggested).c_str());
            else
                std::printf("%s", msg::kNoSuggestion);
        }
        if (settings.json) std::printf("%s", msg::kJsonFileEnd);
    }
    return status;
}

int run_check(const RunSettings& settings) {
    if (!names_given(settings, "/check")) return kExitFailed;
    const std::vector<Input> inputs = load_inputs(settings);
    const std::vector<SongJob> jobs = song_jobs(inputs);
    const emu::Caps caps;
    std::vector<emu::SongCheck> checks(jobs.size());
    run_jobs(jobs.size(), [&](size_t j) {
        checks[j] = emu::check_song(inputs[jobs[j].input].bytes, inputs[jobs[j].input].ay, jobs[j].song, caps);
    });
    bool any_error = false, any_warning = false;
    size_t j = 0;
    for (const Input& in : inputs) {
        if (!in.ok) {
            any_error = true;
            continue;
        }
        int errors = 0, warnings = 0, notes = 0, hidden = 0;
        for (size_t s = 0; s < in.ay.songs.size(); ++s, ++j) {
            // verbose decides whether notes are shown; notes that are left out are only counted in
            // hidden_notes.
            const SongFindings found = findings_of(checks[j], caps, settings.verbose != 0);
            for (const Finding& f : found.shown) {
                std::printf("%s", song_label(in, static_cast<int>(s)).c_str());
                std::printf(finding_format(f.level), f.text.c_str());
                // The counter incremented is picked by level: anything that is neither an error
                // nor a warning counts as a note.
                ++(f.level == Level::kError ? errors : f.level == Level::kWarning ? warnings : notes);
            }
            hidden += found.hidden_notes;
        }
        // The plain summary is used only when no note was shown or hidden; with hidden notes, the
        // summary adds that some were left out.
        if (notes + hidden == 0)
            std::printf(msg::kCheckSummary, in.label.c_str(), static_cast<int>(in.ay.songs.size()),
                        time_of(caps.check_frames).c_str(), errors, warnings);
        else
            std::printf(msg::kCheckSummaryNotes, in.label.c_str(), static_cast<int>(in.ay.songs.size()),
                        time_of(caps.check_frames).c_str(), errors, warnings, notes + hidden,
                        hidden > 0 ? msg::kCheckNotesHidden : "");
        // Counts accumulate over every file, while each summary shows only its own file's counts.
        any_error = any_error || errors > 0;
        any_warning = any_warning || warnings > 0;
    }
    // An error or an unreadable input outranks warnings: the result is failed, then kExitUsage for
    // warnings only, else ok.
    return any_error ? kExitFailed : any_warning ? kExitUsage : kExitOk;
}

void measure_auto_lengths(Model& model, const std::string& ay_bytes, Warnings& warnings,
                          std::vector<std::string>& measured) {
    AyFile ay;
    std::string why;
    // When the bytes do not read, nothing is measured, and measured is left as it was.
    if (!read_ay_file(ay_bytes, ay, why)) return;  // the file this model makes: it reads
    std::vector<int> songs;
    // Songs 0 to no_of_songs are taken, inclusive, but none past what the reader found, and only
    // those whose length is songlen=auto.
    for (int x = 0; x <= model.AYhead.no_of_songs && static_cast<size_t>(x) < ay.songs.size(); ++x)
        if (model.SONG[x].songlen_auto) songs.push_back(x);
    const emu::Caps caps;
    std::vector<emu::SongLength> lengths(songs.size());
    run_jobs(songs.size(), [&](size_t j) { lengths[j] = emu::measure_song(ay_bytes, ay, songs[j], caps); });
    // measured gets one entry per model song, empty for every song that was not measured.
    measured.assign(static_cast<size_t>(model.AYhead.no_of_songs) + 1, std::string());
    for (size_t j = 0; j < songs.size(); ++j) {
        const int x = songs[j];
        const std::string heard = heard_text(lengths[j], caps);
        measured[static_cast<size_t>(x)] = heard;
        if (lengths[j].suggested != emu::kNotFound) {
            // The suggestion is clamped into the 16-bit songlen.
            model.SONG[x].songlen = static_cast<uint16_t>(std::clamp<int32_t>(lengths[j].suggested, 0, 0xFFFF));
            continue;
        }
        // With no suggestion, the length is 0, and the warning, with the outcome text, points at
        // the song's own newsong line.
        model.SONG[x].songlen = 0;
        warnings.at(model.song_line[x], format(msg::kAutoLength, x, heard.c_str()));
    }
}

// Measures one song with the default caps; the remark combines the outcome and the suggested time,
// or is empty when there is no suggestion.
std::string measured_length_remark(const std::string& bytes, const AyFile& ay, int song) {
    const emu::Caps caps;
    const emu::SongLength length = emu::measure_song(bytes, ay, song, caps);
    if (length.suggested == emu::kNotFound) return "";
    return format(msg::kRemarkMeasured, heard_text(length, caps).c_str(), time_of(length.suggested).c_str());
}

#else  // a build without the Z80 emulation

// Without the emulation no song can run; callers learn it here.
bool can_run_songs() { return false; }

// The message names the option, and the run fails even when file names were given.
int run_measure(const RunSettings&) {
    std::fprintf(stderr, msg::kEmuUnavailable, "/measure");
    return kExitFailed;
}

int run_check(const RunSettings&) {
    std::fprintf(stderr, msg::kEmuUnavailable, "/check");
    return kExitFailed;
}

// Leaves the model's lengths and measured untouched.
void measure_auto_lengths(Model&, const std::string&, Warnings&, std::vector<std::string>&) {}

std::string measured_length_remark(const std::string&, const AyFile&, int) { return ""; }

#endif

}  // namespace vortil
