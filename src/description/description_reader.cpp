// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_reader.h"
#include "system_failure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"
#include "format.h"
#include "keywords.h"
#include "line_source.h"
#include "line_syntax.h"
#include "messages.h"
#include "escaping.h"
#include "nearest.h"
#include "warnings.h"

namespace vortil {
namespace {

constexpr uint16_t kNoSong = 0xFFFF;      // current_song before the first newsong
constexpr uint16_t kRefusedSong = 256;  // current_song after a 257th newsong
// Players fill 0x0000-0x00FF with RET before they load a song: a routine
// there returns at once, which is what dummy means.
constexpr uint16_t kDummyAddress = 0x1B;

std::string shown_key(std::string_view key) { return key.empty() ? "\"\"" : shown(key, true); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Reader {
    Reader(Model& m, DescriptionLines& l, Warnings& w) : model(m), lines(l), warnings(w) {}

    Model& model;
    DescriptionLines& lines;
    Warnings& warnings;
    uint16_t current_song = kNoSong;
    uint8_t faulty = 0;
    unsigned long line_no = 0;
    unsigned long startsong_line = 0;  // 0: no startsong line
    uint32_t startsong_number = 0;     // the song it names
    bool startsong_early = false;      // "this" before the first newsong
    std::string startsong_text;        // its value, for the message
    std::string reason;                // why the description is faulty
    // Lines that messages after the reading point at, by block slot: where
    // each default code file was named, and where a default address or an
    // address of the open song was written as 0 (0: not written as 0).
    uint32_t default_name_line[kSlots] = {};
    uint32_t default_zero_line[kSlots] = {};
    uint32_t zero_line[kSlots] = {};
    uint32_t default_init_line = 0;  // the alljpaddr line the defaults' init came from

    void fault(const std::string& why) {
        faulty = 1;
        reason = why;
    }
    void warn(const std::string& text) { warnings.at(line_no, text); }
    SONG_struct& song() { return model.SONG[current_song]; }
};

// One line that names a keyword.
struct Entry {
    std::string_view key;    // letter case as written
    std::string_view value;
    uint8_t slot;            // the block slot of an indexed keyword
    bool fold;               // the keyword reads its value lowercased
    bool defaults;           // "all" came before a song's keyword: it sets the defaults
    std::string key_shown() const { return shown(key, true); }
};

using Apply = void (*)(Reader&, const Entry&);

void store(Reader& r, char (&field)[kTextSize], const Entry& e) {
    if (const Outcome stored = store_text(field, std::string(e.value)); !stored)
        r.fault(e.key_shown() + stored.reason());
}

constexpr uint32_t kAnySize = 0;  // no field size to check

// Reads a lenient number and warns when it reads as something its writer
// hardly meant; limit is the largest number its field keeps whole.
NumberText checked_number(Reader& r, const Entry& e, uint32_t limit) {
    const NumberText n = read_number_text(e.value, e.fold);
    const std::string key = e.key_shown(), value = shown(e.value);
    if (n.capital_x) {
        r.warn(format(msg::kWarnCapitalX, key.c_str(), value.c_str()));
    } else if (!n.found) {
        r.warn(format(msg::kWarnNotANumber, key.c_str(), value.c_str()));
    } else {
        if (n.trailing) {
            const std::string_view digits = e.value.substr(n.start, n.end - n.start);
            r.warn(format(msg::kWarnTrailing, key.c_str(), value.c_str(), shown(digits).c_str()));
        }
        if (limit != kAnySize && (n.negative || n.magnitude > limit)) {
            if (limit == 0xFF)
                r.warn(format(msg::kWarnByte, key.c_str(), value.c_str(), n.value & 0xFFu));
            else
                r.warn(format(msg::kWarnWord, key.c_str(), value.c_str(), unsigned{n.value}));
        }
    }
    return n;
}

uint16_t byte_number(Reader& r, const Entry& e) { return checked_number(r, e, 0xFF).value; }
uint16_t word_number(Reader& r, const Entry& e) { return checked_number(r, e, 0xFFFF).value; }

// A value that is a word ("dummy", "this", "auto"): blanks around it do not
// count, as they do not around a number.
bool is_word(std::string_view value, std::string_view word) { return equals_lowered(trim_blanks(value), word); }

uint16_t address_or_dummy(Reader& r, const Entry& e) {
    return is_word(e.value, "dummy") ? kDummyAddress : word_number(r, e);
}

// A load address; the line is remembered when it writes 0, which means
// "not loaded".
uint16_t load_address(Reader& r, const Entry& e, uint32_t& zero_line) {
    const NumberText n = checked_number(r, e, 0xFFFF);
    const bool wrote_zero = n.found && n.magnitude == 0 && !n.capital_x;
    zero_line = wrote_zero ? static_cast<uint32_t>(r.line_no) : 0;
    return n.value;
}

void code_file(Reader& r, const Entry& e, const Outcome& registered) {
    if (registered.fault() == Fault::kTooLong) {
        r.fault(e.key_shown() + registered.reason());
    } else if (!registered) {  // the registry is full
        r.warnings.console().out(msg::kTooManyFiles);  // build scripts match on it
        r.fault(registered.reason());
    }
}

// A name that ends in blanks names a file that hardly exists.
void check_code_name(Reader& r, const Entry& e) {
    if (!r.faulty && is_blank(e.value.back()))
        r.warn(format(msg::kWarnNameBlanks, e.key_shown().c_str(), shown(e.value).c_str()));
}

// A name registered by the line being read remembers the line.
void note_new_file(Reader& r, uint16_t files_before) {
    if (r.model.top_file > files_before)
        r.lines.file[files_before] = static_cast<uint32_t>(r.line_no);
}

// The open song's addresses are final once the next song opens: when its
// block list ends at an address written as 0, the song checks point there.
void close_song(Reader& r) {
    if (r.current_song >= kMaxSongs) return;
    const int loaded = loaded_blocks(r.song());
    r.lines.zero_address[r.current_song] = loaded < kSlots ? r.zero_line[loaded] : 0;
}

void open_song(Reader& r, const Entry& e) {
    close_song(r);
    r.current_song = static_cast<uint16_t>(r.current_song + 1);
    if (r.current_song == kRefusedSong) {
        r.fault(msg::kWhyTooManySongs);
        return;
    }
    r.lines.song[r.current_song] = static_cast<uint32_t>(r.line_no);
    r.lines.init[r.current_song] = r.default_init_line;
    const uint16_t files_before = r.model.top_file;
    code_file(r, e, fill_in_all_details(r.model, static_cast<uint8_t>(r.current_song)));
    // Default names are registered here, but were named on their own lines.
    for (uint16_t file = files_before; file < r.model.top_file; ++file)
        for (int y = 0; y < kSlots; ++y)
            if (r.song().code_name_poi[y] == file) r.lines.file[file] = r.default_name_line[y];
    std::memcpy(r.zero_line, r.default_zero_line, sizeof r.zero_line);
}

// The values a song's keyword line sets: the open song's, or with "all"
// before the keyword the defaults' that each newsong copies.
SongDefaults& values(Reader& r, const Entry& e) {
    if (e.defaults) return r.model.ALL_SONG;
    return r.song();
}
// Where each slot's address was written as 0, for those values.
uint32_t (&zero_lines(Reader& r, const Entry& e))[kSlots] { return e.defaults ? r.default_zero_line : r.zero_line; }

void set_creator(Reader& r, const Entry& e) { store(r, r.model.AYhead.creator, e); }
void set_misc(Reader& r, const Entry& e) { store(r, r.model.AYhead.misc, e); }
void set_startsong(Reader& r, const Entry& e) {
    r.startsong_line = r.line_no;
    r.startsong_early = false;
    uint16_t song = r.current_song;
    if (is_word(e.value, "this")) {
        r.startsong_early = r.current_song == kNoSong;
        r.startsong_number = song & 0xFFu;
    } else {
        // Whether the song exists is known at the end: no size warning here.
        const NumberText n = checked_number(r, e, kAnySize);
        song = n.value;
        r.startsong_number = n.negative ? 0xFFFFFFFFu : n.magnitude;
        r.startsong_text = shown(trim_blanks(e.value));
    }
    r.model.AYhead.first_song = static_cast<uint8_t>(song & 0xFFu);
}
void set_songname(Reader& r, const Entry& e) { store(r, values(r, e).name, e); }
void set_areg(Reader& r, const Entry& e) { values(r, e).areg = byte_number(r, e); }
void set_stack(Reader& r, const Entry& e) { values(r, e).sp = word_number(r, e); }
void set_jpaddr(Reader& r, const Entry& e) {
    values(r, e).init = address_or_dummy(r, e);
    (e.defaults ? r.default_init_line : r.lines.init[r.current_song]) = static_cast<uint32_t>(r.line_no);
}
void set_intaddr(Reader& r, const Entry& e) { values(r, e).inter = address_or_dummy(r, e); }
void set_codestartaddr(Reader& r, const Entry& e) {
    values(r, e).addr[e.slot] = load_address(r, e, zero_lines(r, e)[e.slot]);
}
// A song's code file is registered at once; a default's when a song takes
// it, from the name the defaults keep.
void set_codename(Reader& r, const Entry& e) {
    if (e.defaults) {
        store(r, r.model.ALL_SONG.code_name[e.slot], e);
        r.default_name_line[e.slot] = static_cast<uint32_t>(r.line_no);
        check_code_name(r, e);
        return;
    }
    if (e.value.size() >= static_cast<size_t>(kTextSize)) {
        code_file(r, e, Outcome::failure(Fault::kTooLong, msg::kWhyTooLong));
        return;
    }
    const uint16_t files_before = r.model.top_file;
    code_file(r, e, calc_file_no(r.model, static_cast<uint8_t>(r.current_song), e.slot,
                                 std::string(e.value)));
    note_new_file(r, files_before);
    check_code_name(r, e);
}
// A code file copied into the AY file though no song loads it.
void set_keepfile(Reader& r, const Entry& e) {
    code_file(r, e, keep_file(r.model, std::string(e.value)));
    check_code_name(r, e);
}

// The newer keywords read their values strictly: a value that is not what
// the keyword takes makes the description faulty instead of reading as 0.
std::string bad_value(const Entry& e, const char* why) {
    return e.key_shown() + " value " + shown(e.value) + why;
}
void length_value(Reader& r, const Entry& e, uint16_t& field) {
    uint16_t frames = 0;
    if (const Outcome read = read_length(e.value, frames))
        field = frames;
    else
        r.fault(bad_value(e, read.reason().c_str()));
}
template <typename Field>
void byte_value(Reader& r, const Entry& e, Field& field) {
    uint32_t number = 0;
    if (read_strict_number(e.value, 0xFF, number))
        field = static_cast<Field>(number);
    else
        r.fault(bad_value(e, msg::kWhyNotAByte));
}
// "auto" leaves the length to the build, which measures it.
void auto_or_length(Reader& r, const Entry& e, uint16_t& field, uint8_t& measure) {
    measure = is_word(e.value, "auto") ? 1 : 0;
    if (measure) field = 0;
    else length_value(r, e, field);
}
void set_songlen(Reader& r, const Entry& e) { auto_or_length(r, e, values(r, e).songlen, values(r, e).songlen_auto); }
void set_fadelen(Reader& r, const Entry& e) { length_value(r, e, values(r, e).fadelen); }
void set_loreg(Reader& r, const Entry& e) { byte_value(r, e, values(r, e).loreg); }
void set_fileversion(Reader& r, const Entry& e) { byte_value(r, e, r.model.AYhead.version); }
void set_playerversion(Reader& r, const Entry& e) { byte_value(r, e, r.model.AYhead.req_version); }

// What a keyword line sets.
enum class Sets : uint8_t {
    kFile,  // the header or the registry, before or after any newsong
    kSong,  // the open song (only after a newsong has opened one), or with
            // "all" before the name the defaults
};

struct Keyword {
    const char* name;
    bool indexed;     // matches every key that begins with the name; the block number follows
    Sets sets;
    bool lower;       // the value is read lowercased
    Apply apply;
};

namespace kw = keyword;

// clang-format off
constexpr Keyword kKeywords[] = {
    // name               indexed sets         lower  apply
    {kw::kCreator,        false,  Sets::kFile, false, set_creator},
    {kw::kMisc,           false,  Sets::kFile, false, set_misc},
    {kw::kNewsong,        false,  Sets::kFile, false, open_song},
    {kw::kStartsong,      false,  Sets::kFile, true,  set_startsong},
    {kw::kSongname,       false,  Sets::kSong, false, set_songname},
    {kw::kAreg,           false,  Sets::kSong, false, set_areg},
    {kw::kStack,          false,  Sets::kSong, false, set_stack},
    {kw::kJpaddr,         false,  Sets::kSong, true,  set_jpaddr},
    {kw::kIntaddr,        false,  Sets::kSong, true,  set_intaddr},
    {kw::kCodestartaddr,  true,   Sets::kSong, false, set_codestartaddr},
    {kw::kCodename,       true,   Sets::kSong, false, set_codename},
    {kw::kSonglen,        false,  Sets::kSong, false, set_songlen},
    {kw::kFadelen,        false,  Sets::kSong, false, set_fadelen},
    {kw::kLoreg,          false,  Sets::kSong, false, set_loreg},
    {kw::kFileversion,    false,  Sets::kFile, false, set_fileversion},
    {kw::kPlayerversion,  false,  Sets::kFile, false, set_playerversion},
    {kw::kKeepfile,       false,  Sets::kFile, false, set_keepfile},
};
// clang-format on

// Each way a key can name a keyword: its name, and for the defaults "all"
// and its name; the names first, in the table's order, then the defaults'.
template <typename Visit>
void for_each_spelling(Visit visit) {
    for (const Keyword& keyword : kKeywords) visit(keyword, std::string(keyword.name), false);
    for (const Keyword& keyword : kKeywords)
        if (keyword.sets == Sets::kSong) visit(keyword, kw::defaults_key(keyword.name), true);
}

bool begins_with(std::string_view key, std::string_view name) {
    return key.size() >= name.size() && equals_lowered(key.substr(0, name.size()), name);
}

// Whether key is the name, in any letter case; for an indexed keyword,
// slot is the block slot that the text after the name gives, which must be
// a block number.
bool matches(const Keyword& keyword, std::string_view name, std::string_view key, uint8_t& slot) {
    slot = 0;
    if (!keyword.indexed) return equals_lowered(key, name);
    if (!begins_with(key, name)) return false;
    slot = get_num_from_pos(key, name.size());
    return slot != kNoBlock;
}

// The keyword closest to a key that names none, when one is close enough
// to be the key's typo; else "". For an indexed keyword the key's block
// number is kept.
std::string nearest_keyword(std::string_view key) {
    if (key.empty() || key.size() > kNearLongest) return {};
    std::string lowered(key);
    lower_it(lowered);
    size_t best = kFar;
    std::string nearest;
    for_each_spelling([&](const Keyword& keyword, const std::string& name, bool) {
        std::string_view stem = lowered, number;
        if (keyword.indexed) {
            size_t end = stem.size();
            while (end > 0 && is_digit(stem[end - 1])) --end;
            number = stem.substr(end);
            stem = stem.substr(0, end);
        }
        const size_t distance = edit_distance(stem, name);
        if (near_enough(distance, name) && distance < best) {
            best = distance;
            nearest = name + std::string(number);
        }
    });
    return nearest;
}

// A key that names no keyword: an indexed keyword followed by no block
// number, or most likely a typo.
void warn_unknown(Reader& r, std::string_view key) {
    size_t indexed = 0;  // the length of the longest indexed keyword key begins with
    for_each_spelling([&](const Keyword& keyword, const std::string& name, bool) {
        if (keyword.indexed && begins_with(key, name) && name.size() > indexed) indexed = name.size();
    });
    if (indexed != 0) {
        r.warn(format(msg::kWarnNoBlockNumber, shown_key(key).c_str(), shown(key.substr(indexed), true).c_str()));
        return;
    }
    const std::string nearest = nearest_keyword(key);
    if (nearest.empty())
        r.warn(format(msg::kWarnUnknownKey, shown_key(key).c_str()));
    else
        r.warn(format(msg::kWarnUnknownKeyNear, shown_key(key).c_str(), nearest.c_str()));
}

// What a key names: a keyword, for the file or the open song, or for the
// defaults; keyword nullptr for none.
struct Named {
    const Keyword* keyword = nullptr;
    bool defaults = false;
    uint8_t slot = 0;
};

// No key can name two keywords, so the first match is the one.
Named find_keyword(std::string_view key) {
    uint8_t slot = 0;
    for (const Keyword& keyword : kKeywords)
        if (matches(keyword, keyword.name, key, slot)) return {&keyword, false, slot};
    if (key.size() > kw::kDefaults.size() && begins_with(key, kw::kDefaults)) {
        const std::string_view rest = key.substr(kw::kDefaults.size());
        for (const Keyword& keyword : kKeywords)
            if (keyword.sets == Sets::kSong && matches(keyword, keyword.name, rest, slot))
                return {&keyword, true, slot};
    }
    return {};
}

void apply_line(Reader& r, std::string_view key, std::string_view value) {
    const Named named = find_keyword(key);
    if (named.keyword == nullptr) {
        warn_unknown(r, key);
        return;
    }
    const bool needs_song = named.keyword->sets != Sets::kFile && !named.defaults;
    if (needs_song && r.current_song >= kRefusedSong) {
        r.fault(shown(key, true) + msg::kWhyBeforeNewsong);
        return;
    }
    named.keyword->apply(r, Entry{key, value, named.slot, named.keyword->lower, named.defaults});
}

// The first word of a line: up to a blank or a colon.
std::string_view first_word(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && is_blank(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && !is_blank(text[end]) && text[end] != ':') ++end;
    return text.substr(start, end - start);
}

// A line that carries nothing, which is meant as a remark, or is a
// keyword line gone wrong: a keyword with nothing after its "=" (the line
// changes nothing, so songs on either side of an empty newsong merge), or
// a keyword without "=". Lines that do not begin with a keyword stay
// quiet, and so does "", an empty value written on purpose. has_equals
// tells whether key was found.
void check_empty_line(Reader& r, std::string_view text, std::string_view key, bool has_equals) {
    if (!has_equals) {
        const std::string_view word = first_word(text);
        if (find_keyword(word).keyword != nullptr) {
            const std::string name = shown(word, true);
            r.warn(format(msg::kWarnNoEquals, name.c_str(), name.c_str()));
        }
        return;
    }
    const size_t equals = text.find(kEquals, static_cast<size_t>(key.data() - text.data()) + key.size());
    const size_t value = get_non_space_offset(text, equals + 1);
    if (value != kNothing && text[value] == kQuote) return;
    const Named named = find_keyword(key);
    if (named.keyword == nullptr)
        warn_unknown(r, key);
    else if (named.keyword->apply == open_song)
        r.warn(msg::kWarnNewsongNoValue);
    else
        r.warn(format(msg::kWarnNoValue, shown(key, true).c_str()));
}

// Sets the number of songs and marks the used code files; a block without
// a load address loses its file.
void finish_blocks(Model& model, uint16_t current_song) {
    model.AYhead.no_of_songs = static_cast<uint8_t>(current_song & 0xFFu);
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        SONG_struct& song = model.SONG[x];
        for (int y = 0; y < kSlots; ++y) {
            if (song.code_name_poi[y] == kNoFile) continue;
            if (song.addr[y] != 0)
                model.filename_used[song.code_name_poi[y]] = 1;
            else
                song.code_name_poi[y] = kNoFile;
        }
    }
}

// Why the reading stopped early, if it did.
void source_faults(Reader& r, const LineSource& source) {
    const Outcome& read = source.outcome();
    if (read.fault() == Fault::kSystem)
        r.fault(msg::kWhyUnreadable + read.reason());
    else if (!read)
        r.fault(read.reason());
}

// Faults that only the whole description shows.
void check_whole(Reader& r) {
    if (r.faulty) return;
    if (r.current_song == kNoSong) {
        r.fault(msg::kWhyNoSong);
        return;
    }
    if (r.startsong_line == 0) return;
    if (r.startsong_early) {
        // It names song 255, which only a description of 256 songs has.
        if (r.current_song < 255) {
            r.line_no = r.startsong_line;
            r.fault(msg::kWhyStartSongThis);
        }
    } else if (r.startsong_number > r.current_song) {
        r.line_no = r.startsong_line;
        r.fault(format(msg::kWhyStartSong, r.startsong_text.c_str(), r.current_song));
    }
}

// A description that is not there: the file in its folder that was likely
// meant, one whose name differs from it only in letter case or in what
// follows the name (MyTune.ini, mytune.INI, mytune.txt, mytune.ini.txt;
// never an AY file, which a build would write over), as its path; "" when
// there is none. Of several, one that only needs its name typed in another
// case comes first, then the first in byte order, so that the message is
// the same on every run. as_is: it is read as it is named ("vortil STEM").
std::string meant_description(const std::string& path, bool& as_is) {
    as_is = false;
    const size_t name_at = path.find_last_of("/\\") + 1;
    const std::string dir = path.substr(0, name_at), name = path.substr(name_at);
    const std::string ini = ".ini";
    if (name.size() <= ini.size() || name.compare(name.size() - ini.size(), ini.size(), ini) != 0) return "";
    std::vector<std::string> names;
    if (!directory_names(dir.empty() ? "" : native_path(dir), names)) return "";
    std::string wanted = name, stem = name.substr(0, name.size() - ini.size()) + ".";
    lower_it(wanted);
    lower_it(stem);
    std::string best;
    int best_rank = 3;  // 0: the name in another case, ending in .ini; 1: another case; 2: another ending
    for (const std::string& found : names) {
        std::string key = found;
        lower_it(key);
        if (found == name || key.compare(0, stem.size(), stem) != 0) continue;
        if (key.size() >= 3 && key.compare(key.size() - 3, 3, ".ay") == 0) continue;
        const bool ends_ini = found.size() >= ini.size() && found.compare(found.size() - ini.size(), ini.size(), ini) == 0;
        const int rank = key == wanted ? (ends_ini ? 0 : 1) : 2;
        if (rank > best_rank || (rank == best_rank && found >= best)) continue;
        if (path_kind(native_path(dir + found)) != PathKind::kRegular) continue;
        best = found;
        best_rank = rank;
    }
    as_is = best_rank == 0;
    return best.empty() ? best : dir + best;
}

// A device could be read for ever (/dev/zero) or be disturbed by the read.
// A description that cannot be opened is said as a code file is: the
// program, the path, why, and the file likely meant.
Outcome open_description(FileIo& io, const std::string& the_ini_path, Console& console, int& fd) {
    fd = io.open_stream(native_path(the_ini_path).c_str());
    if (fd >= 0) return {};
    const Outcome unopened = system_failure();
    const std::string path = controls_escaped(the_ini_path);
    if (unopened.error() == ENODEV) {
        console.err(format(msg::kNotAFile, path.c_str()));
    } else if (unopened.error() != ENOENT) {
        console.err(format(msg::kSystemError, path.c_str(), unopened.reason().c_str()));
    } else {
        bool as_is = false;
        const std::string meant = meant_description(the_ini_path, as_is);
        if (meant.empty()) {
            console.err(format(msg::kNoDescription, path.c_str()));
        } else if (as_is) {
            const std::string typed = meant.substr(0, meant.size() - 4);
            console.err(format(msg::kNoDescriptionCase, path.c_str(), controls_escaped(meant).c_str(),
                               controls_escaped(typed).c_str()));
        } else {
            // Its name up to the ending, in its own letter case, with the
            // ending a build reads.
            const size_t stem = the_ini_path.size() - 4 - (the_ini_path.find_last_of("/\\") + 1);
            const size_t meant_name = meant.find_last_of("/\\") + 1;
            const std::string renamed = meant.substr(0, meant_name + stem) + ".ini";
            console.err(format(msg::kNoDescriptionRename, path.c_str(), controls_escaped(meant).c_str(),
                               controls_escaped(renamed).c_str()));
        }
    }
    console.out(format(msg::kIniNotPresent, console.out_shown(the_ini_path).c_str()));
    return unopened;
}

}  // namespace

Outcome fill_in_all_details(Model& model, uint8_t x) {
    SONG_struct& song = model.SONG[x];
    static_cast<SongDefaults&>(song) = model.ALL_SONG;
    Outcome first;  // the first slot's failure; every slot is registered
    for (uint8_t y = 0; y < kSlots; ++y) {
        song.len[y] = 0;  // the sizing pass gives every length
        const Outcome slot = calc_file_no(model, x, y, model.ALL_SONG.code_name[y]);
        if (first) first = slot;
    }
    return first;
}

Outcome read_description(Model& model, DescriptionLines& lines, const std::string& the_ini_path, Warnings& warnings,
                         FileIo& io) {
    int fd = -1;
    const Outcome opened = open_description(io, the_ini_path, warnings.console(), fd);
    if (!opened) return opened;

    reset_model(model);
    // The registry's lines stay with the registry, which a reset leaves alone.
    std::fill(std::begin(lines.song), std::end(lines.song), 0u);
    std::fill(std::begin(lines.zero_address), std::end(lines.zero_address), 0u);
    std::fill(std::begin(lines.init), std::end(lines.init), 0u);
    Reader r(model, lines, warnings);
    LineSource source(io, fd);
    std::string_view text, key, value;
    while (!r.faulty && source.next(text)) {
        r.line_no = source.line_no();
        key = std::string_view();  // split_line sets it when the line has an "="
        switch (split_line(text, key, value)) {
            case LineSplit::kKeyValue: apply_line(r, key, value); break;
            case LineSplit::kUnclosedQuote:
                r.warn(format(msg::kWarnUnclosedQuote, shown_key(key).c_str()));
                break;
            case LineSplit::kNothing: check_empty_line(r, text, key, key.data() != nullptr); break;
        }
    }
    if (!r.faulty) {
        r.line_no = source.line_no();
        source_faults(r, source);
    }
    close_song(r);
    io.close(fd);

    check_whole(r);
    finish_blocks(model, r.current_song);
    if (!r.faulty) return {};
    warnings.console().err(
        format(msg::kFaultAt, warnings.path().c_str(), r.line_no == 0 ? 1ul : r.line_no, r.reason.c_str()));
    return Outcome::failure(Fault::kRefused, r.reason);
}

uint8_t read_ini_file(Model& model, DescriptionLines& lines, const std::string& the_ini_path, Warnings& warnings,
                      FileIo& io) {
    return read_description(model, lines, the_ini_path, warnings, io) ? 0 : 1;
}

}  // namespace vortil
