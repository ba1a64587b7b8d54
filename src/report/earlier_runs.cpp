// SPDX-License-Identifier: GPL-3.0-or-later
#include "earlier_runs.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "escaping.h"
#include "length_text.h"
#include "messages.h"
#include "outcome.h"
#include "paths.h"

namespace vortil {

namespace {

namespace field = msg::field;  // the names the documents were written with

// ---- one line as JSON values ------------------------------------------------

enum class Kind : uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

// One value of a line. A line's values are kept together, 16 bytes each,
// and their texts in one string (decoded strings, numbers as written):
// what a line costs stays a small multiple of its length, whatever it
// holds.
struct Node {
    Kind kind = Kind::kNull;
    bool truth = false;
    uint32_t at = 0;    // string, number: where its text starts; array, object: its first child (0: none)
    uint32_t size = 0;  // string, number: the length of its text
    uint32_t next = 0;  // the next child of the same array or object (0: none); an object's are key, value, ...
};

// A line's values; the first is the whole line's.
class Doc {
public:
    std::vector<Node> nodes;
    std::string texts;

    const Node& root() const { return nodes.front(); }
    std::string_view text(const Node& n) const { return std::string_view(texts).substr(n.at, n.size); }
    // An object's member by its key; nullptr when it has none.
    const Node* member(const Node& object, std::string_view key) const {
        if (object.kind != Kind::kObject) return nullptr;
        for (uint32_t k = object.at; k != 0;) {
            const Node& value = nodes[nodes[k].next];
            if (text(nodes[k]) == key) return &value;
            k = value.next;
        }
        return nullptr;
    }
    // An array's items in order.
    std::vector<const Node*> items(const Node& array) const {
        std::vector<const Node*> out;
        for (uint32_t i = array.at; i != 0; i = nodes[i].next) out.push_back(&nodes[i]);
        return out;
    }
};

// Records are flat: a file, its songs, their findings. Deeper nesting is
// no record, and is refused before it costs the stack anything.
constexpr int kDeepest = 16;
// The most values one line may hold: a record of the most songs a file
// has, each with every field and a long list of findings, has some
// thousands.
constexpr uint32_t kMostValues = uint32_t{1} << 20;
// An object's keys are compared one by one up to this many; a bigger one
// finds a key given twice through a hash set.
constexpr uint32_t kFewKeys = 8;

class Parser {
public:
    Parser(std::string_view text, Doc& doc) : t_(text), doc_(doc) {}

    // The whole text as one value.
    Outcome whole() {
        doc_.nodes.clear();
        doc_.texts.clear();
        blanks();
        if (!value(0)) return Outcome::failure(fault_, why_);
        blanks();
        if (at_ != t_.size()) return Outcome::failure(Fault::kRefused, msg::format(msg::kRecordTrailing, at_ + 1));
        return Outcome();
    }

private:
    std::string_view t_;
    Doc& doc_;
    size_t at_ = 0;
    std::string why_;
    Fault fault_ = Fault::kRefused;  // kTooLong once the line holds too many values

    // Hashes and compares the keys of an object through their nodes (the
    // texts grow as the line is read: the nodes' places hold).
    struct KeyHash {
        const Doc* doc;
        size_t operator()(uint32_t n) const { return std::hash<std::string_view>()(doc->text(doc->nodes[n])); }
    };
    struct KeyEqual {
        const Doc* doc;
        bool operator()(uint32_t a, uint32_t b) const { return doc->text(doc->nodes[a]) == doc->text(doc->nodes[b]); }
    };

    bool fail() {
        if (why_.empty()) why_ = msg::format(msg::kRecordNotJson, at_ + 1);
        return false;
    }
    bool more() const { return at_ < t_.size(); }
    char peek() const { return more() ? t_[at_] : '\0'; }
    void blanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n')) ++at_;
    }
    bool word(std::string_view want) {
        if (t_.substr(at_, want.size()) != want) return fail();
        at_ += want.size();
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // A new node; false (after why) when the line holds too many.
    bool add(Kind kind, uint32_t& index) {
        if (doc_.nodes.size() >= kMostValues) {
            why_ = msg::format(msg::kRecordTooMany, static_cast<size_t>(kMostValues));
            fault_ = Fault::kTooLong;
            return false;
        }
        index = static_cast<uint32_t>(doc_.nodes.size());
        doc_.nodes.emplace_back();
        doc_.nodes.back().kind = kind;
        return true;
    }
    // The texts from `from` on are node n's.
    void text_from(uint32_t n, size_t from) {
        doc_.nodes[n].at = static_cast<uint32_t>(from);
        doc_.nodes[n].size = static_cast<uint32_t>(doc_.texts.size() - from);
    }
    // Links child after last (0: the first child of parent).
    void link(uint32_t parent, uint32_t& last, uint32_t child) {
        if (last == 0) doc_.nodes[parent].at = child;
        else doc_.nodes[last].next = child;
        last = child;
    }

    bool value(int depth) {
        if (depth > kDeepest) return fail();
        uint32_t n = 0;
        switch (peek()) {
            case '{': return add(Kind::kObject, n) && object(n, depth);
            case '[': return add(Kind::kArray, n) && array(n, depth);
            case '"': return add(Kind::kString, n) && string(n);
            case 't':
                if (!add(Kind::kBool, n)) return false;
                doc_.nodes[n].truth = true;
                return word("true");
            case 'f': return add(Kind::kBool, n) && word("false");
            case 'n': return add(Kind::kNull, n) && word("null");
            default: return add(Kind::kNumber, n) && number(n);
        }
    }

    bool object(uint32_t n, int depth) {
        ++at_;
        blanks();
        if (peek() == '}') {
            ++at_;
            return true;
        }
        uint32_t last = 0, keys = 0;
        std::unique_ptr<std::unordered_set<uint32_t, KeyHash, KeyEqual>> seen;
        for (;;) {
            blanks();
            uint32_t key = 0;
            if (peek() != '"') return fail();
            if (!add(Kind::kString, key) || !string(key)) return false;
            if (!first_time(n, key, ++keys, seen)) {
                why_ = msg::format(msg::kRecordTwice, json_string(doc_.text(doc_.nodes[key])).c_str());
                return false;
            }
            link(n, last, key);
            blanks();
            if (peek() != ':') return fail();
            ++at_;
            blanks();
            const auto value_at = static_cast<uint32_t>(doc_.nodes.size());
            if (!value(depth + 1)) return false;
            link(n, last, value_at);
            blanks();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() != '}') return fail();
            ++at_;
            return true;
        }
    }

    // Whether key (the object's keys-th) is new to object: compared with
    // the others while they are few, then through a hash set of them all.
    bool first_time(uint32_t object, uint32_t key, uint32_t keys,
                    std::unique_ptr<std::unordered_set<uint32_t, KeyHash, KeyEqual>>& seen) {
        if (seen) return seen->insert(key).second;
        if (keys <= kFewKeys) return doc_.member(doc_.nodes[object], doc_.text(doc_.nodes[key])) == nullptr;
        seen = std::make_unique<std::unordered_set<uint32_t, KeyHash, KeyEqual>>(16, KeyHash{&doc_},
                                                                                  KeyEqual{&doc_});
        for (uint32_t k = doc_.nodes[object].at; k != 0; k = doc_.nodes[doc_.nodes[k].next].next) seen->insert(k);
        return seen->insert(key).second;
    }

    bool array(uint32_t n, int depth) {
        ++at_;
        blanks();
        if (peek() == ']') {
            ++at_;
            return true;
        }
        uint32_t last = 0;
        for (;;) {
            blanks();
            const auto item = static_cast<uint32_t>(doc_.nodes.size());
            if (!value(depth + 1)) return false;
            link(n, last, item);
            blanks();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() != ']') return fail();
            ++at_;
            return true;
        }
    }

    bool number(uint32_t n) {
        const size_t from = at_;
        if (peek() == '-') ++at_;
        if (peek() == '0') {
            ++at_;
        } else if (digit(peek())) {
            while (digit(peek())) ++at_;
        } else {
            return fail();
        }
        if (peek() == '.') {
            ++at_;
            if (!digit(peek())) return fail();
            while (digit(peek())) ++at_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digit(peek())) return fail();
            while (digit(peek())) ++at_;
        }
        const size_t texts = doc_.texts.size();
        doc_.texts.append(t_.substr(from, at_ - from));
        text_from(n, texts);
        return true;
    }

    bool hex4(unsigned& out) {
        out = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            const char c = peek();
            unsigned d = 0;
            if (digit(c)) d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else return fail();
            out = out * 16 + d;
        }
        return true;
    }

    static void utf8(unsigned cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // \uXXXX after its "\u": a character, a pair of surrogates, or one of
    // the low surrogates that stand for a byte that is no UTF-8.
    bool escaped_unit(std::string& out) {
        unsigned unit = 0;
        if (!hex4(unit)) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail();
            utf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
            return true;
        }
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit - 0xDC00);
            return true;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail();
        utf8(unit, out);
        return true;
    }

    bool string(uint32_t n) {
        ++at_;  // the opening quote
        const size_t from = doc_.texts.size();
        std::string& out = doc_.texts;
        for (;;) {
            if (!more()) return fail();
            const char c = peek();
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++at_;
                text_from(n, from);
                return true;
            }
            if (byte < 0x20) return fail();
            if (c != '\\') {
                const size_t takes = utf8_char_at(t_, at_);
                if (takes == 0) return fail();
                out.append(t_.substr(at_, takes));
                at_ += takes;
                continue;
            }
            ++at_;
            const char e = peek();
            ++at_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                    if (!escaped_unit(out)) return false;
                    break;
                default: --at_; return fail();
            }
        }
    }
};

// ---- a value as a record ---------------------------------------------------------

// The most frames a record may give: a day. Measuring gives up after
// minutes, so no run finds more; sums of such counts stay far within
// int32_t.
constexpr int32_t kMostFrames = 24 * 60 * 60 * emu::kFramesPerSecond;

// A whole number of song numbers and counts: within int32_t.
bool whole_number(const Doc& d, const Node* v, int32_t& out) {
    if (v == nullptr || v->kind != Kind::kNumber) return false;
    const std::string_view t = d.text(*v);
    const bool negative = !t.empty() && t[0] == '-';
    int64_t n = 0;
    for (size_t i = negative ? 1 : 0; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;  // a fraction or an exponent
        n = n * 10 + (t[i] - '0');
        if (n > std::numeric_limits<int32_t>::max()) return false;
    }
    out = static_cast<int32_t>(negative ? -n : n);
    return true;
}

// A count of frames: 0 to kMostFrames.
bool frames(const Doc& d, const Node* v, int32_t& out) {
    return whole_number(d, v, out) && out >= 0 && out <= kMostFrames;
}

// Frames or null (kNotFound).
bool frames_or_null(const Doc& d, const Node* v, int32_t& out) {
    if (v != nullptr && v->kind == Kind::kNull) {
        out = emu::kNotFound;
        return true;
    }
    return frames(d, v, out);
}

bool text_of(const Doc& d, const Node* v, std::string& out) {
    if (v == nullptr || v->kind != Kind::kString) return false;
    out = std::string(d.text(*v));
    return true;
}

bool truth_of(const Node* v, bool& out) {
    if (v == nullptr || v->kind != Kind::kBool) return false;
    out = v->truth;
    return true;
}

bool heard_of(const std::string& word, emu::Heard& out) {
    // The words /measure /json writes (heard_word), every verdict's.
    for (const emu::Heard heard : {emu::Heard::kLoop, emu::Heard::kEnd, emu::Heard::kSilent, emu::Heard::kNothing,
                                   emu::Heard::kBudget, emu::Heard::kRefused})
        if (word == heard_word(heard)) {
            out = heard;
            return true;
        }
    return false;
}

bool level_of(const std::string& word, Level& out) {
    for (const Level level : {Level::kError, Level::kWarning, Level::kNote})
        if (word == level_word(level)) {
            out = level;
            return true;
        }
    return false;
}

// The problem of a record whose song number has field missing or wrong.
Outcome bad_song(size_t number, const char* field) {
    return Outcome::failure(Fault::kRefused, msg::format(msg::kRecordBadSong, number, field));
}

// Song number of a measure record, read into out.
Outcome measured_song(const Doc& d, const Node& s, size_t number, EarlierSong& out) {
    emu::SongLength& l = out.length;
    const auto get = [&](std::string_view key) { return d.member(s, key); };
    std::string heard;
    if (!text_of(d, get(field::kHeard), heard) || !heard_of(heard, l.heard)) return bad_song(number, field::kHeard);
    if (!frames_or_null(d, get(field::kLoopStart), l.loop_start)) return bad_song(number, field::kLoopStart);
    if (!frames_or_null(d, get(field::kLoopFrames), l.loop_frames)) return bad_song(number, field::kLoopFrames);
    const Node* periods = get(field::kPeriods);
    if (periods != nullptr && periods->kind == Kind::kNull) l.periods = 0;
    else if (!frames(d, periods, l.periods)) return bad_song(number, field::kPeriods);
    const Node* certain = get(field::kCertain);
    if (certain != nullptr && certain->kind == Kind::kNull) l.certain = false;
    else if (!truth_of(certain, l.certain)) return bad_song(number, field::kCertain);
    if (!frames_or_null(d, get(field::kEndFrame), l.end_frame)) return bad_song(number, field::kEndFrame);
    if (!frames_or_null(d, get(field::kSuggestedFrames), l.suggested)) return bad_song(number, field::kSuggestedFrames);
    if (!frames_or_null(d, get(field::kFadeFrames), l.fade)) return bad_song(number, field::kFadeFrames);
    if (!frames(d, get(field::kFramesRun), l.frames_run)) return bad_song(number, field::kFramesRun);
    // Fields only where they apply.
    if (get(field::kLoopExactFrom) != nullptr && !frames_or_null(d, get(field::kLoopExactFrom), l.exact_start))
        return bad_song(number, field::kLoopExactFrom);
    if (get(field::kHeldTone) != nullptr && !truth_of(get(field::kHeldTone), l.held_tone))
        return bad_song(number, field::kHeldTone);
    // /measure /json does not write how nearly a loop was heard; a record
    // that carries it is told as a live run tells it.
    if (get(field::kNearPercent) != nullptr &&
        (!whole_number(d, get(field::kNearPercent), l.near_percent) || l.near_percent < 0 || l.near_percent > 100))
        return bad_song(number, field::kNearPercent);
    // A loop needs its start and period, an end its frame: what the report
    // compares a stored length with.
    if (l.heard == emu::Heard::kLoop && (l.loop_start == emu::kNotFound || l.loop_frames <= 0))
        return bad_song(number, field::kLoopFrames);
    if (l.heard == emu::Heard::kEnd && l.end_frame == emu::kNotFound) return bad_song(number, field::kEndFrame);
    return Outcome();
}

// Song number of a check record, read into out.
Outcome checked_song(const Doc& d, const Node& s, size_t number, EarlierSong& out) {
    const Node* findings = d.member(s, field::kFindings);
    if (findings == nullptr || findings->kind != Kind::kArray) return bad_song(number, field::kFindings);
    for (const Node* f : d.items(*findings)) {
        Finding finding;
        std::string level;
        if (!text_of(d, d.member(*f, field::kLevel), level) || !level_of(level, finding.level))
            return bad_song(number, field::kLevel);
        if (!text_of(d, d.member(*f, field::kText), finding.text)) return bad_song(number, field::kText);
        out.findings.push_back(std::move(finding));
    }
    return Outcome();
}

}  // namespace

const EarlierFile* EarlierRuns::find(const std::string& file) const {
    const auto at = by_name_.find(file);
    return at == by_name_.end() ? nullptr : &files_[at->second];
}

const EarlierFile* EarlierRuns::find_path(const std::string& path) const {
    const auto at = by_path_.find(plain_path(path));
    return at == by_path_.end() ? nullptr : &files_[at->second];
}

EarlierFile& EarlierRuns::kept(const std::string& file) {
    const auto [at, added] = by_name_.emplace(file, files_.size());
    if (added) {
        files_.emplace_back();
        files_.back().file = file;
        by_path_.emplace(plain_path(file), at->second);
    }
    return files_[at->second];
}

void EarlierRuns::read(const std::string& source, const std::string& text) {
    size_t line_number = 0;
    Doc doc;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        auto problem = [&](const std::string& why) { problems_.push_back({source, line_number, why}); };

        if (const Outcome parsed = Parser(line, doc).whole(); !parsed) {
            problem(parsed.reason());
            continue;
        }
        const Node& record = doc.root();
        int32_t format = 0;
        std::string file;
        if (record.kind != Kind::kObject || !whole_number(doc, doc.member(record, field::kFormat), format) || format != 1 ||
            !text_of(doc, doc.member(record, field::kFile), file)) {
            problem(msg::kRecordNotOne);
            continue;
        }
        // A name cut at its NUL would open another file than the one named.
        if (file.find('\0') != std::string::npos) {
            problem(msg::kRecordNulName);
            continue;
        }
        std::string error;
        const Node* songs = doc.member(record, field::kSongs);
        const bool check = doc.member(record, field::kFramesEach) != nullptr;
        std::vector<EarlierSong> read_songs;
        if (text_of(doc, doc.member(record, field::kError), error)) {
            // The earlier run could not read the file.
        } else if (songs == nullptr || songs->kind != Kind::kArray) {
            problem(msg::kRecordNotOne);
            continue;
        } else {
            bool ok = true;
            const std::vector<const Node*> items = doc.items(*songs);
            for (size_t i = 0; i < items.size() && ok; ++i) {
                const Node& s = *items[i];
                EarlierSong song;
                int32_t number = -1;
                Outcome read_song;
                if (s.kind != Kind::kObject || !whole_number(doc, doc.member(s, field::kSong), number) ||
                    number != static_cast<int32_t>(i))
                    read_song = bad_song(i, field::kSong);
                else if (!text_of(doc, doc.member(s, field::kName), song.name))
                    read_song = bad_song(i, field::kName);
                else
                    read_song = check ? checked_song(doc, s, i, song) : measured_song(doc, s, i, song);
                if (!read_song) {
                    problem(read_song.reason());
                    ok = false;
                }
                read_songs.push_back(std::move(song));
            }
            if (!ok) continue;
        }
        EarlierFile& f = kept(file);
        if (!error.empty() || songs == nullptr) {
            f.error = error.empty() ? std::string(msg::kRecordNoReason) : error;
        } else if (check) {
            f.checked = true;
            f.checked_songs = std::move(read_songs);
        } else {
            f.measured = true;
            f.measured_songs = std::move(read_songs);
        }
    }
}

}  // namespace vortil
