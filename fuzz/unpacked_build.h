// SPDX-License-Identifier: GPL-3.0-or-later
// What both fuzz targets share: their property check, whole-file reads and
// writes, a writer without fsync, and building what unpack made.
#ifndef VORTIL_FUZZ_UNPACKED_BUILD_H
#define VORTIL_FUZZ_UNPACKED_BUILD_H

#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "build.h"
#include "model.h"
#include "unpack_bytes.h"

namespace fuzzing {

inline void expect_property(bool ok, const char* what) {
    if (!ok) {
        dprintf(2, "property broken: %s\n", what);
        std::abort();
    }
}

inline std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    expect_property(static_cast<bool>(f), "cannot write a file");
}

// fsync makes each run slow and proves nothing here.
class NoSyncIo : public vortil::FileIo {
public:
    int sync(int) override { return 0; }
};

// libFuzzer's hang watch is a SIGALRM every few seconds. While vortil holds
// a temporary its guard takes SIGALRM over, removes the temporary and hands
// the signal on, as it must for a process that is being ended; libFuzzer's
// handler then returns, and the build fails for a reason that is not the
// input's. So the alarm waits until the build is over.
class AlarmHeld {
public:
    AlarmHeld() {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarm, &old_);
    }
    ~AlarmHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    AlarmHeld(const AlarmHeld&) = delete;
    AlarmHeld& operator=(const AlarmHeld&) = delete;

private:
    sigset_t old_;
};

// A build without libFuzzer's alarm in between.
inline vortil::BuildResult build(vortil::Model& model, const vortil::BuildSettings& settings,
                                 vortil::BuildStages stages = {}) {
    NoSyncIo io;
    AlarmHeld held;
    vortil::StandardConsole console;
    return vortil::build_ay(model, settings, console, io, stages);
}

// Writes what unpack made (its code file names begin with dir) and
// dir/U.ini, which must read without fault and find every code file, then
// builds dir/U.ay. Its bytes, or "" when the build failed; dir is removed.
inline std::string build_unpacked(const vortil::Unpacked& unpacked, const std::string& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    write_all(dir + "/U.ini", unpacked.description);
    for (const vortil::UnpackedFile& file : unpacked.files) write_all(file.name, file.bytes);
    static vortil::Model model;  // big: kept out of the stack, reset per build
    vortil::BuildSettings settings;
    settings.the_ini_path = dir + "/U.ini";
    settings.the_ay_path = dir + "/U.ay";
    // Songs unchecked: what unpack made is checked by what it rebuilds to.
    // libFuzzer's own threads (its memory watch) do not hold the alarm back,
    // so it can still reach vortil's guard there, which then removes the
    // temporary and the write fails: a write cut so is tried again.
    vortil::BuildResult result = vortil::BuildResult::kNotWritten;
    for (int attempt = 0; attempt < 3 && result == vortil::BuildResult::kNotWritten; ++attempt) {
        model = vortil::Model{};
        result = build(model, settings, vortil::BuildStages{false, true});
    }
    expect_property(result != vortil::BuildResult::kFaulty, "an unpacked description is faulty");
    expect_property(result != vortil::BuildResult::kCodeMissing && result != vortil::BuildResult::kCodeTooLong,
                    "an unpacked code file is missing");
    const bool built = result == vortil::BuildResult::kDone;
    if (!built) dprintf(2, "the unpacked description did not build: result %d\n", static_cast<int>(result));
    const std::string bytes = built ? read_all(dir + "/U.ay") : "";
    std::filesystem::remove_all(dir);
    return bytes;
}

}  // namespace fuzzing

#endif
