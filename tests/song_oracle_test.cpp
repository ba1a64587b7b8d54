// SPDX-License-Identifier: GPL-3.0-or-later
// The made tunes of tests/fixtures/emu on the project's SongMachine and on
// the same machine as it ran on z80ex: frame by frame the same AY
// registers, envelope restarts and beeper edges, both as /check runs a
// song (keeping events) and as /measure does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assembled_tunes.h"
#include "ay_reader.h"
#include "handmade_ay.h"
#include "song_compare.h"
#include "test_support.h"

namespace {

constexpr int32_t kFrames = 400;

// One song whose only block is code at 0x8000: init there, the interrupt
// routine at 0x8003, the stack at 0xF000.
std::string one_song(const std::string& code) {
    const size_t list = 46, at = list + 6 + 2;
    Handmade ay(at + code.size());
    ay.songs(1);
    ay.pointer(18, 20);
    ay.entry(20, 0, 24, 26);
    ay.text(24, "S");
    ay.data(26, 0, 0, 40, list);
    ay.points(40, 0xF000, 0x8000, 0x8003);
    ay.block(list, 0, 0x8000, static_cast<unsigned>(code.size()), static_cast<long>(at));
    ay.put(at, code);
    return ay.bytes;
}

TEST(SongMachineOracle, MadeTunesRunAsOnZ80ex) {
    std::vector<std::string> tunes;
    for (const auto& entry : std::filesystem::directory_iterator(support::source_dir() + "/tests/fixtures/emu"))
        if (entry.path().extension() == ".asm") tunes.push_back(entry.path().stem().string());
    ASSERT_GE(tunes.size(), 20u);
    support::TempDir dir;
    assemble_tunes(dir, tunes);
    long edges = 0, restarts = 0, sounding = 0;
    for (const std::string& tune : tunes) {
        const std::string bytes = one_song(support::read_file(dir / (tune + ".bin")));
        vortil::AyFile ay;
        const vortil::Outcome ay_read = vortil::read_ay_file(bytes, ay);
        ASSERT_TRUE(ay_read) << tune << ": " << ay_read.reason();
        for (const bool measure_only : {false, true}) {
            const SongComparison c = compare_song(bytes, ay, 0, kFrames, measure_only);
            EXPECT_TRUE(c.loaded) << tune;
            EXPECT_EQ(c.first_difference, -1) << tune << (measure_only ? " (measuring)" : " (checking)") << ": frame "
                                              << c.first_difference << ": " << c.what;
            EXPECT_EQ(c.frames, c.first_difference == -1 ? kFrames : c.first_difference + 1) << tune;
            edges += c.edges;
            restarts += c.restarts;
            sounding += c.sounding_frames;
        }
    }
    // The tunes play tones, envelopes and the beeper: the comparison saw them.
    EXPECT_GT(edges, 1000);
    EXPECT_GT(restarts, 0);
    EXPECT_GT(sounding, 1000);
    std::printf("%zu made tunes, %d frames each, twice: %ld beeper edges, %ld envelope restarts, %ld frames with a "
                "volume alike on both machines\n", tunes.size(), kFrames, edges / 2, restarts / 2, sounding / 2);
}

}  // namespace
