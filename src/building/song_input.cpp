// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_input.h"

#include <memory>

#include "format.h"
#include "messages.h"
#include "paths.h"
#include "warnings.h"

namespace vortil {

namespace {

// A closing message as a reason: without its line end.
std::string reason_of(const char* closing) {
    // Every trailing line end is dropped: "abc\n\n" becomes "abc".
    std::string why = closing;
    while (!why.empty() && why.back() == '\n') why.pop_back();
    return why;
}

// The reason names a code file that failed, as a JSON error record carries
// the reason alone.
Outcome build_in_memory(const std::string& name, const BuildSettings& settings, Console& console, SongInput& in) {
    // A fresh settings set: only the listing and output routing are copied, and both paths come
    // from the base strip_extension leaves.
    BuildSettings description;
    std::string base = name;
    strip_extension(base);
    description.the_ini_path = base + ".ini";
    description.the_ay_path = base + ".ay";
    description.show_debug = settings.show_debug;
    description.stdout_terminal = settings.stdout_terminal;
    description.stdout_json = settings.stdout_json;
    // The label is set before building, so every failure message below names the description.
    in.label = description.the_ini_path;
    BuildStages stages;
    // Nothing is written; the bytes the writer would produce land in in.file.bytes instead.
    stages.write = false;
    stages.measure_auto = false;  // every song is run anyway
    stages.image = &in.file.bytes;
    std::string failed_code;
    stages.failed_code = &failed_code;
    auto model = std::make_unique<Model>();
    const BuildResult result = build_ay(*model, description, console, system_io(), stages);
    // A result without a closing message (too long, lost listing, not written) takes
    // kInputNotBuilt as its reason; only kCodeTooLong maps to kTooLong, every other failure to
    // kRefused.
    if (result != BuildResult::kDone) {
        const char* closing = closing_message(result);
        if (closing != nullptr) console.out(closing);
        std::string why = closing != nullptr ? reason_of(closing) : reason_of(msg::kInputNotBuilt);
        if (!failed_code.empty()) why += " (" + failed_code + ")";
        return Outcome::failure(result == BuildResult::kCodeTooLong ? Fault::kTooLong : Fault::kRefused, why);
    }
    // kDone with no bytes happens when the plan is overstretched: build_ay then leaves the image
    // empty.
    if (in.file.bytes.empty()) {
        console.err(msg::format(msg::kNotAssembled, controls_escaped(in.label).c_str()));
        return Outcome::failure(Fault::kRefused, msg::kWhyNotAssembled);
    }
    return Outcome();
}

}  // namespace

Outcome load_song_input(const std::string& name, const BuildSettings& settings, Console& console, SongInput& in) {
    if (is_ay_name(name)) {
        in.label = name;
        // An AY file's bytes come from disk; its own outcome is returned unchanged after being
        // said.
        if (const Outcome opened = open_ay_file(system_io(), name, in.file); !opened) {
            console.err(msg::format(msg::kUnpackError, controls_escaped(name).c_str(), opened.reason().c_str()));
            return opened;
        }
    } else if (path_kind(native_path(name)) == PathKind::kDirectory) {
        // A folder is said to be one, not taken for a missing description.
        in.label = name;
        console.err(msg::format(msg::kUnpackError, controls_escaped(name).c_str(), msg::kInputIsAFolder));
        return Outcome::failure(Fault::kRefused, msg::kInputIsAFolder);
    } else {
        if (const Outcome built = build_in_memory(name, settings, console, in); !built) return built;
        // Built bytes are parsed the same way, so both routes fill in.file.ay.
        if (const Outcome read = read_ay_file(in.file.bytes, in.file.ay); !read) {
            console.err(msg::format(msg::kUnpackError, controls_escaped(in.label).c_str(), read.reason().c_str()));
            return read;
        }
    }
    // Reaching here, either route has left the read's warnings in in.file.ay, said under the
    // input's label.
    Warnings warnings(in.label, console);
    for (const std::string& warning : in.file.ay.warnings) warnings.about(warning);
    return Outcome();
}

// Mirrors the naming load_song_input uses, so callers can name the file it reads.
std::string input_path(const std::string& name) {
    if (is_ay_name(name)) return name;
    std::string base = name;
    strip_extension(base);
    return base + ".ini";
}

}  // namespace vortil
