// SPDX-License-Identifier: GPL-3.0-or-later
#include "build_command.h"

#include <memory>

#include "build.h"
#include "escaping.h"
#include "exit_status.h"
#include "messages.h"

namespace vortil {

int run_build(const RunSettings& settings, Console& console) {
    if (settings.names.empty()) {
        console.err(msg::kBuildNoName);
        return kExitFailed;
    }
    auto model = std::make_unique<Model>();
    BuildStages stages;
    int warned = 0;
    // build_ay sets warned on every ending.
    stages.warned = &warned;
    const BuildResult result = build_ay(*model, settings, console, system_io(), stages);
    // Under strict, a finished build that warned exits with kExitFindings even though the AY file
    // was written.
    if (result == BuildResult::kDone && warned > 0 && settings.strict) {
        console.err(format(msg::kStrictWarnings, controls_escaped(settings.the_ay_path).c_str(), warned));
        return kExitFindings;
    }
    if (result == BuildResult::kDone) return kExitOk;
    // A lost listing: run() names standard output.
    if (const char* closing = closing_message(result)) console.out(closing);
    return kExitFailed;
}

}  // namespace vortil
