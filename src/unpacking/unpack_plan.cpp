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
        for (const SongBlock& block : song.blocks)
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

// Where a run of unreached bytes is cut: at kMaxCodeFile bytes.
void add_runs(std::vector<Region>& runs, int32_t start, int32_t end) {
    for (int32_t at = start; at < end; at += kMaxCodeFile) runs.push_back({at, std::min(end - at, kMaxCodeFile), true});
}

// What the records and the loaded bytes leave of the file.
struct Parts {
    std::vector<bool> gap_word;  // per song of the AY file
    std::vector<Region> loaded;  // one per block with bytes, in song and block order
    int32_t records_end = 0;     // where the last record (or gap word) ends
    std::vector<Region> unreached;
};

Parts parts_of(const std::string& bytes, const AyFile& ay) {
    Parts parts;
    const int32_t size = static_cast<int32_t>(bytes.size());
    std::vector<AyExtent> records = ay.records, covered = ay.records;
    for (const AySong& song : ay.songs) {
        for (const SongBlock& block : song.blocks) {
            if (block.data_at < 0) continue;
            parts.loaded.push_back({block.data_at, block.in_file, false});
            covered.push_back({block.data_at, block.data_at + block.in_file});
        }
    }
    covered = merged(covered);
    for (const AySong& song : ay.songs) {
        const bool gap = has_gap_word(bytes, ay, song, covered);
        parts.gap_word.push_back(gap);
        if (gap) records.push_back({song.list_end, song.list_end + kWordSize});
    }
    for (const AyExtent& e : records) parts.records_end = std::max(parts.records_end, e.end);
    covered.insert(covered.end(), records.begin(), records.end());
    covered = merged(covered);

    // Before the last record: gaps that hold more than zeros, from their
    // first byte that is not zero to their last and the zero that ends a text.
    int32_t at = 0;
    for (const AyExtent& e : covered) {
        if (e.start >= parts.records_end) break;
        int32_t start = at, end = e.start;
        while (start < end && bytes[static_cast<size_t>(start)] == 0) ++start;
        while (end > start && bytes[static_cast<size_t>(end - 1)] == 0) --end;
        if (start < end && end < e.start) ++end;
        if (start < end) add_runs(parts.unreached, start, end);
        at = std::max(at, e.end);
    }
    // After it: every byte that no block loads, split where a copy of no
    // bytes stands, so that each run keeps its place among the copies.
    std::vector<Region> sorted = parts.loaded;
    std::sort(sorted.begin(), sorted.end(), before);
    at = std::max(at, parts.records_end);
    for (const Region& r : sorted) {
        if (r.start + r.size < at || (r.size > 0 && r.start + r.size == at)) continue;
        if (r.start > at) add_runs(parts.unreached, at, r.start);
        at = std::max(at, r.start + r.size);
    }
    if (at < size) add_runs(parts.unreached, at, size);

    // What a dropped song held stays apart from its neighbours: its bytes
    // do not hide the text beside them.
    std::vector<int32_t> cuts;
    for (const AyExtent& e : merged(ay.dropped_extents)) cuts.insert(cuts.end(), {e.start, e.end});
    std::sort(cuts.begin(), cuts.end());
    std::vector<Region> runs;
    for (const Region& r : parts.unreached) {
        int32_t from = r.start;
        for (const int32_t cut : cuts) {
            if (cut <= from || cut >= r.start + r.size) continue;
            runs.push_back({from, cut - from, true});
            from = cut;
        }
        runs.push_back({from, r.start + r.size - from, true});
    }
    parts.unreached = runs;
    return parts;
}

// Which values and blocks every song shares.
Shared shared_by_all(const std::vector<SongPlan>& songs) {
    Shared shared;
    if (songs.size() < 2) return shared;
    auto all = [&songs](auto get) {
        for (const SongPlan& song : songs)
            if (get(song) != get(songs[0])) return false;
        return get(songs[0]) != 0;
    };
    shared.hi_reg = all([](const SongPlan& s) { return s.values.hi_reg; });
    shared.lo_reg = all([](const SongPlan& s) { return s.values.lo_reg; });
    shared.sp = all([](const SongPlan& s) { return s.values.sp; });
    shared.init = all([](const SongPlan& s) { return s.values.init; });
    shared.inter = all([](const SongPlan& s) { return s.values.inter; });
    shared.song_length = all([](const SongPlan& s) { return s.values.song_length; });
    shared.fade_length = all([](const SongPlan& s) { return s.values.fade_length; });

    size_t common = songs[0].loaded.size();
    for (const SongPlan& song : songs) common = std::min(common, song.loaded.size());
    for (size_t k = 0; k < common; ++k) {
        bool everywhere = true;
        for (const SongPlan& song : songs) everywhere = everywhere && same(song.loaded[k], songs[0].loaded[k]);
        if (everywhere) shared.blocks.push_back(songs[0].loaded[k]);
    }
    return shared;
}

// The files the defaults register. They register theirs at the first
// newsong, in block order, before any song's own line; keepfile lines among
// the defaults can register kept files before them, but none between them.
// So the defaults keep their blocks only when the files they name come
// next in the registry in that order; else every song names its own.
void files_of_defaults(Shared& shared, const std::vector<Region>& files) {
    int next = 0;
    bool any = false;
    for (const Slot& block : shared.blocks) {
        if (block.file == kNoRegion || block.file < next) continue;
        bool fits = block.file == next || !any;
        for (int f = next; fits && f < block.file; ++f) fits = files[static_cast<size_t>(f)].kept;
        if (!fits) {
            shared.blocks.clear();
            shared.files = 0;
            return;
        }
        next = block.file + 1;
        any = true;
    }
    shared.files = next;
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
// the defaults' blocks, then each song's blocks, then the kept runs (by
// keepfile lines after the songs), in the order of their positions.
void number_by_naming(Plan& plan, Shared& shared) {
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
    for (Slot& slot : shared.blocks) name(slot);
    for (SongPlan& song : plan.songs)
        for (Slot& slot : song.loaded) name(slot);
    for (const Region& r : plan.files)
        if (r.kept) files.push_back(r);
    plan.files = files;
}

}  // namespace

std::vector<Region> unreached_runs(const std::string& bytes, const AyFile& ay) {
    return parts_of(bytes, ay).unreached;
}

std::string byte_count(long bytes) { return bytes == 1 ? msg::kOneByte : format(msg::kBytes, bytes); }

std::string_view text_of(std::string_view bytes) {
    while (!bytes.empty() && bytes.front() == '\0') bytes.remove_prefix(1);
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    return bytes;
}

bool looks_like_text(std::string_view bytes) {
    auto plain = [](char c) { return (c >= ' ' && c <= '~') || c == '\t' || c == '\r' || c == '\n'; };
    int letters = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++letters;
        if (plain(c) || static_cast<unsigned char>(c) >= 0x80) continue;
        // A zero byte only ends one text where the next begins.
        if (c == '\0' && i > 0 && i + 1 < bytes.size() && plain(bytes[i - 1]) && plain(bytes[i + 1])) continue;
        return false;
    }
    return letters >= 2;
}

Plan make_plan(const std::string& bytes, const AyFile& ay, std::vector<std::string>& warnings,
               bool& loads_changed) {
    Plan plan;
    plan.version = ay.version;
    plan.player_version = ay.player_version;
    plan.author = carryable(ay_text(bytes, ay.author), msg::kAyWhatAuthor, warnings);
    plan.misc = carryable(ay_text(bytes, ay.misc), msg::kAyWhatMisc, warnings);
    if (ay.special_player != 0) warnings.push_back(format(msg::kUnpackSpecialPlayer, ay.special_player));
    const int last = static_cast<int>(ay.songs.size()) - 1;
    if (ay.first_song > last)
        warnings.push_back(format(msg::kUnpackFirstSong, ay.first_song, last));
    else if (ay.songs[ay.first_song].dropped)
        warnings.push_back(format(msg::kUnpackFirstSongDropped, ay.first_song));

    const Parts parts = parts_of(bytes, ay);
    for (size_t s = 0; s < ay.songs.size(); ++s) {
        const AySong& in = ay.songs[s];
        if (in.dropped) continue;  // the reader said so
        const int number = static_cast<int>(s);
        if (number == ay.first_song) plan.first_song = static_cast<int>(plan.songs.size());
        SongPlan song;
        song.number = number;
        song.name = carryable(ay_text(bytes, in.name), format(msg::kAyWhatName, number), warnings);
        song.values = static_cast<const SongValues&>(in);  // the values, not what the reader found around them
        const uint8_t* c = in.channels;
        if (c[0] != 0 || c[1] != 1 || c[2] != 2 || c[3] != 3)
            warnings.push_back(format(msg::kUnpackChannels, number, c[0], c[1], c[2], c[3]));
        if (in.more_blocks) warnings.push_back(format(msg::kUnpackMoreBlocks, number));
        loads_changed = loads_changed || in.more_blocks || in.missing_record;
        song.gap_word = parts.gap_word[s];
        plan.songs.push_back(song);
    }

    // The code files: every distinct run of loaded bytes first (the first
    // 128 by position), then the runs no block loads, by position, as long
    // as code files are left. Their order is then the copies' order.
    std::vector<Region> files = parts.loaded;
    std::sort(files.begin(), files.end(), before);
    files.erase(std::unique(files.begin(), files.end(), [](const Region& a, const Region& b) { return same(a, b); }),
                files.end());
    if (files.size() > static_cast<size_t>(kMaxFiles)) files.resize(static_cast<size_t>(kMaxFiles));
    const size_t room = static_cast<size_t>(kMaxFiles) - files.size();
    const std::vector<Region>& runs = parts.unreached;
    if (runs.size() > room) {
        const size_t lost = runs.size() - room;
        long lost_bytes = 0;
        for (size_t i = room; i < runs.size(); ++i) lost_bytes += runs[i].size;
        const std::string count = byte_count(lost_bytes);
        if (lost == 1)
            warnings.push_back(format(msg::kUnpackRunDropped, count.c_str(), static_cast<long>(runs[room].start)));
        else
            warnings.push_back(format(msg::kUnpackRunsDropped, static_cast<int>(lost), count.c_str(),
                                      static_cast<long>(runs[room].start)));
    }
    files.insert(files.end(), runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(std::min(room, runs.size())));
    std::sort(files.begin(), files.end(), before);
    plan.files = files;
    auto file_of = [&plan](const Region& r) {
        for (size_t i = 0; i < plan.files.size(); ++i)
            if (same(plan.files[i], r) && !plan.files[i].kept) return static_cast<int>(i);
        return kNoRegion;
    };

    int dropped_blocks = 0;
    for (SongPlan& song : plan.songs) {
        for (size_t k = 0; k < song.values.blocks.size(); ++k) {
            const SongBlock& block = song.values.blocks[k];
            Slot slot{static_cast<int>(k), block.address, kNoRegion};
            if (block.data_at >= 0) {
                slot.file = file_of({block.data_at, block.in_file, false});
                if (slot.file == kNoRegion) ++dropped_blocks;
            }
            song.loaded.push_back(slot);
        }
    }
    if (dropped_blocks > 0) {
        warnings.push_back(format(msg::kUnpackTooManyFiles, dropped_blocks));
        loads_changed = true;
    }

    const bool keep_copy_order = copies_after_records(plan.files, parts.records_end);
    // The zero word after a short list is vortil's own, to keep where its
    // layout is kept; elsewhere it is a zero word like any other.
    if (!keep_copy_order)
        for (SongPlan& song : plan.songs) song.gap_word = false;
    plan.shared = shared_by_all(plan.songs);
    if (!keep_copy_order) number_by_naming(plan, plan.shared);
    files_of_defaults(plan.shared, plan.files);
    return plan;
}

}  // namespace vortil::unpacking
