// SPDX-License-Identifier: GPL-3.0-or-later
#include "build.h"

#include <cstdio>

#include "ay_writer.h"
#include "code_files.h"
#include "debug_listing.h"
#include "description_reader.h"

namespace vortil {

// Stages run in a fixed order: the description is read, the code files sized, the songs checked
// and the listing printed when asked, and only then the AY file written. A description that fails
// to read ends the run before any code file is opened.
BuildResult build_ay(Model& model, const RunSettings& settings, FileIo& io, BuildStages stages) {
    if (read_ini_file(model, settings.the_ini_path) != 0) return BuildResult::kFaulty;
    HeldFiles held;
    const Sizing sizing = find_all_lengths(model, held, io);
    if (sizing == kSizingOk && stages.check_songs) warn_about_songs(model, settings.the_ini_path);
    // The listing is printed even when sizing failed, so it shows the model before that failure is
    // returned.
    if (settings.show_debug) debug_output(model);
    if (sizing == kSizingMissing) return BuildResult::kCodeMissing;
    if (sizing != kSizingOk) return BuildResult::kCodeTooLong;
    // A lost listing means a failed run: write nothing.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        close_code_files(held, io);
        return BuildResult::kListingLost;
    }
    if (!stages.write) {
        close_code_files(held, io);
        return BuildResult::kDone;
    }
    return construct_ay_file(model, held, settings.the_ay_path, io) == 0 ? BuildResult::kDone
                                                                          : BuildResult::kNotWritten;
}

}  // namespace vortil
