// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack_plan.h"

#include <algorithm>

#include "ay_layout.h"
#include "line_syntax.h"
#include "messages.h"

namespace vortil::unpacking {

bool before(const Region& a, const Region& b) { return CopySequence::before(a.start, a.size, b.start, b.size); }

namespace {

using msg::format;

// A text as a description can carry it (line_syntax.h), with one warning
// that says what changed.
std::string carryable(const std::string& raw, const std::string& what, std::vector<std::string>& warnings) {
    const Carried carried = vortil::carryable(raw);
    std::string changes;
    auto add = [&changes](const std::string& change) { changes += (changes.empty() ? "" : "; ") + change; };
    if (carried.line_breaks) add(msg::kUnpackLineBreaks);
    if (carried.eof_bytes) add(msg::kUnpackEofBytes);
    if (carried.cut_from != 0) add(format(msg::kUnpackTextCut, static_cast<int>(carried.cut_from)));
    if (!changes.empty()) warnings.push_back(format(msg::kUnpackTextChanged, what.c_str(), changes.c_str()));
    return carried.text;
}

// Merged, sorted extents.
std::vector<AyExtent> merged(std::vector<AyExtent> extents) {
    std::sort(extents.begin(), extents.end(),
              [](const AyExtent& a, const AyExtent& b) { return a.start < b.start; });
    std::vector<AyExtent> out;
    for (const AyExtent& e : extents) {
        if (e.end <= e.start) continue;
        if (!out.empty() && e.start <= out.back().end)
            out.back().end = std::max(out.back().end, e.end);
        else
            out.push_back(e);
    }
    return out;
}

bool touches(const std::vector<AyExtent>& extents, int32_t start, int32_t end) {
    for (const AyExtent& e : extents)
        if (e.start < end && start < e.end) return true;
    return false;
}

// Whether a block of any song points into [start, end): also a block of no
// bytes, which covers nothing but still marks where its copy stands.
bool pointed_into(const AyFile& ay, int32_t start, int32_t end) {
    for (const AySong& song : ay.songs)
        for (const AyBlock& block : song.blocks)
            if (block.data_at >= start && block.data_at < end) return true;
    return false;
}

// The zero word vortil writes after a song's list when block 4 has an
// address and the list is short enough to carry the word: a zero word
// right after the list that nothing else covers, and where no copy begins.
bool has_gap_word(const std::string& bytes, const AyFile& ay, const AySong& song,
                  const std::vector<AyExtent>& covered) {
    const int loaded = static_cast<int>(song.blocks.size());
    if (!gap_word_after_list(loaded, true) || song.list_end < 0) return false;
    const int32_t at = song.list_end, end = at + kWordSize;
    if (static_cast<size_t>(end) > bytes.size()) return false;
    if (get_word(bytes, static_cast<size_t>(at)) != 0) return false;
    return !touches(covered, at, end) && !pointed_into(ay, at, end);
}

// Bytes after every record that no block loads: vortil copies a code file
// that only blocks behind a list's end name, and nothing points at it. Kept
// as code files of at most 65535 bytes, split where a loaded file of no
// bytes sits, so that each keeps its place among the copies.
std::vector<Region> unloaded_runs(int32_t from, int32_t size, const std::vector<Region>& loaded) {
    std::vector<Region> runs;
    auto add = [&runs](int32_t start, int32_t end) {
        for (int32_t at = start; at < end; at += kMaxCodeFile)
            runs.push_back({at, std::min(end - at, kMaxCodeFile), true});
    };
    std::vector<Region> sorted = loaded;
    std::sort(sorted.begin(), sorted.end(), before);
    int32_t at = from;
    for (const Region& r : sorted) {
        if (r.start + r.size < at || (r.size > 0 && r.start + r.size == at)) continue;
        if (r.start > at) add(at, r.start);
        at = std::max(at, r.start + r.size);
    }
    if (at < size) add(at, size);
    return runs;
}

// Blocks behind the end of each song's list that can keep unloaded bytes:
// block 4 first where the song has the gap word, then the others (never
// block 4 elsewhere, which would add that word).
std::vector<std::pair<int, int>> free_parking(const AyFile& ay, const std::vector<SongPlan>& songs) {
    std::vector<std::pair<int, int>> free;  // song, slot
    for (size_t s = 0; s < songs.size(); ++s)
        if (songs[s].gap_word) free.push_back({static_cast<int>(s), kGapWordSlot});
    for (size_t s = 0; s < songs.size(); ++s)
        for (int slot = static_cast<int>(ay.songs[s].blocks.size()) + 1; slot < kSlots; ++slot)
            if (slot != kGapWordSlot) free.push_back({static_cast<int>(s), slot});
    return free;
}

// Which values and blocks every song shares. The defaults register their
// code files at the first newsong, in block order, before anything else:
// when the copies must keep their order, blocks go into the defaults only
// when that is their order.
Shared shared_by_all(const std::vector<SongPlan>& songs, bool keep_copy_order) {
    Shared shared;
    if (songs.size() < 2) return shared;
    auto all = [&songs](auto get) {
        for (const SongPlan& song : songs)
            if (get(song) != get(songs[0])) return false;
        return get(songs[0]) != 0;
    };
    shared.hi = all([](const SongPlan& s) { return s.hi; });
    shared.lo = all([](const SongPlan& s) { return s.lo; });
    shared.sp = all([](const SongPlan& s) { return s.sp; });
    shared.init = all([](const SongPlan& s) { return s.init; });
    shared.inter = all([](const SongPlan& s) { return s.inter; });
    shared.songlen = all([](const SongPlan& s) { return s.songlen; });
    shared.fadelen = all([](const SongPlan& s) { return s.fadelen; });

    size_t common = songs[0].loaded.size();
    for (const SongPlan& song : songs) common = std::min(common, song.loaded.size());
    for (size_t k = 0; k < common; ++k) {
        bool everywhere = true;
        for (const SongPlan& song : songs) everywhere = everywhere && same(song.loaded[k], songs[0].loaded[k]);
        if (everywhere) shared.blocks.push_back(songs[0].loaded[k]);
    }
    for (const Slot& block : shared.blocks) {
        if (block.file == kNoRegion || block.file < shared.files) continue;
        if (block.file != shared.files && keep_copy_order) {
            shared.blocks.clear();
            shared.files = 0;
            break;
        }
        ++shared.files;
    }
    return shared;
}

// Whether the code could be vortil's copies (CopySequence): every run of
// code after all records, each either the same as another or apart from
// it. Then their order is kept, so that the file is built again byte for
// byte.
bool copies_after_records(const std::vector<Region>& files, int32_t records_end) {
    CopySequence copies(records_end);
    for (const Region& r : files)  // in the order of their positions
        if (!copies.follows(r.start, r.size)) return false;
    return true;
}

// Numbers the code files in the order the description first names them:
// the defaults' blocks, then each song's blocks, loaded and not.
void number_by_naming(Plan& plan) {
    std::vector<int> renumbered(plan.files.size(), kNoRegion);
    std::vector<Region> files;
    auto name = [&](Slot& slot) {
        if (slot.file == kNoRegion) return;
        int& number = renumbered[static_cast<size_t>(slot.file)];
        if (number == kNoRegion) {
            number = static_cast<int>(files.size());
            files.push_back(plan.files[static_cast<size_t>(slot.file)]);
        }
        slot.file = number;
    };
    for (Slot& slot : plan.shared.blocks) name(slot);
    for (SongPlan& song : plan.songs) {
        for (Slot& slot : song.loaded) name(slot);
        for (Slot& slot : song.parked) name(slot);
    }
    plan.files = files;
}

}  // namespace

Plan make_plan(const std::string& bytes, const AyFile& ay, std::vector<std::string>& warnings,
               bool& loads_changed) {
    Plan plan;
    const int32_t size = static_cast<int32_t>(bytes.size());
    plan.version = ay.version;
    plan.player_version = ay.player_version;
    plan.author = carryable(ay_text(bytes, ay.author), msg::kAyWhatAuthor, warnings);
    plan.misc = carryable(ay_text(bytes, ay.misc), msg::kAyWhatMisc, warnings);
    if (ay.special_player != 0) warnings.push_back(format(msg::kUnpackSpecialPlayer, ay.special_player));
    const int last = static_cast<int>(ay.songs.size()) - 1;
    if (ay.first_song > last)
        warnings.push_back(format(msg::kUnpackFirstSong, ay.first_song, last));
    else
        plan.first_song = ay.first_song;

    // Every distinct run of loaded bytes is one code file.
    std::vector<Region> regions;
    std::vector<AyExtent> records = ay.records, loaded;
    for (const AySong& song : ay.songs) {
        for (const AyBlock& block : song.blocks) {
            if (block.data_at < 0) continue;
            regions.push_back({block.data_at, block.in_file, false});
            loaded.push_back({block.data_at, block.data_at + block.in_file});
        }
    }
    std::vector<AyExtent> everything = records;
    everything.insert(everything.end(), loaded.begin(), loaded.end());
    everything = merged(everything);

    for (size_t s = 0; s < ay.songs.size(); ++s) {
        const AySong& in = ay.songs[s];
        const int number = static_cast<int>(s);
        SongPlan song;
        song.name = carryable(ay_text(bytes, in.name), format(msg::kAyWhatName, number), warnings);
        song.hi = in.hi_reg;
        song.lo = in.lo_reg;
        song.sp = in.sp;
        song.init = in.init;
        song.inter = in.inter;
        song.songlen = in.song_length;
        song.fadelen = in.fade_length;
        const uint8_t* c = in.channels;
        if (c[0] != 0 || c[1] != 1 || c[2] != 2 || c[3] != 3)
            warnings.push_back(format(msg::kUnpackChannels, number, c[0], c[1], c[2], c[3]));
        if (in.more_blocks) warnings.push_back(format(msg::kUnpackMoreBlocks, number));
        loads_changed = loads_changed || in.more_blocks || in.missing_record;
        for (const AyBlock& block : in.blocks) loads_changed = loads_changed || (block.data_at < 0 && block.length > 0);
        song.gap_word = has_gap_word(bytes, ay, in, everything);
        if (song.gap_word) records.push_back({in.list_end, in.list_end + kWordSize});
        plan.songs.push_back(song);
    }

    // Unloaded bytes after the last record, each run kept in a block behind
    // a list's end, as long as such blocks are free.
    int32_t records_end = 0;
    for (const AyExtent& e : records) records_end = std::max(records_end, e.end);
    std::vector<Region> runs = unloaded_runs(records_end, size, regions);
    std::vector<std::pair<int, int>> parking = free_parking(ay, plan.songs);
    if (runs.size() > parking.size()) {
        for (size_t i = parking.size(); i < runs.size(); ++i)
            warnings.push_back(format(msg::kUnpackUnloadedDropped, static_cast<long>(runs[i].size),
                                      static_cast<long>(runs[i].start)));
        runs.resize(parking.size());
    }
    regions.insert(regions.end(), runs.begin(), runs.end());

    // The copies' order is the registry's order.
    std::sort(regions.begin(), regions.end(), before);
    regions.erase(std::unique(regions.begin(), regions.end(),
                              [](const Region& a, const Region& b) { return same(a, b); }),
                  regions.end());
    int dropped_blocks = 0;
    if (regions.size() > static_cast<size_t>(kMaxFiles)) regions.resize(static_cast<size_t>(kMaxFiles));
    plan.files = regions;
    auto file_of = [&plan](const Region& r) {
        for (size_t i = 0; i < plan.files.size(); ++i)
            if (same(plan.files[i], r)) return static_cast<int>(i);
        return kNoRegion;
    };

    for (size_t s = 0; s < ay.songs.size(); ++s) {
        const AySong& in = ay.songs[s];
        for (size_t k = 0; k < in.blocks.size(); ++k) {
            const AyBlock& block = in.blocks[k];
            Slot slot{static_cast<int>(k), block.address, kNoRegion};
            if (block.data_at >= 0) {
                slot.file = file_of({block.data_at, block.in_file, false});
                if (slot.file == kNoRegion) ++dropped_blocks;
            }
            plan.songs[s].loaded.push_back(slot);
        }
    }
    if (dropped_blocks > 0) {
        warnings.push_back(format(msg::kUnpackTooManyFiles, dropped_blocks));
        loads_changed = true;
    }

    size_t next_parking = 0;
    for (const Region& run : runs) {
        const int file = file_of(run);
        if (file == kNoRegion) {  // past the 128th file
            warnings.push_back(format(msg::kUnpackUnloadedDropped, static_cast<long>(run.size),
                                      static_cast<long>(run.start)));
            continue;
        }
        const auto [song, slot] = parking[next_parking++];
        plan.songs[static_cast<size_t>(song)].parked.push_back({slot, kUnloadedAddress, file});
    }
    for (SongPlan& song : plan.songs)
        std::sort(song.parked.begin(), song.parked.end(),
                  [](const Slot& a, const Slot& b) { return a.slot < b.slot; });

    const bool keep_copy_order = copies_after_records(plan.files, records_end);
    plan.shared = shared_by_all(plan.songs, keep_copy_order);
    if (!keep_copy_order) number_by_naming(plan);
    return plan;
}

}  // namespace vortil::unpacking
