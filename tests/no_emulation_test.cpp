// SPDX-License-Identifier: GPL-3.0-or-later
// A build without the Z80 emulation (no z80ex, as for Windows): the
// commands that run songs say so and end with status 2, and nothing is
// written. Builds with the emulation test those commands in emu_tests.
#include <gtest/gtest.h>

#include "test_support.h"

#if !VORTIL_HAVE_EMU
namespace {

TEST(WithoutEmulation, RunningSongsIsNotAvailable) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", support::kFirstExample);
    support::write_file(dir / "PLAYER.BIN", support::first_player());
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"/measure", "GAME1"}, "vortil: /measure is not available in this build: it needs the Z80 emulation (z80ex)\n"},
        {{"/check", "GAME1"}, "vortil: /check is not available in this build: it needs the Z80 emulation (z80ex)\n"},
        {{"/fill", "GAME1.ay"}, "vortil: /fill is not available in this build: it needs the Z80 emulation (z80ex)\n"},
        {{"/report", "page.html", "GAME1"},
         "vortil: /report is not available in this build: it needs the Z80 emulation (z80ex)\n"},
    };
    for (const auto& c : cases) {
        support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    support::write_file(dir / "GAME1.ini", std::string(support::kFirstExample) + "allsonglen=auto\nnewsong=1\n");
    support::Run run = support::run_vortil(dir.path(), {"GAME1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: songlen=auto is not available in this build: it needs the Z80 emulation (z80ex)\n");
    EXPECT_FALSE(support::exists(dir / "GAME1.ay"));
    EXPECT_FALSE(support::exists(dir / "page.html"));
}

}  // namespace
#endif
