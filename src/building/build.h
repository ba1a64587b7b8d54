// SPDX-License-Identifier: GPL-3.0-or-later
// The build pipeline: description read, code files sized, songs checked,
// songlen=auto measured, the model listed, the AY file planned and written,
// each stage once. The command line, unpack's listing, the tests and the
// fuzz targets all build through it; what is written is what was sized and
// measured, whatever becomes of the files meanwhile.
#ifndef VORTIL_BUILD_H
#define VORTIL_BUILD_H

#include <cstdint>
#include <string>

#include "build_settings.h"
#include "file_io.h"
#include "std_console.h"
#include "model.h"

namespace vortil {

// Where a run's messages for standard output go, and how they show names.
OutTo out_to(const BuildSettings& settings);

// Which stages run besides reading and sizing.
struct BuildStages {
    bool check_songs = true;  // warn about songs that players will mishandle
    bool write = true;        // plan and write the AY file
    bool measure_auto = true; // run the songs whose length is songlen=auto and set it
    // When set, the AY file's bytes as they would be written (empty when a
    // pointer does not reach).
    std::string* image = nullptr;
    // When set, how many warnings the build gave (on every ending).
    int* warned = nullptr;
    // When set, the code file that could not be sized, when one could not.
    std::string* failed_code = nullptr;
};

enum class BuildResult : uint8_t {
    kDone,          // every stage asked for ran: the AY file is in place when it was to be written
    kFaulty,        // the description cannot be opened or is faulty
    kCodeMissing,   // a code file cannot be opened
    kCodeTooLong,   // a code file has 65536 bytes or more
    kListingLost,   // standard output failed before anything was written
    kNotWritten,    // a code file changed while it was read, or the writer failed: said why
};

// The closing message on standard output that a result asks for, or
// nullptr for none (the caller says it with the console's out()).
const char* closing_message(BuildResult result);

// console: where every stage speaks; a console of the standard streams
// routed by out_to(settings) in a run.
BuildResult build_ay(Model& model, const BuildSettings& settings, Console& console, FileIo& io = system_io(),
                     BuildStages stages = {});

}  // namespace vortil

#endif
