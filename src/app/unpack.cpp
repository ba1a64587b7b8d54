// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <memory>

#include "ay_reader.h"
#include "build.h"
#include "exit_status.h"
#include "messages.h"

namespace vortil {
namespace {

using msg::format;

constexpr int kNoRegion = -1;
constexpr int32_t kMaxCodeFile = 0xFFFF;
constexpr int kMaxText = kTextSize - 1;
// A block behind the end of its song's list is never loaded; any address
// but 0 keeps it there.
constexpr uint16_t kUnloadedAddress = 1;

// ---- what the AY file holds, as a description will give it ----------------

// Bytes of the AY file that become one code file.
struct Region {
    int32_t start = 0;
    int32_t size = 0;
    bool unloaded = false;  // bytes no block loads (a file named only behind a list's end)
};
bool before(const Region& a, const Region& b) {
    // A file of no bytes is copied before one that starts at the same place.
    return a.start != b.start ? a.start < b.start : a.size < b.size;
}
bool same(const Region& a, const Region& b) { return a.start == b.start && a.size == b.size; }

struct Slot {
    int slot = 0;  // 0 to 15: block slot + 1 in the description
    uint16_t address = 0;
    int file = kNoRegion;
};
bool same(const Slot& a, const Slot& b) {
    return a.slot == b.slot && a.address == b.address && a.file == b.file;
}

struct SongPlan {
    std::string name;
    uint8_t hi = 0, lo = 0;
    uint16_t sp = 0, init = 0, inter = 0, songlen = 0, fadelen = 0;
    std::vector<Slot> loaded;  // the block list, slots 0, 1, ...
    bool gap_word = false;     // block 4 has an address though the list ends before it
    std::vector<Slot> parked;  // behind the list's end: loaded by no player
};

// Values every song shares, given once as defaults.
struct Shared {
    bool hi = false, lo = false, sp = false, init = false, inter = false;
    bool songlen = false, fadelen = false;
    std::vector<Slot> blocks;
    int files = 0;  // code files the defaults register, files 0 to files - 1
};

struct Plan {
    uint8_t version = 0, player_version = 0;
    std::string author, misc;
    int first_song = 0;
    std::vector<Region> files;  // in registry order: the order of their copies
    std::vector<SongPlan> songs;
    Shared shared;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A text as a description can carry it: no line break, no 0x1A byte, at
// most 199 bytes; one warning says what changed.
std::string carryable(const std::string& raw, const std::string& what, std::vector<std::string>& warnings) {
    std::string text;
    bool breaks = false, eof_bytes = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' || c == '\n') {
            breaks = true;
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            text.push_back(' ');
        } else if (c == '\x1a') {
            eof_bytes = true;
        } else {
            text.push_back(c);
        }
    }
    std::string changes;
    auto add = [&changes](const std::string& change) { changes += (changes.empty() ? "" : "; ") + change; };
    if (breaks) add(msg::kUnpackLineBreaks);
    if (eof_bytes) add(msg::kUnpackEofBytes);
    if (text.size() > static_cast<size_t>(kMaxText)) {
        add(format(msg::kUnpackTextCut, static_cast<int>(text.size())));
        text.resize(static_cast<size_t>(kMaxText));
    }
    if (!changes.empty()) warnings.push_back(format(msg::kUnpackTextChanged, what.c_str(), changes.c_str()));
    return text;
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

// The zero word vortil writes after a song's list when the list ends
// before block 4 and block 4 has an address: two zero bytes right after
// the list that nothing else covers, and where no copy begins.
bool has_gap_word(const std::string& bytes, const AyFile& ay, const AySong& song,
                  const std::vector<AyExtent>& covered) {
    if (song.blocks.size() >= static_cast<size_t>(kClassicSlots - 1) || song.list_end < 0) return false;
    const int32_t at = song.list_end;
    if (static_cast<size_t>(at) + 2 > bytes.size()) return false;
    if (bytes[static_cast<size_t>(at)] != 0 || bytes[static_cast<size_t>(at) + 1] != 0) return false;
    return !touches(covered, at, at + 2) && !pointed_into(ay, at, at + 2);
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
        if (songs[s].gap_word) free.push_back({static_cast<int>(s), kClassicSlots - 1});
    for (size_t s = 0; s < songs.size(); ++s)
        for (int slot = static_cast<int>(ay.songs[s].blocks.size()) + 1; slot < kSlots; ++slot)
            if (slot != kClassicSlots - 1) free.push_back({static_cast<int>(s), slot});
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

// Whether the code could be vortil's copies: every run of code after all
// records, each either the same as another or apart from it. Then their
// order is kept, so that the file is built again byte for byte.
bool copies_after_records(const std::vector<Region>& files, int32_t records_end) {
    int32_t end = records_end;
    for (const Region& r : files) {  // in the order of their positions
        if (r.start < end && r.size > 0) return false;
        end = std::max(end, r.start + r.size);
    }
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
        if (song.gap_word) records.push_back({in.list_end, in.list_end + 2});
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

// ---- the description's text ---------------------------------------------

// A value as a line carries it: quoted where blanks at either end, or a
// ";" or a quote at its start, would be lost or misread.
std::string value_of(const std::string& text) {
    if (text.empty()) return text;
    const bool quote = is_blank(text.front()) || is_blank(text.back()) || text.front() == ';' ||
                       text.front() == '"';
    return quote ? "\"" + text + "\"" : text;
}

std::string hex(uint16_t value) { return format("0x%04X", static_cast<unsigned>(value)); }
std::string decimal(unsigned value) { return format("%u", value); }

class Text {
public:
    Text(const Plan& plan, const std::vector<std::string>& names) : plan_(plan), names_(names) {}

    void remark(const std::string& text) { out_ += "; " + text + "\n"; }
    void blank() { out_ += "\n"; }
    void line(const std::string& key, const std::string& value) {
        if (!value.empty()) out_ += key + "=" + value + "\n";
    }
    void block(const char* prefix, int slot, const std::string& value) {
        line(prefix + std::to_string(slot + 1), value);
    }

    // Registers every code file copied before file and not yet named, so
    // that the registry keeps the copies' order: on the block right after
    // the list's end (no address, so it only registers a name), or, when
    // the list is full, on the block about to be named.
    void register_up_to(int file, int spare_slot) {
        if (file == kNoRegion || file < registered_) return;
        if (file > registered_)
            remark("Named here only so that the code files keep their order in the AY file.");
        for (; registered_ < file; ++registered_) block("codename", spare_slot, value_of(names_[static_cast<size_t>(registered_)]));
        registered_ = file + 1;
    }

    void slot_lines(const char* name_key, const char* addr_key, const Slot& slot) {
        if (slot.file != kNoRegion) block(name_key, slot.slot, value_of(names_[static_cast<size_t>(slot.file)]));
        block(addr_key, slot.slot, hex(slot.address));
    }

    void header(const std::string& ay_name, const std::string& base) {
        remark("Unpacked by vortil from " + ay_name + "; \"vortil " + base + "\" builds it again.");
        line("creator", value_of(plan_.author));
        line("misc", value_of(plan_.misc));
        if (plan_.version != 0) line("fileversion", decimal(plan_.version));
        if (plan_.player_version != 0) line("playerversion", decimal(plan_.player_version));
    }

    void defaults() {
        const Shared& s = plan_.shared;
        const SongPlan& first = plan_.songs[0];
        if (!(s.hi || s.lo || s.sp || s.init || s.inter || s.songlen || s.fadelen || !s.blocks.empty())) return;
        blank();
        remark("What every song shares.");
        if (s.hi) line("allareg", decimal(first.hi));
        if (s.lo) line("allloreg", decimal(first.lo));
        if (s.sp) line("allstack", hex(first.sp));
        if (s.init) line("alljpaddr", hex(first.init));
        if (s.inter) line("allintaddr", hex(first.inter));
        if (s.songlen) line("allsonglen", length_as_time(first.songlen));
        if (s.fadelen) line("allfadelen", length_as_time(first.fadelen));
        for (const Slot& slot : s.blocks) slot_lines("allcodename", "allcodestartaddr", slot);
        registered_ = s.files;
    }

    void song(size_t number) {
        const SongPlan& song = plan_.songs[number];
        const Shared& s = plan_.shared;
        blank();
        line("newsong", decimal(static_cast<unsigned>(number)));
        line("songname", value_of(song.name));
        if (!s.hi) line("areg", decimal(song.hi));
        if (!s.lo && song.lo != 0) line("loreg", decimal(song.lo));
        if (!s.sp) line("stack", hex(song.sp));
        if (!s.init) line("jpaddr", hex(song.init));
        if (!s.inter) line("intaddr", hex(song.inter));
        if (!s.songlen && song.songlen != 0) line("songlen", length_as_time(song.songlen));
        if (!s.fadelen && song.fadelen != 0) line("fadelen", length_as_time(song.fadelen));

        const int list_end = static_cast<int>(song.loaded.size());
        for (const Slot& slot : song.loaded) {
            const bool shared = std::any_of(s.blocks.begin(), s.blocks.end(),
                                            [&slot](const Slot& d) { return same(d, slot); });
            if (shared) continue;
            register_up_to(slot.file, list_end < kSlots ? list_end : slot.slot);
            slot_lines("codename", "codestartaddr", slot);
        }
        const bool parked_at_4 = !song.parked.empty() && song.parked[0].slot == kClassicSlots - 1;
        if (song.gap_word && !parked_at_4) {
            remark(format("Block 4 is not loaded (the list ends at block %d): it only keeps the zero "
                          "word the AY file has after this song's list.", list_end + 1));
            block("codestartaddr", kClassicSlots - 1, hex(kUnloadedAddress));
        }
        for (const Slot& slot : song.parked) {
            register_up_to(slot.file, list_end);
            remark(format("Block %d is not loaded (the list ends at block %d): it keeps bytes of the "
                          "AY file that no block loads.", slot.slot + 1, list_end + 1));
            slot_lines("codename", "codestartaddr", slot);
        }
    }

    void footer() {
        if (plan_.first_song == 0) return;
        blank();
        line("startsong", decimal(static_cast<unsigned>(plan_.first_song)));
    }

    const std::string& text() const { return out_; }

private:
    const Plan& plan_;
    const std::vector<std::string>& names_;
    std::string out_;
    int registered_ = 0;  // files 0 to registered_ - 1 are in the registry
};

// Why base cannot name code files in a description, or "".
std::string bad_base(const std::string& base, size_t files) {
    if (base.find_first_of(std::string("\r\n\x1a", 3)) != std::string::npos) return msg::kUnpackNameBreak;
    const std::string longest = base + "-" + std::to_string(files) + ".bin";
    if (longest.size() > static_cast<size_t>(kMaxText)) return msg::kUnpackNameTooLong;
    return "";
}

}  // namespace

std::string length_as_time(uint16_t frames) {
    const unsigned hundredths = frames * 2u;
    const unsigned minutes = hundredths / 6000, seconds = hundredths / 100 % 60, rest = hundredths % 100;
    if (rest == 0) return format("%u:%02u", minutes, seconds);
    if (rest % 10 == 0) return format("%u:%02u.%u", minutes, seconds, rest / 10);
    return format("%u:%02u.%02u", minutes, seconds, rest);
}

std::string length_with_frames(uint16_t frames) {
    if (frames == 0) return "none";
    const unsigned hundredths = frames * 2u;
    return format("%u:%02u.%02u (%u %s)", hundredths / 6000, hundredths / 100 % 60, hundredths % 100,
                  unsigned{frames}, frames == 1 ? "frame" : "frames");
}

bool unpack_ay_bytes(const std::string& bytes, const std::string& ay_name, const std::string& base,
                     Unpacked& out, std::string& why) {
    out = Unpacked{};
    AyFile ay;
    if (!read_ay_file(bytes, ay, why)) return false;
    out.warnings = ay.warnings;
    const Plan plan = make_plan(bytes, ay, out.warnings, out.loads_changed);

    std::vector<std::string> names;
    for (size_t i = 0; i < plan.files.size(); ++i) names.push_back(base + "-" + std::to_string(i + 1) + ".bin");
    const std::string bad = bad_base(base, std::max<size_t>(plan.files.size(), 1));
    if (!bad.empty()) {
        why = format(msg::kUnpackBadName, bad.c_str());
        return false;
    }
    for (size_t i = 0; i < plan.files.size(); ++i) {
        const Region& r = plan.files[i];
        out.files.push_back({names[i], bytes.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.size))});
    }

    Text text(plan, names);
    text.header(ay_name, base);
    text.defaults();
    for (size_t s = 0; s < plan.songs.size(); ++s) text.song(s);
    text.footer();
    out.description = text.text();
    return true;
}

// ---- the run ------------------------------------------------------------

namespace {

// The whole file at path. False with errno set: EFBIG when it has more
// than limit bytes, EISDIR for a directory, EINVAL for no regular file.
bool load(FileIo& io, const std::string& path, size_t limit, std::string& bytes) {
    const int fd = io.open_read(path.c_str());
    if (fd < 0) return false;
    bool ok = io.regular_size(fd) >= 0;
    char buffer[1 << 16];
    while (ok) {
        const ptrdiff_t n = io.read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > limit) {
            errno = EFBIG;
            ok = false;
        }
    }
    const int error = errno;
    io.close(fd);  // read only: nothing to lose
    errno = error;
    return ok;
}

// Whether nothing is at path yet. False with errno set otherwise: EEXIST
// when there is a file to open.
bool nothing_at(FileIo& io, const std::string& path) {
    const int fd = io.open_read(path.c_str());
    if (fd < 0) return errno == ENOENT;
    io.close(fd);
    errno = EEXIST;
    return false;
}

// Why a file could not be made, after its name.
std::string not_written(int error) {
    return error == EEXIST ? std::string(msg::kUnpackExists) : format(msg::kUnpackCantWrite, std::strerror(error));
}

// A new file at path with bytes, written safely where nothing exists yet.
// False with errno set; nothing is left behind then.
bool create_new(FileIo& io, const std::string& path, const std::string& bytes) {
    TempFile temp(io);
    return temp.create(path, Commit::kNoReplace) && write_all(io, temp.fd(), bytes.data(), bytes.size()) &&
           temp.finish() && temp.commit();
}

void report(const char* format_text, const std::string& path, const std::string& text) {
    std::fprintf(stderr, format_text, path.c_str(), text.c_str());
}

struct Output {
    std::string name;  // as the description names it
    const std::string* bytes;
};

// Removes what this run created, newest first.
void roll_back(FileIo& io, std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it) remove_file(io, native_path(*it));
    created.clear();
}

// The listing of the description as vortil reads it back. Why it failed,
// if it did: nullptr when it was printed. Its songs are not checked: the
// warnings about the AY file were given already.
const char* list_read_back(const RunSettings& settings, FileIo& io) {
    auto model = std::make_unique<Model>();
    switch (build_ay(*model, settings, io, BuildStages{false, false})) {
        case BuildResult::kDone: return nullptr;
        // A lost listing is a failed run; the run driver names standard output.
        case BuildResult::kListingLost: return msg::kUnpackListingLost;
        default: return msg::kUnpackReadBack;
    }
}

}  // namespace

int run_unpack(const RunSettings& settings, FileIo& io) {
    const std::string& ay_path = settings.the_ay_path;
    if (ay_path.empty()) {  // only options on the command line
        std::fprintf(stderr, "%s", msg::kUnpackNoName);
        return kExitFailed;
    }
    std::string bytes;
    if (!load(io, native_path(ay_path), static_cast<size_t>(kAyMaxFileSize), bytes)) {
        report(msg::kUnpackError, ay_path,
               errno == EFBIG ? std::string(msg::kAyTooBig) : format(msg::kUnpackCantRead, std::strerror(errno)));
        return kExitFailed;
    }
    const std::string base = ay_path.substr(0, ay_path.size() - std::strlen(".ay"));
    Unpacked unpacked;
    std::string why;
    if (!unpack_ay_bytes(bytes, ay_path, base, unpacked, why)) {
        report(msg::kUnpackError, ay_path, why);
        return kExitFailed;
    }
    for (const std::string& warning : unpacked.warnings) report(msg::kUnpackWarning, ay_path, warning);

    // The code files first: a description never stands without its files.
    std::vector<Output> outputs;
    for (const UnpackedFile& file : unpacked.files) outputs.push_back({file.name, &file.bytes});
    outputs.push_back({settings.the_ini_path, &unpacked.description});
    for (const Output& output : outputs) {
        if (!nothing_at(io, native_path(output.name))) {
            report(msg::kUnpackError, output.name, not_written(errno));
            return kExitFailed;
        }
    }
    std::vector<std::string> created;
    for (const Output& output : outputs) {
        if (!create_new(io, native_path(output.name), *output.bytes)) {
            const int error = errno;
            roll_back(io, created);
            report(msg::kUnpackError, output.name, not_written(error));
            return kExitFailed;
        }
        created.push_back(output.name);
    }
    if (settings.show_debug) {
        if (const char* why = list_read_back(settings, io)) {
            roll_back(io, created);
            report(msg::kUnpackError, settings.the_ini_path, why);
            return kExitFailed;
        }
    }
    return kExitOk;
}

}  // namespace vortil
