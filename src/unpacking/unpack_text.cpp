// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack_bytes.h"

#include <algorithm>

#include "description_writer.h"
#include "format.h"
#include "info_text.h"
#include "keywords.h"
#include "line_syntax.h"
#include "messages.h"
#include "paths.h"
#include "unpack_plan.h"

namespace vortil {
namespace {

using namespace unpacking;
namespace kw = keyword;

// Turns an AY file's bytes into a description and its code files. unpack_ay_bytes reads the file,
// has make_plan choose the runs that become files, names them base-1.bin onward, checks the base,
// and then drives a Text writer. Text must be called in the order header, defaults, each song,
// kept_last, footer, because they share registered_, the count of files already in the registry.
// defaults sets it, song advances it through register_up_to, and kept_last writes keepfile lines
// for whatever is left. Naming earlier files on a spare slot keeps the registry in the plan's copy
// order.
constexpr size_t kRemarkTextBytes = 160;  // of a kept text shown in its remark

// ---- the description's text ---------------------------------------------

class Text {
public:
    // Only references are held, so bytes, plan and names must outlive the Text; names[i] is the
    // name of plan.files[i].
    Text(const std::string& bytes, const Plan& plan, const std::vector<std::string>& names)
        : bytes_(bytes), plan_(plan), names_(names) {}

    void block(const std::string& keyword, int slot, const std::string& value) {
        out_.line(kw::block_key(keyword, slot), value);
    }

    // Registers every code file copied before file and not yet named, so
    // that the registry keeps the copies' order: a kept file by its
    // keepfile line; a loaded one on the block right after the list's end
    // (no address, so it only registers a name), or, when the list is
    // full, on the block about to be named.
    void register_up_to(int file, int spare_slot) {
        // Nothing is done for no file or a file already registered. Example: with registered_ 2
        // and file 5, files 2, 3 and 4 are registered here, and registered_ becomes 6 because the
        // block's own codename line names file 5.
        if (file == kNoRegion || file < registered_) return;
        bool remarked = false;
        for (; registered_ < file; ++registered_) {
            if (plan_.files[static_cast<size_t>(registered_)].kept) {
                keep(registered_);
                continue;
            }
            // The remark is written at most once per call, above the first spare-slot line.
            if (!remarked) out_.remark("Named here only so that the code files keep their order in the AY file.");
            remarked = true;
            // Every loaded file in this call goes on the same spare slot; when the list has room,
            // that slot lies past the list's end, so the line only registers a name.
            block(kw::kCodename, spare_slot, names_[static_cast<size_t>(registered_)]);
        }
        registered_ = file + 1;
    }

    // The keepfile line of a kept file, with a remark that says what it is.
    void keep(int file) {
        const Region& r = plan_.files[static_cast<size_t>(file)];
        // Zero bytes at either end are trimmed before the text test, so a text padded with zeros
        // still gets its quoted remark; kRemarkTextBytes is passed to quoted as its length
        // argument.
        const std::string_view run = text_of(std::string_view(bytes_.data() + r.start, static_cast<size_t>(r.size)));
        const std::string size = byte_count(r.size);
        if (looks_like_text(run))
            out_.remark(format(msg::kRemarkKeptText, size.c_str(), static_cast<long>(r.start),
                               quoted(run, kRemarkTextBytes).c_str()));
        else
            out_.remark(format(msg::kRemarkKept, size.c_str(), static_cast<long>(r.start)));
        out_.line(kw::kKeepfile, names_[static_cast<size_t>(file)]);
    }

    // A block's lines, for the song or (defaults) for every song.
    void slot_lines(const Slot& slot, bool defaults = false) {
        auto key = [defaults](const char* keyword) {
            return defaults ? kw::defaults_key(keyword) : std::string(keyword);
        };
        // A slot with no file (a block whose bytes are not in the file, or were dropped) still
        // gets its address line.
        if (slot.file != kNoRegion) block(key(kw::kCodename), slot.slot, names_[static_cast<size_t>(slot.file)]);
        block(key(kw::kCodestartaddr), slot.slot, hex_word(slot.address));
    }

    void header(const std::string& ay_name, const std::string& base) {
        out_.remark("Unpacked by vortil from " + ay_name + "; \"" + rebuild_command(base) + "\" builds it again.");
        out_.line(kw::kCreator, plan_.author);
        out_.line(kw::kMisc, plan_.misc);
        if (plan_.version != 0) out_.line(kw::kFileversion, decimal(plan_.version));
        if (plan_.player_version != 0) out_.line(kw::kPlayerversion, decimal(plan_.player_version));
    }

    void defaults() {
        const Shared& s = plan_.shared;
        // A Shared flag is set only when every song has the same nonzero value, so the first
        // song's values stand for all. With fewer than two songs every flag is false and the early
        // return below fires.
        const SongValues& first = plan_.songs[0].values;
        if (!(s.hi_reg || s.lo_reg || s.sp || s.init || s.inter || s.song_length || s.fade_length || !s.blocks.empty())) return;
        out_.blank();
        out_.remark("What every song shares.");
        if (s.hi_reg) out_.line(kw::defaults_key(kw::kAreg), decimal(first.hi_reg));
        if (s.lo_reg) out_.line(kw::defaults_key(kw::kLoreg), decimal(first.lo_reg));
        if (s.sp) out_.line(kw::defaults_key(kw::kStack), hex_word(first.sp));
        if (s.init) out_.line(kw::defaults_key(kw::kJpaddr), hex_word(first.init));
        if (s.inter) out_.line(kw::defaults_key(kw::kIntaddr), hex_word(first.inter));
        if (s.song_length) out_.line(kw::defaults_key(kw::kSonglen), length_as_time(first.song_length));
        if (s.fade_length) out_.line(kw::defaults_key(kw::kFadelen), length_as_time(first.fade_length));
        for (const Slot& slot : s.blocks) slot_lines(slot, true);
        // Kept files copied before the defaults' files.
        for (int file = 0; file < s.files; ++file)
            if (plan_.files[static_cast<size_t>(file)].kept) keep(file);
        // The defaults' codename and keepfile lines have registered files 0 to s.files - 1, so the
        // songs register from s.files on.
        registered_ = s.files;
    }

    void song(size_t number, const std::string& measured = "") {
        const SongPlan& song = plan_.songs[number];
        const SongValues& values = song.values;
        const Shared& s = plan_.shared;
        out_.blank();
        // The description numbers songs by their place in the plan; after a dropped song this
        // differs from the AY number, and the remark keeps that number.
        if (song.number != static_cast<int>(number)) out_.remark(format(msg::kRemarkSongMoved, song.number));
        out_.line(kw::kNewsong, decimal(static_cast<unsigned>(number)));
        out_.line(kw::kSongname, song.name);
        // The high register is written even when zero, while the low register and both lengths are
        // left out when zero.
        if (!s.hi_reg) out_.line(kw::kAreg, decimal(values.hi_reg));
        if (!s.lo_reg && values.lo_reg != 0) out_.line(kw::kLoreg, decimal(values.lo_reg));
        if (!s.sp) out_.line(kw::kStack, hex_word(values.sp));
        if (!s.init) out_.line(kw::kJpaddr, hex_word(values.init));
        if (!s.inter) out_.line(kw::kIntaddr, hex_word(values.inter));
        if (!s.song_length && values.song_length != 0) out_.line(kw::kSonglen, length_as_time(values.song_length));
        if (!s.fade_length && values.fade_length != 0) out_.line(kw::kFadelen, length_as_time(values.fade_length));
        // A measured remark is only shown for a song with no length.
        if (values.song_length == 0 && !measured.empty()) out_.remark(measured);

        const int list_end = static_cast<int>(song.loaded.size());
        for (const Slot& slot : song.loaded) {
            const bool shared = std::any_of(s.blocks.begin(), s.blocks.end(),
                                            [&slot](const Slot& d) { return same(d, slot); });
            if (shared) continue;
            // The spare slot is list_end when a slot exists past the list. Example: with 3 blocks
            // it is slot 3. When all kSlots are used it is the block's own slot, which slot_lines
            // then names again.
            register_up_to(slot.file, list_end < kSlots ? list_end : slot.slot);
            slot_lines(slot);
        }
        if (song.gap_word) {
            out_.remark(format("Block 4 is not loaded (the list ends at block %d): it only keeps the zero "
                               "word the AY file has after this song's list.", list_end + 1));
            // kClassicSlots - 1 is block 4's slot; the nonzero kUnloadedAddress keeps the block
            // behind the list's end, so it is never loaded but the zero word is rebuilt.
            block(kw::kCodestartaddr, kClassicSlots - 1, hex_word(kUnloadedAddress));
        }
    }

    // The kept files not registered yet: all copied after the others.
    void kept_last() {
        const int files = static_cast<int>(plan_.files.size());
        // registered_ can already equal the file count when every kept file was written among the
        // defaults or the songs.
        if (registered_ >= files) return;
        out_.blank();
        out_.remark(msg::kRemarkKeptSection);
        for (; registered_ < files; ++registered_) keep(registered_);
    }

    void footer() {
        // Song 0 is the start song unless a startsong line says otherwise, so no line is needed
        // for it.
        if (plan_.first_song == 0) return;
        out_.blank();
        out_.line(kw::kStartsong, decimal(static_cast<unsigned>(plan_.first_song)));
    }

    const std::string& text() const { return out_.text(); }

private:
    const std::string& bytes_;
    const Plan& plan_;
    const std::vector<std::string>& names_;
    DescriptionWriter out_;
    int registered_ = 0;  // files 0 to registered_ - 1 are in the registry
};

// Whether base can name code files in a description.
Outcome usable_base(const std::string& base, size_t files) {
    // The base is refused when carrying it would change it by line breaks or end-of-file bytes,
    // since the names would then not match the files.
    const Carried carried = carryable(base);
    if (carried.line_breaks || carried.eof_bytes)
        return Outcome::failure(Fault::kRefused, format(msg::kUnpackBadName, msg::kUnpackNameBreak));
    // The longest name uses the highest number. Example: base "tune" with 12 files gives
    // "tune-12.bin", 11 bytes, which is checked against kMaxText.
    const std::string longest = base + "-" + std::to_string(files) + ".bin";
    if (longest.size() > static_cast<size_t>(kMaxText))
        return Outcome::failure(Fault::kTooLong, format(msg::kUnpackBadName, msg::kUnpackNameTooLong));
    return Outcome();
}

}  // namespace

Outcome unpack_ay_bytes(const std::string& bytes, const std::string& ay_name, const std::string& base,
                        Unpacked& out, SongRemark measure) {
    // The output is reset first, so a refused call leaves nothing from an earlier one.
    out = Unpacked{};
    AyFile ay;
    if (const Outcome read = read_ay_file(bytes, ay); !read) return read;
    // The reader's warnings come first, and make_plan appends its own after them.
    out.warnings = ay.warnings;
    const Plan plan = make_plan(bytes, ay, out.warnings, out.loads_changed);

    std::vector<std::string> names;
    for (size_t i = 0; i < plan.files.size(); ++i) names.push_back(base + "-" + std::to_string(i + 1) + ".bin");
    // At least 1 is passed, so the base is checked even when the plan has no code files.
    if (const Outcome usable = usable_base(base, std::max<size_t>(plan.files.size(), 1)); !usable) return usable;
    for (size_t i = 0; i < plan.files.size(); ++i) {
        const Region& r = plan.files[i];
        out.files.push_back({names[i], bytes.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.size))});
    }

    for (const SongPlan& song : plan.songs) out.songs.push_back(song.number);

    Text text(bytes, plan, names);
    text.header(ay_name, base);
    text.defaults();
    for (size_t s = 0; s < plan.songs.size(); ++s) {
        const SongPlan& song = plan.songs[s];
        // measure runs only when it was given and the song has no length of its own; otherwise the
        // song gets no remark.
        text.song(s, measure && song.values.song_length == 0 ? measure(bytes, ay, song.number) : "");
    }
    text.kept_last();
    text.footer();
    out.description = text.text();
    return Outcome();
}

}  // namespace vortil
