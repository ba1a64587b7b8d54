// SPDX-License-Identifier: GPL-3.0-or-later
#include "build.h"

#include "ay_image.h"
#include "ay_writer.h"
#include "code_files.h"
#include "debug_listing.h"
#include "description_reader.h"
#include "auto_length.h"
#include "format.h"
#include "messages.h"
#include "song_warnings.h"
#include "warnings.h"

namespace vortil {

const char* closing_message(BuildResult result) {
    switch (result) {
        case BuildResult::kFaulty: return msg::kIniError;
        case BuildResult::kCodeMissing: return msg::kCodeFilesMissing;
        default: return nullptr;
    }
}

OutTo out_to(const BuildSettings& settings) {
    return settings.stdout_json ? OutTo::kStderr : settings.stdout_terminal ? OutTo::kTerminal : OutTo::kPipe;
}

namespace {

bool any_auto_length(const Model& model) {
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x)
        if (model.SONG[x].songlen_auto) return true;
    return false;
}

}  // namespace

BuildResult build_ay(Model& model, const BuildSettings& settings, Console& console, FileIo& io, BuildStages stages) {
    // One sink for the run: its limit counts the warnings of every stage.
    Warnings warnings(settings.the_ini_path, console);
    struct Told {  // how many warnings were given, on every ending
        const Warnings& warnings;
        int* to;
        ~Told() {
            if (to != nullptr) *to = warnings.count();
        }
    } told{warnings, stages.warned};
    // Where the description wrote each part, for the messages of every stage.
    DescriptionLines lines{};
    if (!read_description(model, lines, settings.the_ini_path, warnings, io)) return BuildResult::kFaulty;
    // Each code file is read here once; every later stage uses these bytes.
    CodeFiles code;
    const Outcome sized = size_code_files(model, code, console, io, settings.the_ini_path, &lines);
    if (stages.failed_code != nullptr) *stages.failed_code = code.failed;
    if (sized && stages.check_songs) warn_about_songs(model, lines, warnings);
    // Measuring runs the AY file as players load it: it is assembled in
    // memory first. The lengths change no position, so the plan made with
    // them differs only in those words, and it is the one written.
    const bool measure = sized && stages.measure_auto && any_auto_length(model);
    std::vector<std::string> measured;
    AyPlan plan;
    bool planned = false;
    if (measure || (sized && stages.image != nullptr)) {
        plan_ay_file(model, plan);
        console.out(overstretch_warnings(plan));
        planned = true;
        std::string image;
        if (!plan.overstretched) {
            image = assemble_ay_image(model, plan, code);
            if (measure) {
                measure_auto_lengths(model, lines, image, warnings, measured, settings.jobs, settings.budget_seconds);
                plan = AyPlan{};
                plan_ay_file(model, plan);
                image.replace(0, plan.head.bytes().size(),
                              reinterpret_cast<const char*>(plan.head.bytes().data()), plan.head.bytes().size());
            }
        }
        if (stages.image != nullptr) *stages.image = std::move(image);
    }
    if (settings.show_debug) debug_output(model, console, measured);
    if (sized.fault() == Fault::kTooLong) return BuildResult::kCodeTooLong;
    if (sized.fault() == Fault::kChanged) return BuildResult::kNotWritten;
    if (!sized) return BuildResult::kCodeMissing;
    // A lost listing means a failed run: write nothing.
    if (!console.flushed()) return BuildResult::kListingLost;
    if (!stages.write) return BuildResult::kDone;
    const Outcome written = planned ? write_planned_ay_file(model, code, settings.the_ay_path, plan, console, io)
                                    : write_ay_file(model, code, settings.the_ay_path, console, io);
    return written ? BuildResult::kDone : BuildResult::kNotWritten;
}

}  // namespace vortil
