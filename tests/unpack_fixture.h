// SPDX-License-Identifier: GPL-3.0-or-later
// Builds descriptions in-process in a fresh directory, and unpacks AY bytes
// there and builds them again: the round trip that unpack promises.
#ifndef VORTIL_TESTS_UNPACK_FIXTURE_H
#define VORTIL_TESTS_UNPACK_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "build.h"
#include "model.h"
#include "test_support.h"
#include "unpack_bytes.h"

namespace unpacking {

// Builds NAME.ini in dir into NAME.ay and returns its bytes; "" when the
// build failed, with what it printed in printed.
inline std::string build_in(const support::TempDir& dir, const std::string& name,
                            support::Printed* printed = nullptr) {
    auto model = std::make_unique<vortil::Model>();
    vortil::BuildSettings settings;
    settings.the_ini_path = name + ".ini";
    settings.the_ay_path = name + ".ay";
    bool ok = false;
    support::InDir in(dir.path());
    support::Printed p = support::printed_by([&] {
        // Songs unchecked: what unpack made is checked by what it rebuilds to.
        ok = vortil::build_ay(*model, settings, support::console(), vortil::system_io(), vortil::BuildStages{false, true}) ==
             vortil::BuildResult::kDone;
    });
    if (printed) *printed = p;
    return ok ? support::read_file(dir / (name + ".ay")) : "";
}

// Writes what unpack made into dir.
inline void write_unpacked(const support::TempDir& dir, const std::string& ini, const vortil::Unpacked& u) {
    for (const vortil::UnpackedFile& file : u.files) {
        std::filesystem::create_directories(std::filesystem::path(dir / file.name).parent_path());
        support::write_file(dir / file.name, file.bytes);
    }
    support::write_file(dir / ini, u.description);
}

struct RoundTrip {
    support::TempDir dir;
    std::string original;  // GAME1.ay as built from the description
    vortil::Unpacked unpacked;
    std::string why;       // why unpack refused, or ""
    std::string rebuilt;   // OUT/GAME1.ay, built from what unpack wrote
    support::Printed printed;

    // Builds description (with files) as GAME1, unpacks it into OUT/GAME1.
    RoundTrip(const std::string& description, const std::map<std::string, std::string>& files) {
        support::write_file(dir / "GAME1.ini", description);
        for (const auto& [name, bytes] : files) support::write_file(dir / name, bytes);
        original = build_in(dir, "GAME1", &printed);
        if (original.empty()) return;
        unpack(original);
    }
    // Unpacks bytes into OUT/GAME1 and builds that.
    explicit RoundTrip(const std::string& ay_bytes) : original(ay_bytes) { unpack(ay_bytes); }

    void unpack(const std::string& bytes) {
        if (const vortil::Outcome done = vortil::unpack_ay_bytes(bytes, "GAME1.ay", "OUT/GAME1", unpacked); !done) {
            why = done.reason();
            return;
        }
        std::filesystem::create_directory(dir / "OUT");
        write_unpacked(dir, "OUT/GAME1.ini", unpacked);
        rebuilt = build_in(dir, "OUT/GAME1", &printed);
    }
};

// The AY file vortil makes from description and files, built by the program.
inline std::string made_by_vortil(const std::string& description,
                                  const std::map<std::string, std::string>& files) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", description);
    for (const auto& [name, bytes] : files) support::write_file(dir / name, bytes);
    const support::Run run = support::run_vortil(dir.path(), {"GAME1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return support::read_file(dir / "GAME1.ay");
}

inline std::string example(const std::string& name) {
    return support::read_file(support::source_dir() + "/examples/" + name);
}

// Unpacks GAME1.ay in dir by running vortil with args, then builds GAME1
// there again (the unpacked AY file set aside as original.ay) and returns
// the new bytes; "" when the unpack failed.
// The AY files vortil makes of the demo and of the two worked examples.
inline std::string demo_ay() {
    return made_by_vortil(example("demo.ini"), {{"player.bin", example("player.bin")}, {"tunes.bin", example("tunes.bin")}});
}
inline std::string first_example_ay() {
    return made_by_vortil(support::kFirstExample, {{"PLAYER.BIN", support::first_player()}});
}
inline std::string second_example_ay() {
    return made_by_vortil(support::kSecondExample,
                          {{"PLAYER.BIN", support::pattern(600, 1)}, {"TUNE2.BIN", support::pattern(1000, 2)}});
}

inline std::string unpack_and_build(const support::TempDir& dir, const std::vector<std::string>& args,
                                    support::Run* unpacked = nullptr) {
    support::Run run = support::run_vortil(dir.path(), args);
    if (unpacked) *unpacked = run;
    if (run.status != 0) return "";
    std::filesystem::rename(dir / "GAME1.ay", dir / "original.ay");
    support::Run build = support::run_vortil(dir.path(), {"GAME1"});
    EXPECT_EQ(build.status, 0) << build.out << build.err;
    return support::read_file(dir / "GAME1.ay");
}

}  // namespace unpacking

#endif
