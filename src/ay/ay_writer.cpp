// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_writer.h"
#include "system_failure.h"

#include <cerrno>
#include <cstring>

#include "ay_image.h"
#include "format.h"
#include "messages.h"
#include "warnings.h"
#include "temp_file.h"

namespace vortil {

// ---- the file -----------------------------------------------------------

namespace {

// Reports a failed output operation with its message; the result of the run.
uint8_t fail_output(const std::string& the_ay_path, const char* message, int error, Console& console) {
    console.err(format(msg::kSystemError, controls_escaped(the_ay_path).c_str(), system_reason(error).c_str()));
    console.out(format(message, console.out_shown(the_ay_path).c_str()));
    return 1;
}

uint8_t write_planned(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                      const AyPlan& plan, Console& console, FileIo& io) {
    if (plan.overstretched != 0) {
        console.err(format(msg::kNotWritten, controls_escaped(the_ay_path).c_str(),
                           "a relative pointer does not reach its target"));
        return 1;
    }
    const std::string image = assemble_ay_image(model, plan, code);
    switch (write_whole_file(io, native_path(the_ay_path), image, Commit::kReplace)) {
        case WholeFile::kWritten: break;
        case WholeFile::kNotWritten: return fail_output(the_ay_path, msg::kCantWrite, errno, console);
        case WholeFile::kNotCreated:
        case WholeFile::kNotPlaced: return fail_output(the_ay_path, msg::kCantCreate, errno, console);
    }
    return 0;
}

}  // namespace

uint8_t construct_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                          Console& console, FileIo& io) {
    AyPlan plan;
    plan_ay_file(model, plan);
    console.out(overstretch_warnings(plan));
    return write_planned(model, code, the_ay_path, plan, console, io);
}

uint8_t construct_planned_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                                  const AyPlan& plan, Console& console, FileIo& io) {
    return write_planned(model, code, the_ay_path, plan, console, io);
}

}  // namespace vortil
