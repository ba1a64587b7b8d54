/*
 * Reads a description file into the model. LineSource hands out whole lines from a 64 KiB buffer
 * under text-mode rules. get_useful_strings gives a key and a value for each line it accepts, and
 * apply_line looks the key up in kKeywords and calls its setter on a Reader, which carries the
 * open song, the line number and the fault. A fault sets leave_quickly and stops the loop. Then
 * check_whole looks for faults that only the whole description shows, and finish_blocks settles
 * the song count and the used files. Each newsong copies the "all" defaults set so far, so an
 * "all" keyword only reaches songs opened after it.
 */
#include "description_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "file_replace.h"
#include "line_syntax.h"
#include "messages.h"

namespace vortil {
namespace {

// apply_line treats a current_song at or above this as no song open. Songs count from 0, so 256
// songs are 0 to 255 and the 257th newsong reaches 256.
constexpr uint16_t kRefusedSong = 256;  // current_song after a 257th newsong
// The address that the value dummy gives in jpaddr, intaddr and their "all" forms.
constexpr uint16_t kDummyAddress = 0x1B;

// Reads a description in text mode: CR bytes vanish, 0x1A ends the input,
// a NUL ends the text of its line. Lines are returned whole, with their LF.
// Only the current line is held in memory.
// The bytes that text mode treats specially: line end, CR, 0x1A and NUL.
struct SpecialBytes {
    // Indexed by the byte's unsigned value, so one lookup tells whether a byte needs handling.
    bool is[256] = {};
    // constexpr, so kSpecial is built at compile time.
    constexpr SpecialBytes() {
        is[0x0A] = true;
        is[0x0D] = true;
        is[0x1A] = true;
        is[0x00] = true;
    }
};
constexpr SpecialBytes kSpecial{};

class LineSource {
public:
    explicit LineSource(std::FILE* file) : file_(file) {}

    // Returns false only when the input ends before any byte of a new line. A last line without an
    // LF, or one cut short by 0x1A, is still returned. A line longer than the buffer is appended
    // across refills.
    bool next(std::string& line) {
        line.clear();
        bool cut = false;   // a NUL was met: the rest of the line is dropped
        bool blank = true;  // only blanks so far: a ";" makes the line a remark
        bool any = false;
        for (;;) {
            // any is true once this call has taken bytes, so input that ends mid-line still yields
            // that line.
            if (pos_ == end_ && !refill()) return any;
            any = true;
            // While only blanks have been seen, it looks ahead for a ";". A CR among the blanks
            // keeps blank true, so the line still counts as a remark once the CR vanishes.
            if (blank && !cut) {
                size_t i = pos_;
                while (i < end_ && (buffer_[i] == ' ' || buffer_[i] == '\t')) ++i;
                if (i < end_ && buffer_[i] == ';') {
                    // The remark line is returned up to and including its ";", without its LF.
                    // That is enough for the splitter to see a stop where the key would begin.
                    line.append(buffer_ + pos_, i + 1 - pos_);
                    pos_ = i + 1;
                    skip_remark();
                    return true;
                }
                if (i < end_ && !kSpecial.is[static_cast<unsigned char>(buffer_[i])]) blank = false;
            }
            // Copy the run of ordinary bytes up to the next byte that matters.
            size_t run = pos_;
            while (run < end_ && !kSpecial.is[static_cast<unsigned char>(buffer_[run])]) ++run;
            // After a NUL the bytes up to the LF are consumed but not kept.
            if (!cut) line.append(buffer_ + pos_, run - pos_);
            pos_ = run;
            // The run reached the buffer's end. The loop refills and goes on with the same line.
            if (pos_ == end_) continue;
            char c = buffer_[pos_++];
            if (c == '\n') {
                if (!cut) line.push_back(c);
                return true;
            }
            if (c == '\x1a') {
                // pos_ is set to end_ and ended_ makes refill refuse, so nothing after the 0x1A is
                // read.
                ended_ = true;
                pos_ = end_;
                return true;
            }
            // A CR matches none of the cases above and is neither appended nor kept.
            if (c == '\0') cut = true;
            // CR bytes vanish.
        }
    }

    int error() const { return error_; }  // errno of a failed read, else 0

private:
    // Nothing in a remark is read, so it is not copied: only where it ends
    // matters (its line end, or a 0x1A that ends the input).
    void skip_remark() {
        for (;;) {
            if (pos_ == end_ && !refill()) return;
            // The search stops at stop_, so a 0x1A before the remark's LF ends the input there.
            const void* lf = std::memchr(buffer_ + pos_, '\n', stop_ - pos_);
            if (lf != nullptr) {
                pos_ = static_cast<size_t>(static_cast<const char*>(lf) - buffer_) + 1;
                return;
            }
            pos_ = end_;
            // No LF before a 0x1A in this buffer means the input ends inside the remark. Otherwise
            // the remark goes on into the next buffer.
            if (stop_ != end_) {
                ended_ = true;
                return;
            }
        }
    }

    bool refill() {
        // Once ended, it never reads again, even if the file holds bytes after a 0x1A.
        if (ended_) return false;
        pos_ = 0;
        end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        if (end_ == 0) {
            // A failed read that leaves errno at 0 is recorded as EIO, so error() still reports
            // it.
            if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
            ended_ = true;
            return false;
        }
        const void* eof = std::memchr(buffer_, '\x1a', end_);
        // Computed once per buffer, so skip_remark need not look for 0x1A itself.
        stop_ = eof != nullptr ? static_cast<size_t>(static_cast<const char*>(eof) - buffer_) : end_;
        return true;
    }

    std::FILE* file_;
    char buffer_[1 << 16];
    size_t pos_ = 0;
    size_t end_ = 0;
    size_t stop_ = 0;  // the first 0x1A in the buffer, else end_
    bool ended_ = false;
    int error_ = 0;
};

// The state of one read, shared by every setter.
struct Reader {
    Model& model;
    uint16_t current_song = kNone;
    // 0 or 1. It is also read_ini_file's result.
    uint8_t leave_quickly = 0;
    unsigned long line_no = 0;
    // Lets check_whole report a bad startsong at its own line, not at the last line.
    unsigned long startsong_line = 0;
    std::string reason;  // why the description is faulty

    // The read loop stops after the line that faulted, so line_no is still that line's number.
    void fault(const std::string& why) {
        leave_quickly = 1;
        reason = why;
    }
    // Valid only while current_song names an opened song. apply_line refuses needs_song keywords
    // otherwise.
    SONG_struct& song() { return model.SONG[current_song]; }
};

using Apply = void (*)(Reader&, const std::string& key, std::string& value, uint8_t slot);

void store(Reader& r, char (&field)[kTextSize], const std::string& key, const std::string& value) {
    if (!store_text(field, value)) r.fault(key + msg::kWhyTooLong);
}

// Keeps the low 16 bits of atoi_plus's result.
uint16_t number(const std::string& value) { return static_cast<uint16_t>(atoi_plus(value)); }

uint16_t address_or_dummy(const std::string& value) {
    // Compared exactly, but the keywords that use it have lower set, so "DUMMY" matches too.
    return value == "dummy" ? kDummyAddress : number(value);
}

// A kOk result, or any result other than these two, leaves the reader as it is.
void code_file(Reader& r, const std::string& key, FileNoResult result) {
    if (result == FileNoResult::kTooLong)
        r.fault(key + msg::kWhyTooLong);
    else if (result == FileNoResult::kRegistryFull)
        r.fault(msg::kWhyTooManyFiles);
}

void open_song(Reader& r, const std::string& key, std::string&, uint8_t) {
    // From the no-song value the first newsong gives song 0.
    r.current_song = static_cast<uint16_t>(r.current_song + 1);
    // Checked before fill_in_all_details, so model.SONG is never indexed with 256.
    if (r.current_song == kRefusedSong) {
        r.fault(msg::kWhyTooManySongs);
        return;
    }
    code_file(r, key, fill_in_all_details(r.model, static_cast<uint8_t>(r.current_song)));
}

void set_creator(Reader& r, const std::string& k, std::string& v, uint8_t) {
    store(r, r.model.AYhead.creator, k, v);
}
void set_misc(Reader& r, const std::string& k, std::string& v, uint8_t) {
    store(r, r.model.AYhead.misc, k, v);
}
void set_startsong(Reader& r, const std::string&, std::string& v, uint8_t) {
    // The value is lowercased first, so "This" also means the song open now. Only the low 8 bits
    // are kept: 300 is stored as 44.
    uint16_t song = v == "this" ? r.current_song : number(v);
    r.model.AYhead.first_song = static_cast<uint8_t>(song & 0xFFu);
    r.startsong_line = r.line_no;
}
void set_songname(Reader& r, const std::string& k, std::string& v, uint8_t) {
    store(r, r.song().name, k, v);
}
void set_areg(Reader& r, const std::string&, std::string& v, uint8_t) { r.song().areg = number(v); }
void set_stack(Reader& r, const std::string&, std::string& v, uint8_t) { r.song().sp = number(v); }
void set_jpaddr(Reader& r, const std::string&, std::string& v, uint8_t) {
    r.song().init = address_or_dummy(v);
}
void set_intaddr(Reader& r, const std::string&, std::string& v, uint8_t) {
    r.song().inter = address_or_dummy(v);
}
void set_codestartaddr(Reader& r, const std::string&, std::string& v, uint8_t slot) {
    // slot is 0 to 15, from the text after the keyword's name.
    r.song().addr[slot] = number(v);
}
void set_codename(Reader& r, const std::string& k, std::string& v, uint8_t slot) {
    // Registers the file at once for the open song's slot.
    code_file(r, k, calc_file_no(r.model, static_cast<uint8_t>(r.current_song), slot, v));
}
void set_allsongname(Reader& r, const std::string& k, std::string& v, uint8_t) {
    store(r, r.model.ALL_SONG.name, k, v);
}
void set_allareg(Reader& r, const std::string&, std::string& v, uint8_t) {
    r.model.ALL_SONG.areg = number(v);
}
void set_allstack(Reader& r, const std::string&, std::string& v, uint8_t) {
    r.model.ALL_SONG.sp = number(v);
}
void set_alljpaddr(Reader& r, const std::string&, std::string& v, uint8_t) {
    r.model.ALL_SONG.init = address_or_dummy(v);
}
void set_allintaddr(Reader& r, const std::string&, std::string& v, uint8_t) {
    r.model.ALL_SONG.inter = address_or_dummy(v);
}
void set_allcodestartaddr(Reader& r, const std::string&, std::string& v, uint8_t slot) {
    r.model.ALL_SONG.addr[slot] = number(v);
}
void set_allcodename(Reader& r, const std::string& k, std::string& v, uint8_t slot) {
    // Only the name is stored here. Each later newsong registers it through fill_in_all_details.
    store(r, r.model.ALL_SONG.code_name[slot], k, v);
}

// The newer keywords read their values strictly: a value that is not what
// the keyword takes makes the description faulty instead of reading as 0.
void length_value(Reader& r, const std::string& key, const std::string& value, uint16_t& field) {
    // On any fault the field keeps its earlier value.
    uint16_t frames = 0;
    switch (read_length(value, frames)) {
        case LengthRead::kOk: field = frames; return;
        case LengthRead::kNotALength: r.fault(key + " value " + value + msg::kWhyNotALength); return;
        case LengthRead::kTooLong: r.fault(key + " value " + value + msg::kWhyLengthTooLong); return;
    }
}
template <typename Field>
void byte_value(Reader& r, const std::string& key, const std::string& value, Field& field) {
    // Blanks around the value are allowed, and values run from 0 to 255. "0x100" gives 256 and
    // "12abc" is not a number, so both fault.
    uint32_t number = 0;
    if (read_strict_number(value, 0xFF, number))
        field = static_cast<Field>(number);
    else
        r.fault(key + " value " + value + msg::kWhyNotAByte);
}
void set_songlen(Reader& r, const std::string& k, std::string& v, uint8_t) {
    length_value(r, k, v, r.song().songlen);
}
void set_fadelen(Reader& r, const std::string& k, std::string& v, uint8_t) {
    length_value(r, k, v, r.song().fadelen);
}
void set_loreg(Reader& r, const std::string& k, std::string& v, uint8_t) {
    byte_value(r, k, v, r.song().loreg);
}
void set_allsonglen(Reader& r, const std::string& k, std::string& v, uint8_t) {
    length_value(r, k, v, r.model.ALL_SONG.songlen);
}
void set_allfadelen(Reader& r, const std::string& k, std::string& v, uint8_t) {
    length_value(r, k, v, r.model.ALL_SONG.fadelen);
}
void set_allloreg(Reader& r, const std::string& k, std::string& v, uint8_t) {
    byte_value(r, k, v, r.model.ALL_SONG.loreg);
}
void set_fileversion(Reader& r, const std::string& k, std::string& v, uint8_t) {
    byte_value(r, k, v, r.model.AYhead.version);
}
void set_playerversion(Reader& r, const std::string& k, std::string& v, uint8_t) {
    byte_value(r, k, v, r.model.AYhead.req_version);
}

// One row of the table that apply_line searches in order.
struct Keyword {
    const char* name;
    bool indexed;     // matches every key that begins with the name; the block number follows
    bool needs_song;  // only after a newsong has opened a song
    bool lower;       // the value is lowercased before it is compared or read
    Apply apply;
};

// clang-format off
constexpr Keyword kKeywords[] = {
    // name                indexed needs_song lower  apply
    {"creator",            false,  false,     false, set_creator},
    {"misc",               false,  false,     false, set_misc},
    {"newsong",            false,  false,     false, open_song},
    {"startsong",          false,  false,     true,  set_startsong},
    {"songname",           false,  true,      false, set_songname},
    {"areg",               false,  true,      false, set_areg},
    {"stack",              false,  true,      false, set_stack},
    {"jpaddr",             false,  true,      true,  set_jpaddr},
    {"intaddr",            false,  true,      true,  set_intaddr},
    {"codestartaddr",      true,   true,      false, set_codestartaddr},
    {"codename",           true,   true,      false, set_codename},
    {"allsongname",        false,  false,     false, set_allsongname},
    {"allareg",            false,  false,     false, set_allareg},
    {"allstack",           false,  false,     false, set_allstack},
    {"alljpaddr",          false,  false,     true,  set_alljpaddr},
    {"allintaddr",         false,  false,     true,  set_allintaddr},
    {"allcodestartaddr",   true,   false,     false, set_allcodestartaddr},
    {"allcodename",        true,   false,     false, set_allcodename},
    {"songlen",            false,  true,      false, set_songlen},
    {"fadelen",            false,  true,      false, set_fadelen},
    {"loreg",              false,  true,      false, set_loreg},
    {"allsonglen",         false,  false,     false, set_allsonglen},
    {"allfadelen",         false,  false,     false, set_allfadelen},
    {"allloreg",           false,  false,     false, set_allloreg},
    {"fileversion",        false,  false,     false, set_fileversion},
    {"playerversion",      false,  false,     false, set_playerversion},
};
// clang-format on

// Whether key names the keyword; for an indexed keyword, slot is the block
// slot that the text after the name gives, which must be a block number.
bool matches(const Keyword& keyword, const std::string& key, uint8_t& slot) {
    // Non-indexed matches keep slot 0.
    slot = 0;
    if (!keyword.indexed) return key == keyword.name;
    const size_t length = std::strlen(keyword.name);
    // The name is a prefix of the key. get_num_from_pos then reads the block number from just past
    // it: "codename3" gives slot 2, "codename" gives slot 0, and "codename17" matches nothing.
    if (key.compare(0, length, keyword.name) != 0) return false;
    slot = get_num_from_pos(key, length);
    return slot != kNoBlock;
}

// A key that matches no keyword is ignored without a fault.
void apply_line(Reader& r, const std::string& key, std::string& value) {
    for (const Keyword& keyword : kKeywords) {
        uint8_t slot = 0;
        if (!matches(keyword, key, slot)) continue;
        if (keyword.needs_song && r.current_song >= kRefusedSong) {
            r.fault(key + msg::kWhyBeforeNewsong);
            return;
        }
        // Only the value is lowercased. The key is compared as given.
        if (keyword.lower) lower_it(value);
        keyword.apply(r, key, value, slot);
        return;  // no key can match two keywords
    }
}

// Sets the number of songs and marks the used code files; a block without
// a load address loses its file.
void finish_blocks(Model& model, uint16_t current_song) {
    // Stores the last song's index: three newsongs leave current_song at 2, and songs 0 to 2 are
    // scanned.
    model.AYhead.no_of_songs = static_cast<uint8_t>(current_song & 0xFFu);
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        SONG_struct& song = model.SONG[x];
        for (int y = 0; y < kSlots; ++y) {
            if (song.code_name_poi[y] == kNone) continue;
            // A slot whose load address is 0 loses its file, and that file is not marked used by
            // this slot.
            if (song.addr[y] != 0)
                model.filename_used[song.code_name_poi[y]] = 1;
            else
                song.code_name_poi[y] = kNone;
        }
    }
}

// Faults that only the whole description shows.
void check_whole(Reader& r) {
    // An earlier fault keeps its own reason and line number.
    if (r.leave_quickly) return;
    if (r.current_song == kNone) {
        r.fault(msg::kWhyNoSong);
        return;
    }
    // Two newsongs open songs 0 and 1, so startsong=2 faults because 2 > 1.
    if (r.model.AYhead.first_song > r.current_song) {
        r.line_no = r.startsong_line;
        char why[96];
        std::snprintf(why, sizeof why, msg::kWhyStartSong, r.model.AYhead.first_song, r.current_song);
        r.fault(why);
    }
}

}  // namespace

// Overwrites the song's fields with the current ALL_SONG defaults.
FileNoResult fill_in_all_details(Model& model, uint8_t x) {
    SONG_struct& song = model.SONG[x];
    const ALL_SONG_struct& all = model.ALL_SONG;
    std::memcpy(song.name, all.name, sizeof song.name);
    song.songlen = all.songlen;
    song.fadelen = all.fadelen;
    song.areg = all.areg;
    song.loreg = all.loreg;
    song.sp = all.sp;
    song.init = all.init;
    song.inter = all.inter;
    FileNoResult result = FileNoResult::kOk;
    for (uint8_t y = 0; y < kSlots; ++y) {
        song.addr[y] = all.addr[y];
        song.len[y] = all.len[y];
        // Every slot is registered even after one fails. Only the first failing result is
        // returned.
        FileNoResult slot_result = calc_file_no(model, x, y, all.code_name[y]);
        if (result == FileNoResult::kOk) result = slot_result;
    }
    return result;
}

// When the file cannot be opened, it returns 1 without resetting the model.
uint8_t read_ini_file(Model& model) {
    std::FILE* handle = open_for_reading(native_path(model.the_ini_path));
    if (handle == nullptr) {
        std::perror(msg::kOpenErrorPrefix);
        std::printf(msg::kIniNotPresent, model.the_ini_path.c_str());
        return 1;
    }

    reset_model(model);
    // current_song starts at kNone: no song is open.
    Reader r{model, kNone, 0, 0, 0, {}};
    LineSource source(handle);
    std::string line, key, value;
    // Stops at the first fault, leaving line_no at that line.
    while (!r.leave_quickly && source.next(line)) {
        ++r.line_no;
        if (get_useful_strings(key, value, line)) apply_line(r, key, value);
    }
    // A read error counts only if no earlier fault was found.
    if (source.error() != 0 && !r.leave_quickly)
        r.fault(msg::kWhyUnreadable + std::string(std::strerror(source.error())));
    std::fclose(handle);

    check_whole(r);
    // Runs even on a fault, so the song count and file marks follow what was read.
    finish_blocks(model, r.current_song);
    if (r.leave_quickly)
        std::fprintf(stderr, msg::kFaultAt, model.the_ini_path.c_str(),
                     r.line_no == 0 ? 1ul : r.line_no, r.reason.c_str());
    return r.leave_quickly;
}

}  // namespace vortil
