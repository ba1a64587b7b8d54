// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the input is an AY file whose songs are run on the emulated
// Z80, as /measure and /check run them, with small caps. Every run ends
// within its caps whatever the code does; a song starts with the memory
// the tests' own reader says players give it (the driver's bytes aside);
// the results hang together: a song said to end has sound just before its
// end and none for a long silence after it, and one that ended before a
// pause's worth of silence was run (it stopped for good) sounds no more
// when run on. AddressSanitizer watches every access to the file's bytes
// and to the machine's 64 KiB.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "player_view.h"
#include "song_check.h"
#include "song_length.h"
#include "song_machine.h"

namespace {

using namespace vortil;

void expect_property(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

constexpr size_t kSongs = 3;  // songs run per input: enough to reach every path, few enough to stay quick

bool driver_owns(uint32_t address) {
    return address < kDriverSize || address == kInterruptEntry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    AyFile ay;
    if (!read_ay_file(bytes, ay)) return 0;
    AyFile whole;
    const bool compare = view::problems_of(bytes, whole).empty();
    const std::vector<view::SongView> views = compare ? view::song_views(bytes, ay) : std::vector<view::SongView>{};

    emu::Caps caps;
    caps.max_frames = 40;
    caps.silence_frames = 25;
    caps.pause_frames = 30;  // within the run, so that both ways a song ends are reached
    caps.confirm_frames = 10;
    caps.look_every = 10;
    caps.check_frames = 20;
    caps.init_frames = 5;
    for (size_t s = 0; s < ay.songs.size() && s < kSongs; ++s) {
        const int song = static_cast<int>(s);
        emu::SongMachine machine(bytes, ay, song, caps.init_frames);
        if (machine.loaded() && compare) {
            for (uint32_t a = 0; a < 0x10000; ++a) {
                if (driver_owns(a)) continue;
                expect_property(machine.peek(static_cast<uint16_t>(a)) == static_cast<uint8_t>(views[s].memory[a]),
                                "a song's memory differs from what players load");
            }
        }

        const emu::SongLength length = emu::measure_song(bytes, ay, song, caps);
        expect_property(length.frames_run <= caps.max_frames, "measuring ran past its cap");
        switch (length.heard) {
            case emu::Heard::kLoop:
                expect_property(length.loop_frames > 0 && length.loop_start >= 0 &&
                                    length.suggested == length.loop_start + length.loop_frames &&
                                    length.suggested <= length.frames_run,
                                "a loop outside the frames run");
                break;
            case emu::Heard::kEnd: {
                // The song's frames again, on past where measuring stopped.
                expect_property(length.end_frame > 0 && length.end_frame < length.frames_run,
                                "an end outside the frames run");
                machine.measure_only();
                std::vector<bool> sound;
                std::vector<uint64_t> digests, voices;
                while (static_cast<int32_t>(sound.size()) < length.frames_run + caps.max_frames) {
                    const emu::Frame f = machine.run_frame();
                    sound.push_back(!f.silent());
                    digests.push_back(f.digest());
                    voices.push_back(f.voices());
                }
                // It ends where its last sound ends (sound just before), or
                // where a tone held from then on begins (sound from there,
                // whatever came before: a pause may come first).
                expect_property(sound[static_cast<size_t>(length.held_tone ? length.end_frame : length.end_frame - 1)],
                                length.held_tone ? "a held tone that does not sound" : "an end not after a sound");
                if (length.held_tone) {
                    // A tone held after the music: from the end on, the
                    // frames run sound (nearly) as the one before them, as
                    // a loop heard nearly of one frame.
                    int32_t alike = 0, after = 0;
                    for (int32_t f = length.end_frame + 1; f < length.frames_run; ++f, ++after) {
                        const size_t i = static_cast<size_t>(f);
                        if (digests[i] == digests[i - 1] || emu::near_alike(voices[i], voices[i - 1])) ++alike;
                    }
                    expect_property(after == 0 || alike * 100 >= after * caps.near_percent, "a held tone that changes");
                } else {
                    // None for silence_frames after (later sound can only be a click).
                    for (int32_t f = length.end_frame;
                         f < length.end_frame + caps.silence_frames && f < static_cast<int32_t>(sound.size()); ++f)
                        expect_property(!sound[static_cast<size_t>(f)], "an end followed by sound");
                    // And either pause_frames of silence were run, or the
                    // machine had stopped for good: run on, it never sounds
                    // again (a cycle found within the frames run is no
                    // longer than they).
                    if (length.end_frame + caps.pause_frames > length.frames_run) {
                        for (int32_t f = length.frames_run; f < length.frames_run + caps.max_frames; ++f)
                            expect_property(!sound[static_cast<size_t>(f)], "stopped for good, yet sound follows");
                    }
                }
                // The end, up to the next whole second, for songs of every length.
                const int32_t tail = length.suggested - length.end_frame;
                expect_property(tail >= 0 && tail < emu::kFramesPerSecond &&
                                    length.suggested % emu::kFramesPerSecond == 0,
                                "a suggested length that is not the end up to the next whole second");
                break;
            }
            default: expect_property(length.suggested == emu::kNotFound, "a length suggested from nothing"); break;
        }
        expect_property(machine.loaded() == (length.heard != emu::Heard::kRefused), "refused by one run, not the other");

        const emu::SongCheck check = emu::check_song(bytes, ay, song, caps);
        expect_property(check.refused || check.frames_run == caps.check_frames, "a check ran other than its frames");
        expect_property(check.events.size() <= emu::kMaxEvents, "more events than kept");
    }
    return 0;
}
