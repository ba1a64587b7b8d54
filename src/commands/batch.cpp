// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch.h"


#include "paths.h"
#include "exit_status.h"
#include "info.h"
#include "messages.h"
#include "unpack.h"

namespace vortil {

namespace {

// Runs one_file on every name and ends with the summary when there were
// several.
template <typename OneFile>
int each_file(const RunSettings& settings, Console& console, const char* done_word, OneFile one_file) {
    // failed counts names whose one_file returned false.
    size_t failed = 0;
    for (const std::string& name : settings.names) {
        if (!one_file(name)) ++failed;
        console.flush();  // each file's output before the next file's messages
    }
    const size_t files = settings.names.size();
    // With three files and one failure, the summary gets 3, 2, the done word and 1.
    if (files > 1) console.err(msg::format(msg::kBatchSummary, files, files - failed, done_word, failed));
    // One failure makes the whole batch fail.
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int run_unpack_files(const RunSettings& settings, Console& console) {
    // Zero or one name runs unpack on the settings as parsed, without the per-file copy below.
    if (settings.names.size() <= 1) return run_unpack(settings, console);
    return each_file(settings, console, msg::kBatchUnpacked, [&settings, &console](const std::string& name) {
        // Each name gets its own settings copy, its paths derived as parse_params derives them, so
        // no file's paths leak into another's run.
        RunSettings one = settings;
        std::string base = name;
        strip_extension(base);
        one.the_ay_path = base + ".ay";
        one.the_ini_path = base + ".ini";
        one.names = {name};
        // The element's address tells the last name, which alone gets true in run_unpack's last
        // argument.
        return run_unpack(one, console, system_io(), &name == &settings.names.back()) == kExitOk;
    });
}

int run_info(const RunSettings& settings, Console& console) {
    if (settings.names.empty()) {
        console.err(msg::kInfoNoName);
        return kExitFailed;
    }
    return each_file(settings, console, msg::kBatchListed,
                     [&](const std::string& name) { return print_info(name, settings, console); });
}

}  // namespace vortil
