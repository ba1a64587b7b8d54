// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack.h"
#include "system_failure.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ay_reader.h"
#include "build.h"
#include "exit_status.h"
#include "auto_length.h"
#include "ay_input.h"
#include "messages.h"
#include "paths.h"
#include "unpack_bytes.h"
#include "song_runs.h"
#include "temp_file.h"
#include "warnings.h"

namespace vortil {

using msg::format;

namespace {

// Whether nothing is at path yet: EEXIST when there is a file to open, or
// a name without one (a symbolic link to nothing).
Outcome nothing_at(FileIo& io, const std::string& path) {
    const int fd = io.open_read(path.c_str());
    if (fd < 0) {
        const Outcome unopened = system_failure();
        if (unopened.error() != ENOENT) return unopened;
        if (!name_taken(path)) return {};
    } else {
        io.close(fd);
    }
    return system_failure(EEXIST);
}

// Why a file could not be made, after its name.
std::string not_written(const Outcome& failed) {
    return failed.error() == EEXIST ? std::string(msg::kUnpackExists)
                                    : format(msg::kUnpackCantWrite, failed.reason().c_str());
}

// A new file at path with bytes, written safely where nothing exists yet,
// and the rollback's once in place; nothing is left behind when it fails.
Outcome create_new(FileIo& io, const std::string& path, const std::string& bytes, Rollback& made) {
    return write_whole_file(io, path, bytes, Commit::kNoReplace, &made);
}

void report(Console& console, const char* format_text, const std::string& path, const std::string& text) {
    console.err(format(format_text, controls_escaped(path).c_str(), controls_escaped(text).c_str()));
}

struct Output {
    std::string name;  // as the description names it
    const std::string* bytes;
};

// The listing of the description as vortil reads it back. Why it failed,
// if it did: nullptr when it was printed. Its songs are not checked: the
// warnings about the AY file were given already.
const char* list_read_back(const RunSettings& settings, Console& console, FileIo& io) {
    auto model = std::make_unique<Model>();
    switch (build_ay(*model, settings, console, io, BuildStages{false, false})) {
        case BuildResult::kDone: return nullptr;
        // A lost listing is a failed run; the run driver names standard output.
        case BuildResult::kListingLost: return msg::kUnpackListingLost;
        default: return msg::kUnpackReadBack;
    }
}

}  // namespace

int run_unpack(const RunSettings& settings, Console& console, FileIo& io, bool ends_the_run) {
    const std::string& ay_path = settings.the_ay_path;
    if (ay_path.empty()) {  // only options on the command line
        console.err(msg::kUnpackNoName);
        return kExitFailed;
    }
    std::string bytes;
    if (const Outcome loaded = load_ay_bytes(io, ay_path, bytes); !loaded) {
        report(console, msg::kUnpackError, ay_path, loaded.reason());
        return kExitFailed;
    }
    const std::string base = ay_path.substr(0, ay_path.size() - std::strlen(".ay"));
    Unpacked unpacked;
    // Running songs takes seconds each: only when asked (/unpack /measure),
    // the songs without a length run first on every core, with /measure's
    // progress line.
    SongRemark remark;
    std::vector<std::string> remarks;
    if (settings.given("measure")) {
        AyFile ay;
        if (read_ay_file(bytes, ay)) {  // an AY file it is not is said by the unpacking below
            std::vector<int> songs;
            for (size_t s = 0; s < ay.songs.size(); ++s)
                if (ay.songs[s].song_length == 0) songs.push_back(static_cast<int>(s));
            remarks.resize(ay.songs.size());
            run_all(console, songs.size(), settings.jobs, [&](size_t j) {
                remarks[static_cast<size_t>(songs[j])] =
                    measured_length_remark(bytes, ay, songs[j], settings.budget_seconds);
            });
        }
        remark = [&remarks](const std::string&, const AyFile&, int song) {
            return static_cast<size_t>(song) < remarks.size() ? remarks[static_cast<size_t>(song)] : std::string();
        };
    }
    if (const Outcome described = unpack_ay_bytes(bytes, ay_path, base, unpacked, remark); !described) {
        report(console, msg::kUnpackError, ay_path, described.reason());
        return kExitFailed;
    }
    Warnings warnings(ay_path, console);  // one count for the run, as a build's
    for (const std::string& warning : unpacked.warnings) warnings.about(warning);

    // The code files first: a description never stands without its files.
    std::vector<Output> outputs;
    for (const UnpackedFile& file : unpacked.files) outputs.push_back({file.name, &file.bytes});
    outputs.push_back({settings.the_ini_path, &unpacked.description});
    for (const Output& output : outputs) {
        if (const Outcome vacant = nothing_at(io, native_path(output.name)); !vacant) {
            report(console, msg::kUnpackError, output.name, not_written(vacant));
            return kExitFailed;
        }
    }
    // What is in place stays only when the run is complete: a failure, or
    // a signal that ends the process, takes every file away again.
    Rollback made(io);
    for (const Output& output : outputs) {
        if (const Outcome created = create_new(io, native_path(output.name), *output.bytes, made); !created) {
            made.roll_back();
            report(console, msg::kUnpackError, output.name, not_written(created));
            return kExitFailed;
        }
    }
    if (settings.show_debug) {
        if (const char* why = list_read_back(settings, console, io)) {
            made.roll_back();
            report(console, msg::kUnpackError, settings.the_ini_path, why);
            return kExitFailed;
        }
    }
    // Complete: when all that is left is to end, with status 0 whatever comes now.
    if (ends_the_run)
        made.keep_to_the_end();
    else
        made.keep();
    return kExitOk;
}

}  // namespace vortil
