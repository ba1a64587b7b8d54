// SPDX-License-Identifier: GPL-3.0-or-later
#include "earlier_runs.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "escaping.h"
#include "length_text.h"
#include "messages.h"

namespace vortil {

namespace {

namespace field = msg::field;  // the names the documents were written with

// ---- one line as a JSON value ------------------------------------------------

struct Value {
    // One parsed JSON value. Only the fields that its kind uses are filled.
    enum class Kind : uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    // Meaningful only for kBool.
    bool truth = false;
    // Numbers are kept as their text, and whole_number converts them only where a record needs
    // one.
    std::string text;  // a string's bytes, a number as written
    std::vector<Value> items;
    // Members stay in the order they were written. The parser refuses a key given twice, so
    // member() never has more than one match to choose from.
    std::vector<std::pair<std::string, Value>> members;

    // A linear search, which returns nullptr when the key is absent or when the value is not an
    // object (its members are then empty).
    const Value* member(const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
};

// Records are flat: a file, its songs, their findings. Deeper nesting is
// no record, and is refused before it costs the stack anything.
constexpr int kDeepest = 16;

// Recursive descent over the text of one line. It holds a reference to that text, so the text must
// outlive the parser. at_ is the byte position, and why_ is the reason for the first failure.
class Parser {
public:
    // read() builds the parser on a temporary per line and uses it within the same statement.
    explicit Parser(const std::string& text) : t_(text) {}

    // The whole text as one value; false with why.
    bool whole(Value& v, std::string& why) {
        // Whitespace around the value is allowed. Anything left after the value is refused, and
        // the message reports a column counted from 1.
        blanks();
        if (!value(v, 0)) {
            why = why_;
            return false;
        }
        blanks();
        if (at_ != t_.size()) {
            why = msg::format(msg::kRecordTrailing, at_ + 1);
            return false;
        }
        return true;
    }

private:
    const std::string& t_;
    size_t at_ = 0;
    std::string why_;

    // Only the first reason is kept. A message set directly, such as the duplicate-key one, is not
    // replaced by this generic one as the failure unwinds through the callers.
    bool fail() {
        if (why_.empty()) why_ = msg::format(msg::kRecordNotJson, at_ + 1);
        return false;
    }
    bool more() const { return at_ < t_.size(); }
    // Past the end it yields '\0', which no case accepts. At a value's start that falls to
    // number(), which then fails.
    char peek() const { return more() ? t_[at_] : '\0'; }
    void blanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n')) ++at_;
    }
    bool word(const char* w) {
        const std::string_view want(w);
        if (t_.compare(at_, want.size(), want) != 0) return fail();
        at_ += want.size();
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // The first character alone chooses the kind. The literals are then checked whole by word(),
    // and anything unrecognised is tried as a number. Depth is counted per object or array level,
    // so a 17th nested level is refused before recursing further.
    bool value(Value& v, int depth) {
        if (depth > kDeepest) return fail();
        switch (peek()) {
            case '{': return object(v, depth);
            case '[': return array(v, depth);
            case '"': v.kind = Value::Kind::kString; return string(v.text);
            case 't': v.kind = Value::Kind::kBool; v.truth = true; return word("true");
            case 'f': v.kind = Value::Kind::kBool; return word("false");
            case 'n': v.kind = Value::Kind::kNull; return word("null");
            default: v.kind = Value::Kind::kNumber; return number(v.text);
        }
    }

    // An empty object is accepted. A trailing comma is refused, because after the comma the next
    // token must open a key string.
    bool object(Value& v, int depth) {
        v.kind = Value::Kind::kObject;
        ++at_;
        blanks();
        if (peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            blanks();
            std::string key;
            if (peek() != '"' || !string(key)) return fail();
            // A duplicate key sets its own message and returns, so the record is refused rather
            // than keeping either value.
            if (v.member(key) != nullptr) {
                why_ = msg::format(msg::kRecordTwice, json_string(key).c_str());
                return false;
            }
            blanks();
            if (peek() != ':') return fail();
            ++at_;
            blanks();
            v.members.emplace_back(std::move(key), Value());
            if (!value(v.members.back().second, depth + 1)) return false;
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

    // Elements are appended before they are parsed. On failure the whole value is discarded
    // anyway. A trailing comma makes value() see ']' and fail as a number.
    bool array(Value& v, int depth) {
        v.kind = Value::Kind::kArray;
        ++at_;
        blanks();
        if (peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            blanks();
            v.items.emplace_back();
            if (!value(v.items.back(), depth + 1)) return false;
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

    // The JSON number grammar: a lone leading 0, an optional fraction and an optional exponent,
    // each needing at least one digit. "-0.5e+3" is accepted. "01" reads as "0", leaving "1",
    // which the caller then rejects.
    bool number(std::string& out) {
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
        out = t_.substr(from, at_ - from);
        return true;
    }

    // Exactly four hex digits of either case, most significant first.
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

    // Standard UTF-8 encoding in one to four bytes, chosen by the range of the code point.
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

    // Control bytes below 0x20 must be escaped. Any other byte must start a valid UTF-8 character,
    // which is copied whole, or the string fails.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (!more()) return fail();
            const char c = peek();
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (byte < 0x20) return fail();
            if (c != '\\') {
                const size_t takes = utf8_char_at(t_, at_);
                if (takes == 0) return fail();
                out.append(t_, at_, takes);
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
                // The position steps back onto the unknown escape letter, so the reported column
                // points at it.
                default: --at_; return fail();
            }
        }
    }
};

// ---- a value as a record ---------------------------------------------------------

// A whole number of frames, song numbers and counts: within int32_t.
bool whole_number(const Value* v, int32_t& out) {
    if (v == nullptr || v->kind != Value::Kind::kNumber) return false;
    const std::string& t = v->text;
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

// Frames or null (kNotFound).
bool frames_or_null(const Value* v, int32_t& out) {
    if (v != nullptr && v->kind == Value::Kind::kNull) {
        out = emu::kNotFound;
        return true;
    }
    return whole_number(v, out) && out >= 0;
}

bool text_of(const Value* v, std::string& out) {
    if (v == nullptr || v->kind != Value::Kind::kString) return false;
    out = v->text;
    return true;
}

bool truth_of(const Value* v, bool& out) {
    if (v == nullptr || v->kind != Value::Kind::kBool) return false;
    out = v->truth;
    return true;
}

// Words are matched through heard_word itself, so reading uses exactly the words that writing
// uses. An unknown word fails.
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

// The same approach as heard_of, through level_word.
bool level_of(const std::string& word, Level& out) {
    for (const Level level : {Level::kError, Level::kWarning, Level::kNote})
        if (word == level_word(level)) {
            out = level;
            return true;
        }
    return false;
}

// A song of a measure record; false with the field that is wrong.
bool measured_song(const Value& s, EarlierSong& out, const char*& wrong) {
    emu::SongLength& l = out.length;
    std::string heard;
    if (!text_of(s.member(field::kHeard), heard) || !heard_of(heard, l.heard)) return (wrong = field::kHeard, false);
    if (!frames_or_null(s.member(field::kLoopStart), l.loop_start)) return (wrong = field::kLoopStart, false);
    if (!frames_or_null(s.member(field::kLoopFrames), l.loop_frames)) return (wrong = field::kLoopFrames, false);
    const Value* periods = s.member(field::kPeriods);
    if (periods != nullptr && periods->kind == Value::Kind::kNull) l.periods = 0;
    else if (!whole_number(periods, l.periods) || l.periods < 0) return (wrong = field::kPeriods, false);
    const Value* certain = s.member(field::kCertain);
    if (certain != nullptr && certain->kind == Value::Kind::kNull) l.certain = false;
    else if (!truth_of(certain, l.certain)) return (wrong = field::kCertain, false);
    if (!frames_or_null(s.member(field::kEndFrame), l.end_frame)) return (wrong = field::kEndFrame, false);
    if (!frames_or_null(s.member(field::kSuggestedFrames), l.suggested)) return (wrong = field::kSuggestedFrames, false);
    if (!frames_or_null(s.member(field::kFadeFrames), l.fade)) return (wrong = field::kFadeFrames, false);
    if (!whole_number(s.member(field::kFramesRun), l.frames_run) || l.frames_run < 0) return (wrong = field::kFramesRun, false);
    // Fields only where they apply.
    if (s.member(field::kLoopExactFrom) != nullptr && !frames_or_null(s.member(field::kLoopExactFrom), l.exact_start))
        return (wrong = field::kLoopExactFrom, false);
    if (s.member(field::kHeldTone) != nullptr && !truth_of(s.member(field::kHeldTone), l.held_tone))
        return (wrong = field::kHeldTone, false);
    // /measure /json does not write how nearly a loop was heard; a record
    // that carries it is told as a live run tells it.
    if (s.member(field::kNearPercent) != nullptr &&
        (!whole_number(s.member(field::kNearPercent), l.near_percent) || l.near_percent < 0 || l.near_percent > 100))
        return (wrong = field::kNearPercent, false);
    // A loop needs its start and period, an end its frame: what the report
    // compares a stored length with.
    if (l.heard == emu::Heard::kLoop && (l.loop_start == emu::kNotFound || l.loop_frames <= 0))
        return (wrong = field::kLoopFrames, false);
    if (l.heard == emu::Heard::kEnd && l.end_frame == emu::kNotFound) return (wrong = field::kEndFrame, false);
    return true;
}

// A song of a check record.
bool checked_song(const Value& s, EarlierSong& out, const char*& wrong) {
    const Value* findings = s.member(field::kFindings);
    if (findings == nullptr || findings->kind != Value::Kind::kArray) return (wrong = field::kFindings, false);
    for (const Value& f : findings->items) {
        Finding finding;
        std::string level;
        if (!text_of(f.member(field::kLevel), level) || !level_of(level, finding.level)) return (wrong = field::kLevel, false);
        if (!text_of(f.member(field::kText), finding.text)) return (wrong = field::kText, false);
        out.findings.push_back(std::move(finding));
    }
    return true;
}

}  // namespace

// read() merges the records of a file into one entry, so the first match is the only one.
const EarlierFile* EarlierRuns::find(const std::string& file) const {
    for (const EarlierFile& f : files_)
        if (f.file == file) return &f;
    return nullptr;
}

// Each non-blank line is one record. A problem records the source, the line number counted from 1
// and the reason, and that line is then skipped. Records of the same file merge into one entry: a
// check record replaces its checked songs and a measure record its measured songs, so a later
// record of a kind overrides an earlier one.
void EarlierRuns::read(const std::string& source, const std::string& text) {
    size_t line_number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Captures line_number by reference, so it reports the line being read.
        auto problem = [&](const std::string& why) { problems_.push_back({source, line_number, why}); };

        Value record;
        std::string why;
        if (!Parser(line).whole(record, why)) {
            problem(why);
            continue;
        }
        int32_t format = 0;
        std::string file;
        if (record.kind != Value::Kind::kObject || !whole_number(record.member(field::kFormat), format) || format != 1 ||
            !text_of(record.member(field::kFile), file)) {
            problem(msg::kRecordNotOne);
            continue;
        }
        std::string error;
        const Value* songs = record.member(field::kSongs);
        // A check record is told from a measure record only by the presence of the frames-each
        // field.
        const bool check = record.member(field::kFramesEach) != nullptr;
        std::vector<EarlierSong> read_songs;
        // When an error text is present, the songs field is not looked at at all.
        if (text_of(record.member(field::kError), error)) {
            // The earlier run could not read the file.
        } else if (songs == nullptr || songs->kind != Value::Kind::kArray) {
            problem(msg::kRecordNotOne);
            continue;
        } else {
            bool ok = true;
            for (size_t i = 0; i < songs->items.size() && ok; ++i) {
                const Value& s = songs->items[i];
                EarlierSong song;
                int32_t number = -1;
                const char* wrong = nullptr;
                // Songs must be numbered 0, 1, 2 and so on in order. The first song that is out of
                // place or bad ends the loop.
                if (s.kind != Value::Kind::kObject || !whole_number(s.member(field::kSong), number) ||
                    number != static_cast<int32_t>(i))
                    wrong = field::kSong;
                else if (!text_of(s.member(field::kName), song.name))
                    wrong = field::kName;
                else
                    (void)(check ? checked_song(s, song, wrong) : measured_song(s, song, wrong));
                if (wrong != nullptr) {
                    problem(msg::format(msg::kRecordBadSong, i, wrong));
                    ok = false;
                }
                read_songs.push_back(std::move(song));
            }
            // One bad song drops the whole record, and nothing from it is merged.
            if (!ok) continue;
        }
        EarlierFile* kept = nullptr;
        for (EarlierFile& f : files_)
            if (f.file == file) kept = &f;
        if (kept == nullptr) {
            files_.emplace_back();
            kept = &files_.back();
            kept->file = file;
        }
        // The error branch is reached only with an error text. When that text is empty and no
        // songs field exists, a default reason is stored instead. An empty error text alongside a
        // songs array instead reaches the branches below with no songs read.
        if (!error.empty() || songs == nullptr) {
            kept->error = error.empty() ? std::string(msg::kRecordNoReason) : error;
        } else if (check) {
            kept->checked = true;
            kept->checked_songs = std::move(read_songs);
        } else {
            kept->measured = true;
            kept->measured_songs = std::move(read_songs);
        }
    }
}

}  // namespace vortil
