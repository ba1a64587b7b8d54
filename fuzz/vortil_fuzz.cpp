// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the input is a description. It runs through the reader, the
// sizing pass, the listing and the writer, against a few code files made
// here. Beyond "no crash": whenever a file is written, it is a sound AY
// file (every pointer lands inside it, one song entry per song), Game
// Music Emu loads it with one track per song, and unpacked into a
// description and code files it builds again to the same bytes.
#include <gme/gme.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "player_view.h"
#include "unpacked_build.h"

namespace {

using namespace fuzzing;

void make_file(const char* name, size_t size) {
    std::ofstream f(name, std::ios::binary);
    for (size_t i = 0; i < size; ++i) f.put(static_cast<char>(i * 7 + 3));
}

std::string g_dir;

void setup() {
    char dir[] = "/tmp/vortil-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    g_dir = dir;
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    make_file("PLAYER.BIN", 600);
    make_file("TUNE2.BIN", 1000);
    make_file("player.bin", 108);
    make_file("tunes.bin", 54);
    make_file("P", 100);
    make_file("T", 50);
    make_file("Z", 0);
    make_file("BIG", 40000);
    write_all("N", std::string("\0\0\1\2\3", 5));  // opens with what looks like a zero word
    if (mkdir("DIR", 0755) != 0) std::abort();
    // Our messages are not what is being tested: send them nowhere, while
    // the sanitizers and libFuzzer keep the real standard error.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    stderr = std::fopen("/dev/null", "w");
}

// Unpacks bytes and builds the description again: the same bytes.
void expect_round_trip(const std::string& bytes) {
    vortil::Unpacked unpacked;
    expect_property(vortil::unpack_ay_bytes(bytes, "F.ay", "RT/U", unpacked).ok(),
                    "unpack refused a file vortil wrote");
    const std::string again = build_unpacked(unpacked, "RT");
    if (again != bytes) {
        // Where they part, to see what the round trip lost.
        size_t at = 0;
        while (at < again.size() && at < bytes.size() && again[at] == bytes[at]) ++at;
        dprintf(2, "built %zu bytes, unpacked and built again %zu; they differ from byte %zu\n", bytes.size(),
                again.size(), at);
        write_all(g_dir + "/../vortil-fuzz-first.ay", bytes);
        write_all(g_dir + "/../vortil-fuzz-again.ay", again);
        write_all(g_dir + "/../vortil-fuzz-again.ini", unpacked.description);
    }
    expect_property(again == bytes, "unpacked and built again, the bytes differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    {
        std::ofstream ini("F.ini", std::ios::binary | std::ios::trunc);
        ini.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static vortil::Model model;  // big: kept out of the stack, reset per run below
    model = vortil::Model{};
    vortil::BuildSettings settings;
    settings.the_ini_path = "F.ini";
    settings.the_ay_path = "F.ay";
    settings.show_debug = 1;
    const vortil::BuildResult result = build(model, settings);
    if (result == vortil::BuildResult::kNotWritten) {
        expect_property(access("F.ay", F_OK) != 0, "a failed run left an AY file");
        return 0;
    }
    if (result != vortil::BuildResult::kDone) return 0;
    const std::string bytes = read_all("F.ay");
    unlink("F.ay");

    vortil::AyFile ay;
    expect_property(view::problems_of(bytes, ay).empty(), "a pointer or a block leaves the file");
    expect_property(ay.songs.size() == model.AYhead.no_of_songs + 1u, "song count");

    Music_Emu* emu = nullptr;
    gme_err_t err = gme_open_data(bytes.data(), static_cast<long>(bytes.size()), &emu, 44100);
    expect_property(err == nullptr, "Game Music Emu refused the file");
    expect_property(gme_track_count(emu) == model.AYhead.no_of_songs + 1, "track count");
    gme_delete(emu);

    expect_round_trip(bytes);
    return 0;
}
