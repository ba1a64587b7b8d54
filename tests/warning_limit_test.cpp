// SPDX-License-Identifier: GPL-3.0-or-later
// The warning limit, end to end: one count per run, whichever stages warn
// (reading the description, the song checks, unpacking an AY file), so that
// a run prints at most 100 warnings and one line that says the rest are not
// shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handmade_ay.h"
#include "test_support.h"

namespace {

// n lines with unknown keys, each a warning of the reading pass.
std::string unknown_keys(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "nokey" + std::to_string(i) + "=1\n";
    return text;
}

// n songs without a block, each a warning of the song checks.
std::string songs_without_blocks(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "newsong=1\n";
    return text;
}

// An AY file of n songs whose data records are missing: a warning each.
std::string ay_without_data_records(unsigned n) {
    Handmade h(20 + 4 * n + 2);
    h.songs(n);
    h.pointer(18, 20);  // the table; its entries are all 0
    return h.bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

struct Case {
    const char* name;
    std::string ini;  // GAME1.ini, or "" for none
    std::string ay;   // GAME1.ay, or "" for none
    std::vector<std::string> args;
    size_t lines;          // on standard error
    std::string last;      // the last of them
};

TEST(WarningLimit, OneCountPerRun) {
    const std::string too_many = "warning: more than 100 warnings; the rest are not shown";
    const Case cases[] = {
        // Before the limit the reading pass and the song checks counted
        // apart, each with its own closing line.
        {"150 unknown keys, 200 songs without blocks", unknown_keys(150) + songs_without_blocks(200), "", {"GAME1"},
         101, "GAME1.ini:101: " + too_many},
        {"50 unknown keys, 200 songs without blocks", unknown_keys(50) + songs_without_blocks(200), "", {"GAME1"},
         101, "GAME1.ini:101: " + too_many},  // the 51st song's newsong
        {"exactly 100 warnings", unknown_keys(40) + songs_without_blocks(60), "", {"GAME1"}, 100,
         "GAME1.ini:100: warning: song 59 loads no block: block 1 has no load address"},
        {"unpack of 200 songs without data records", "", ay_without_data_records(200), {"/unpack", "GAME1"}, 101,
         "vortil: GAME1.ay: " + too_many},
        {"unpack of 100 songs without data records", "", ay_without_data_records(100), {"/unpack", "GAME1"}, 100,
         "vortil: GAME1.ay: warning: song 99 has no data record (its pointer is 0): it gets zero registers and no "
         "blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        if (!c.ini.empty()) support::write_file(dir / "GAME1.ini", c.ini);
        if (!c.ay.empty()) support::write_file(dir / "GAME1.ay", c.ay);
        const support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.status, 0) << run.err.substr(0, 400);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> lines = lines_of(run.err);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.empty() ? std::string() : lines.back(), c.last);
        size_t closing = 0;
        for (const std::string& line : lines) closing += line.find(too_many) != std::string::npos ? 1 : 0;
        EXPECT_EQ(closing, c.lines > 100 ? 1u : 0u);
    }
}

}  // namespace
