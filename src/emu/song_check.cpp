// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_check.h"

#include <algorithm>

#include "player_setup.h"

namespace vortil::emu {

namespace {

constexpr uint8_t kReturn = 0xC9;

// Whether code run at entry, where the Spectrum's ROM would be and players
// give 0xFF (RST 38h: its EI; RET comes back to the next byte), walks on
// through that fill to 0x4000 without reaching a block.
bool runs_through_the_rom(const SongValues& start, uint16_t entry) {
    if (entry < kReturnPageEnd || entry >= kHighFillEnd) return false;
    for (uint32_t a = entry; a < kHighFillEnd; ++a)
        if (player_gives(start, static_cast<uint16_t>(a)).given != Given::kFill) return false;
    return true;
}

}  // namespace

CheckWatch::CheckWatch(const std::string& bytes, const AyFile& ay, int song, const Caps& caps)
    : bytes_(bytes), ay_(ay), song_(song), frames_wanted_(caps.check_frames) {}

void CheckWatch::frame(const SongMachine&, const Frame& f) {
    const bool silent = f.silent();
    const uint64_t digest = silent ? 0 : f.digest();
    if (result_.frames_run == 0 || silent != last_silent_ || digest != last_digest_) same_from_ = result_.frames_run;
    last_digest_ = digest;
    last_silent_ = silent;
    result_.held_from = silent ? kNotFound : same_from_;
    if (!silent) {
        if (!result_.sound) result_.first_sound = result_.frames_run;
        result_.sound = true;
        ++result_.sound_frames;
        // A beeper edge, a volume played as a wave, or one set and cleared
        // within the frame: as loud as anything, for all the frame tells.
        uint8_t loud = f.beeper_changes != 0 || f.volume_trace != 0 ? 15 : 0;
        for (int channel = 0; channel < 3; ++channel) {
            const uint8_t v = f.heard_volume(channel);
            loud = std::max<uint8_t>(loud, (v & 0x10u) != 0 ? 15 : v);
        }
        if (loud == 0) loud = 15;
        result_.loudest = std::max(result_.loudest, loud);
    }
    ++result_.frames_run;
}

void CheckWatch::find_lost_in_file(const SongMachine& machine) {
    const size_t self = static_cast<size_t>(song_);
    // The first other song that loads each address.
    std::vector<int16_t> other(0x10000, -1);
    // The positions of the file something in it points at.
    std::vector<bool> used(bytes_.size(), false);
    auto use = [&used](int32_t from, int32_t to) {
        for (int32_t p = std::max(from, 0); p < to && static_cast<size_t>(p) < used.size(); ++p)
            used[static_cast<size_t>(p)] = true;
    };
    for (const AyExtent& e : ay_.records) use(e.start, e.end);
    for (const AyExtent& e : ay_.dropped_extents) use(e.start, e.end);
    for (size_t k = 0; k < ay_.songs.size(); ++k) {
        for (const SongBlock& b : ay_.songs[k].blocks) {
            if (b.data_at >= 0) use(b.data_at, b.data_at + b.loaded);
            if (k == self) continue;
            for (uint32_t a = b.address; a < b.address + b.loaded; ++a)
                if (other[a] < 0) other[a] = static_cast<int16_t>(k);
        }
    }
    // Where the bytes after each of this song's blocks run on in the file
    // unused: up to the first position something uses.
    const std::vector<SongBlock>& blocks = ay_.songs[self].blocks;
    std::vector<int32_t> run_on_end(blocks.size(), 0);
    for (size_t k = 0; k < blocks.size(); ++k) {
        if (blocks[k].data_at < 0 || blocks[k].loaded == 0) continue;
        size_t p = static_cast<size_t>(blocks[k].data_at + blocks[k].loaded);
        while (p < used.size() && !used[p]) ++p;
        run_on_end[k] = static_cast<int32_t>(p);
    }
    for (uint32_t a = result_.lost.lowest; a <= result_.lost.highest; ++a) {
        if (!machine.read_lost(static_cast<uint16_t>(a))) continue;
        if (other[a] >= 0) {
            ++result_.lost_in_file;
            if (result_.lost_song < 0) result_.lost_song = other[a];
            continue;
        }
        // The block of this song whose end lies nearest below.
        int near = -1;
        for (size_t k = 0; k < blocks.size(); ++k) {
            const uint32_t end = blocks[k].address + blocks[k].loaded;
            if (blocks[k].loaded == 0 || end > a) continue;
            if (near < 0 || end > blocks[static_cast<size_t>(near)].address + blocks[static_cast<size_t>(near)].loaded)
                near = static_cast<int>(k);
        }
        if (near < 0 || blocks[static_cast<size_t>(near)].data_at < 0) continue;
        const SongBlock& b = blocks[static_cast<size_t>(near)];
        if (b.data_at + static_cast<int32_t>(a - b.address) < run_on_end[static_cast<size_t>(near)]) {
            ++result_.lost_in_file;
            result_.lost_run_on_block = b.address;
        }
    }
}

void CheckWatch::end(const SongMachine& machine, bool) {
    if (!machine.loaded()) {
        result_.refused = true;
        return;
    }
    // What the machine holds after the frames run: it runs no further for
    // this watch (the run ends it as soon as it has its frames).
    const SongValues& start = ay_.songs[static_cast<size_t>(song_)];
    result_.init = machine.init_address();
    result_.inter = start.inter;
    // Unless the song put code of its own there.
    result_.interrupt_does_nothing = start.inter != 0 &&
                                     player_gives(start, start.inter).given == Given::kReturnPage &&
                                     machine.peek(start.inter) == kReturn;
    result_.interrupt_returns = start.inter != 0 && machine.peek(start.inter) == kReturn;
    result_.init_returned = machine.init_returned();
    result_.chip_written_unchosen = machine.chip_written_unchosen();
    result_.stack = start.sp;
    result_.events = machine.events();
    result_.lost = machine.lost_reads();
    if (result_.lost.addresses > 0) {
        for (size_t k = 0; k < start.blocks.size(); ++k) {
            const SongBlock& b = start.blocks[k];
            const uint32_t end = b.address + b.length;
            if (b.length == 0 || end > result_.lost.lowest) continue;
            if (result_.lost_block < 0 || end > result_.lost_block_end) {
                result_.lost_block = static_cast<int32_t>(k);
                result_.lost_block_address = b.address;
                result_.lost_block_end = end;
            }
        }
    }
    if (result_.lost.addresses > 0) find_lost_in_file(machine);
    result_.init_slides_to = init_slides_to(start, result_.init);
    for (size_t k = 0; k < result_.events.size(); ++k) {
        const Event& e = result_.events[k];
        // Once the stack has wrecked its code, where the song runs is no
        // longer its own doing.
        if (e.kind == EventKind::kStackOverSong) break;
        if (e.kind == EventKind::kFetchUnloaded && e.how != Reach::kDriverInit && e.how != Reach::kDriverInterrupt &&
            runs_through_the_rom(start, e.address)) {
            result_.rom_event = static_cast<int32_t>(k);
            break;
        }
    }
    for (const Event& e : result_.events) {
        if (e.kind != EventKind::kStackOverSong) continue;
        const AtAddress at = player_gives(start, e.address);
        if (at.given == Given::kBlock) result_.stack_block = start.blocks[static_cast<size_t>(at.block)].address;
        break;
    }
}

SongCheck check_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps) {
    CheckWatch check(bytes, ay, song, caps);
    run_song(bytes, ay, song, caps, {&check});
    return check.result();
}

}  // namespace vortil::emu
