// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the input is an AY file. /info lists whatever the AY reader
// reads (as text and as JSON on one line). The AY reader and unpack either
// refuse it with a reason, or make a description that vortil reads without
// fault and whose code files it finds. When that description builds, Game
// Music Emu sees a track for every song unpack kept, with the same length
// as in the original, and, unless unpack said that something a player
// loads was dropped, every song kept starts with the same registers,
// stack, entry points and memory.
#include <gme/gme.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player_view.h"
#include "info_text.h"
#include "unpacked_build.h"

namespace {

using namespace fuzzing;

std::string g_dir;

void setup() {
    char dir[] = "/tmp/vortil-ayfuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    g_dir = dir;
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    stderr = std::fopen("/dev/null", "w");
}

struct Tracks {
    bool loaded = false;
    std::vector<long> lengths;
};

Tracks tracks_of(const std::string& bytes) {
    Tracks t;
    Music_Emu* emu = nullptr;
    if (gme_open_data(bytes.data(), static_cast<long>(bytes.size()), &emu, 44100) != nullptr) return t;
    t.loaded = true;
    for (int i = 0; i < gme_track_count(emu); ++i) {
        gme_info_t* info = nullptr;
        if (gme_track_info(emu, &info, i) == nullptr) {
            t.lengths.push_back(info->length > 0 ? info->length : 0);  // 0 or -1: none
            gme_free_info(info);
        } else {
            t.lengths.push_back(-1);  // no information: the track keeps its place
        }
    }
    gme_delete(emu);
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vortil::AyFile read;
    if (vortil::read_ay_file(bytes, read)) {
        const std::string listing = vortil::info_listing("A.ay", bytes, read);
        const std::string json = vortil::info_json("A.ay", bytes, read);
        expect_property(!listing.empty() && listing.back() == '\n', "a listing that does not end its line");
        expect_property(json.find('\n') == json.size() - 1, "a JSON document not on one line");
    }
    vortil::Unpacked unpacked;
    if (const vortil::Outcome done = vortil::unpack_ay_bytes(bytes, "A.ay", "D/U", unpacked); !done) {
        expect_property(!done.reason().empty(), "a refusal without a reason");
        return 0;
    }
    const std::string rebuilt = build_unpacked(unpacked, "D");
    if (rebuilt.empty()) return 0;  // a pointer out of reach in vortil's layout

    const Tracks before = tracks_of(bytes), after = tracks_of(rebuilt);
    expect_property(after.loaded, "Game Music Emu refuses the rebuilt file");
    const std::vector<int>& kept = unpacked.songs;
    expect_property(after.lengths.size() == kept.size(), "a track for every song kept");
    if (before.loaded)
        for (size_t s = 0; s < kept.size(); ++s)
            expect_property(after.lengths[s] == before.lengths.at(static_cast<size_t>(kept[s])), "track lengths differ");

    if (unpacked.loads_changed) return 0;
    vortil::AyFile original, again;
    expect_property(vortil::read_ay_file(bytes, original).ok(), "the reader refuses what unpack read");
    expect_property(view::problems_of(rebuilt, again).empty(), "the rebuilt file is not sound");
    const std::vector<view::SongView> views = view::song_views(bytes, original), rebuilt_views = view::song_views(rebuilt, again);
    for (size_t s = 0; s < kept.size(); ++s)
        expect_property(rebuilt_views.at(s) == views.at(static_cast<size_t>(kept[s])),
                        "a song starts differently in the rebuilt file");
    return 0;
}
