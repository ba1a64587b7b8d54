// Fuzz target: the input is an AY file. The AY reader and unpack either
// refuse it with a reason, or make a description that vortil reads without
// fault and whose code files it finds. When that description builds, Game
// Music Emu sees as many tracks with the same lengths in both files, and,
// unless unpack said that something a player loads was dropped, every song
// starts with the same registers, stack, entry points and memory.
#include <gme/gme.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../tests/ay_reader.h"
#include "../tests/player_view.h"
#include "ay_writer.h"
#include "code_files.h"
#include "description_reader.h"
#include "model.h"
#include "unpack.h"

namespace {

class NoSyncIo : public vortil::WriterIo {
public:
    int sync(int) override { return 0; }
};

std::string g_dir;

void setup() {
    char dir[] = "/tmp/vortil-ayfuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    g_dir = dir;
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    stderr = std::fopen("/dev/null", "w");
}

void expect_property(bool ok, const char* what) {
    if (!ok) {
        dprintf(2, "property broken: %s\n", what);
        std::abort();
    }
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    expect_property(static_cast<bool>(f), "cannot write an unpacked file");
}

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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
    vortil::Unpacked unpacked;
    std::string why;
    if (!vortil::unpack_ay_bytes(bytes, "A.ay", "D/U", unpacked, why)) {
        expect_property(!why.empty(), "a refusal without a reason");
        return 0;
    }
    std::filesystem::remove_all("D");
    std::filesystem::create_directory("D");
    write_all("D/U.ini", unpacked.description);
    for (const vortil::UnpackedFile& file : unpacked.files) write_all(file.name, file.bytes);

    static vortil::Model model;
    model = vortil::Model{};
    model.the_ini_path = "D/U.ini";
    model.the_ay_path = "D/U.ay";
    expect_property(vortil::read_ini_file(model) == 0, "an unpacked description is faulty");
    expect_property(vortil::find_all_lengths(model) == vortil::kSizingOk, "an unpacked code file is missing");
    NoSyncIo io;
    if (vortil::construct_ay_file(model, io) != 0) return 0;  // a pointer out of reach in vortil's layout
    const std::string rebuilt = read_all("D/U.ay");
    std::filesystem::remove_all("D");

    const Tracks before = tracks_of(bytes), after = tracks_of(rebuilt);
    expect_property(after.loaded, "Game Music Emu refuses the rebuilt file");
    if (before.loaded) expect_property(before.lengths == after.lengths, "track count or lengths differ");

    if (unpacked.loads_changed) return 0;
    const ayread::AyFile original = ayread::parse(bytes);
    if (!original.problems.empty()) return 0;  // beyond what the tests' reader follows
    const ayread::AyFile again = ayread::parse(rebuilt);
    expect_property(again.problems.empty(), "the rebuilt file is not sound");
    expect_property(view::song_views(bytes, original) == view::song_views(rebuilt, again),
                    "a song starts differently in the rebuilt file");
    return 0;
}
