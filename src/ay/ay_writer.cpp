// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_writer.h"
#include "system_failure.h"

#include <cstring>

#include "ay_image.h"
#include "format.h"
#include "messages.h"
#include "warnings.h"
#include "temp_file.h"

namespace vortil {

// ---- the file -----------------------------------------------------------

namespace {

// Says a failed output operation with its message; the outcome of the run.
Outcome fail_output(const std::string& the_ay_path, const char* message, const Outcome& failed, Console& console) {
    console.err(format(msg::kSystemError, controls_escaped(the_ay_path).c_str(), failed.reason().c_str()));
    console.out(format(message, console.out_shown(the_ay_path).c_str()));
    return failed;
}

}  // namespace

Outcome write_planned_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                              const AyPlan& plan, Console& console, FileIo& io) {
    if (plan.overstretched != 0) {
        const char* why = "a relative pointer does not reach its target";
        console.err(format(msg::kNotWritten, controls_escaped(the_ay_path).c_str(), why));
        return Outcome::failure(Fault::kRefused, why);
    }
    const std::string image = assemble_ay_image(model, plan, code);
    // A temporary that cannot be made or put in place is a file that cannot
    // be created; one that cannot be filled, a file that cannot be written.
    TempFile temp(io);
    auto fail = [&](const char* message, const Outcome& failed) {
        temp.discard();  // gone before the failure is said
        return fail_output(the_ay_path, message, failed, console);
    };
    const Outcome made = temp.create(native_path(the_ay_path), Commit::kReplace);
    if (!made) return fail(msg::kCantCreate, made);
    Outcome written = write_all(io, temp.fd(), image.data(), image.size());
    if (written) written = temp.finish();
    if (!written) return fail(msg::kCantWrite, written);
    const Outcome placed = temp.commit();
    if (!placed) return fail(msg::kCantCreate, placed);
    return {};
}

Outcome write_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path, Console& console,
                      FileIo& io) {
    AyPlan plan;
    plan_ay_file(model, plan);
    console.out(overstretch_warnings(plan));
    return write_planned_ay_file(model, code, the_ay_path, plan, console, io);
}

uint8_t construct_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                          Console& console, FileIo& io) {
    return write_ay_file(model, code, the_ay_path, console, io) ? 0 : 1;
}

}  // namespace vortil
