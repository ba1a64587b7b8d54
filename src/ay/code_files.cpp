// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_files.h"
#include "system_failure.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "ay_format.h"
#include "format.h"
#include "messages.h"
#include "nearest.h"
#include "warnings.h"

namespace vortil {

namespace {

// Reports a code file that cannot be used: "File %s not present" on
// standard output, the system's reason on standard error.
void report_missing_code_file(const char* name, const Outcome& missing, Console& console) {
    console.err(format(msg::kSystemError, controls_escaped(name).c_str(), missing.reason().c_str()));
    console.out(format(msg::kFileNotPresent, console.out_shown(name).c_str()));
}

// The notes about a missing file only ever add words to a failure.

std::string lowered(std::string text) {
    for (char& c : text) c = ascii_lower(c);
    return text;
}

bool is_absolute(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':') return true;  // a drive
#endif
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// Where the last component of a path begins ("/" or "\\" before it).
size_t last_component(const std::string& path) { return path.find_last_of("/\\") + 1; }

// A file in dir ("" for the working directory) named as name in another
// letter case, or else the one nearest to it (in any case) that a typo
// could explain; "" for none. Of several as near, the first in byte order,
// so the note is the same on every run.
std::string near_file(const std::string& dir, const std::string& name, bool& other_case) {
    std::vector<std::string> names;
    if (!directory_names(dir, names)) return std::string();
    const std::string wanted = lowered(name);
    std::string best;
    size_t best_distance = kFar;
    for (const std::string& found : names) {
        if (found == name) continue;  // a link to nothing
        const std::string key = lowered(found);
        const size_t distance = key == wanted ? 0 : edit_distance(key, wanted);
        if (distance != 0 && !near_enough(distance, wanted)) continue;
        if (distance > best_distance || (distance == best_distance && found >= best)) continue;
        if (path_kind(dir.empty() ? found : dir + "/" + found) == PathKind::kDirectory) continue;
        best = found;
        best_distance = distance;
    }
    other_case = best_distance == 0;
    return best;
}

// Where the description's line named a code file that cannot be opened,
// where it was looked for, and the file that was likely meant: one beside
// the description (code file names are relative to the working directory,
// not to it), or one in the folder looked in whose name differs in letter
// case or by a typo.
void note_missing_code_file(const Model& model, uint16_t i, const std::string& description,
                            const DescriptionLines* lines, int error, Console& console) {
    const unsigned long line = lines == nullptr ? 0 : lines->file[i];
    if (description.empty() || line == 0) return;
    auto note = [&](const std::string& text) {
        console.err(format(msg::kNoteAt, controls_escaped(description).c_str(), line, controls_escaped(text).c_str()));
    };
    const std::string name = model.filename_list[i];
    const std::string path = native_path(name);
    const std::string cwd = is_absolute(path) ? std::string() : working_directory();
    const size_t description_dir = last_component(description);  // 0 without a folder
    if (cwd.empty()) {
        note(format(msg::kNoteLookedFor, name.c_str()));
    } else {
        const bool separated = cwd.back() == '/' || cwd.back() == '\\';
        note(format(msg::kNoteLookedForRelative, name.c_str(), (cwd + (separated ? "" : "/") + path).c_str(),
                    cwd.c_str(), description_dir > 0 ? msg::kNoteNotDescriptionFolder : ""));
    }
    if (error != ENOENT) return;  // it is there, but cannot be used

    const std::string beside = description.substr(0, description_dir) + name;
    if (description_dir > 0 && !is_absolute(path) && path_kind(native_path(beside)) == PathKind::kRegular) {
        note(format(msg::kNoteBesideDescription, beside.c_str()));
        return;
    }
    const size_t name_start = last_component(path);
    bool other_case = false;
    const std::string found = near_file(path.substr(0, name_start), path.substr(name_start), other_case);
    if (found.empty()) return;
    const std::string meant = name.substr(0, last_component(name)) + found;
    note(format(other_case ? msg::kNoteOtherCase : msg::kNoteNearName, meant.c_str()));
}

// Reads a used code file whole into bytes through one descriptor, closed
// before it returns. Never reads more than one byte past the size the file
// had when opened: enough to see that it grew.
Outcome read_code_file(const Model& model, uint16_t i, std::string& bytes, FileIo& io) {
    const int fd = io.open_read(native_path(model.filename_list[i]).c_str());
    if (fd < 0) return system_failure();
    Outcome sizing;
    const int64_t size = io.regular_size(fd);
    if (size < 0) {
        sizing = system_failure();
    } else if (size > ay_block::kMaxLength) {
        sizing = Outcome::failure(Fault::kTooLong, msg::kWhyFileTooLong);
    } else {
        // One byte past the size tells a file that grew while it was read.
        bytes.clear();
        sizing = read_up_to(io, fd, static_cast<size_t>(size) + 1, bytes);
        if (sizing && bytes.size() != static_cast<size_t>(size))
            sizing = Outcome::failure(Fault::kChanged, msg::kWhyFileChanged);
        if (!sizing) bytes.clear();
    }
    io.close(fd);  // read-only, and read already: nothing to lose if closing fails
    return sizing;
}

}  // namespace

Outcome size_code_files(Model& model, CodeFiles& code, Console& console, FileIo& io,
                        const std::string& description, const DescriptionLines* lines) {
    for (uint16_t i = 0; i < model.top_file; ++i) {
        if (!model.filename_used[i]) continue;
        const char* name = model.filename_list[i];
        const Outcome sizing = read_code_file(model, i, code.content[i], io);
        if (sizing.fault() == Fault::kSystem) {
            report_missing_code_file(name, sizing, console);
            // The notes after the message they explain.
            note_missing_code_file(model, i, description, lines, sizing.error(), console);
        } else if (!sizing) {
            const char* message = sizing.fault() == Fault::kTooLong ? msg::kFileTooLong : msg::kFileChanged;
            console.out(format(message, console.out_shown(name).c_str()));
        }
        if (!sizing) {
            code.failed = name;
            return sizing;
        }
        model.filename_len[i] = static_cast<uint16_t>(code.content[i].size());
    }
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        SONG_struct& song = model.SONG[x];
        for (int y = 0; y < kSlots; ++y) {
            uint16_t file = song.code_name_poi[y];
            song.len[y] = file == kNoFile ? 0 : model.filename_len[file];
        }
    }
    return {};
}

Sizing find_all_lengths(Model& model, CodeFiles& code, Console& console, FileIo& io,
                        const std::string& description, const DescriptionLines* lines) {
    const Outcome sized = size_code_files(model, code, console, io, description, lines);
    switch (sized.fault()) {
        case Fault::kNone: return Sizing::kOk;
        case Fault::kTooLong: return Sizing::kTooLong;
        case Fault::kChanged: return Sizing::kChanged;
        default: return Sizing::kMissing;
    }
}

}  // namespace vortil
