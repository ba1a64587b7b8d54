// SPDX-License-Identifier: GPL-3.0-or-later
// core_compare [--frames N] FILE...: every song of each AY file run for N
// frames (default 3,000: a minute) on the project's SongMachine, as
// /measure runs it, and on the same machine as it ran on z80ex; prints per
// file whether they agree frame by frame (AY registers, envelope restarts,
// beeper edges) or the first frame where they differ, then the totals.
// Exits 0 where every file agrees, 1 where one differs or cannot be read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ay_reader.h"
#include "song_compare.h"

int main(int argc, char** argv) {
    int32_t frames = 3000;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--frames") {
        frames = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc || frames <= 0) {
        std::fprintf(stderr, "usage: core_compare [--frames N] FILE...\n");
        return 64;
    }
    int agree = 0, differ = 0, unreadable = 0;
    long songs = 0, frames_run = 0;
    for (int k = first; k < argc; ++k) {
        const std::string name = argv[k];
        std::ifstream in(name, std::ios::binary);
        std::ostringstream all;
        if (in) all << in.rdbuf();
        vortil::AyFile ay;
        const vortil::Outcome read =
            in && all ? vortil::read_ay_file(all.str(), ay) : vortil::Outcome::failure(vortil::Fault::kRefused, "");
        const std::string why = read.reason();
        if (!read) {
            std::printf("%s: unreadable%s%s\n", name.c_str(), why.empty() ? "" : ": ", why.c_str());
            ++unreadable;
            continue;
        }
        const std::string bytes = all.str();
        std::string verdict;
        for (size_t song = 0; song < ay.songs.size() && verdict.empty(); ++song) {
            const SongComparison c = compare_song(bytes, ay, static_cast<int>(song), frames, true);
            ++songs;
            frames_run += c.frames;
            if (c.first_difference >= 0)
                verdict = "differ: song " + std::to_string(song + 1) + " frame " + std::to_string(c.first_difference) +
                          ": " + c.what;
        }
        if (verdict.empty()) {
            std::printf("%s: agree (%zu songs)\n", name.c_str(), ay.songs.size());
            ++agree;
        } else {
            std::printf("%s: %s\n", name.c_str(), verdict.c_str());
            ++differ;
        }
        std::fflush(stdout);
    }
    std::printf("core_compare: %d files agree, %d differ, %d unreadable (%ld songs, %ld frames compared)\n", agree,
                differ, unreadable, songs, frames_run);
    return differ == 0 && unreadable == 0 ? 0 : 1;
}
