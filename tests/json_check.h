// SPDX-License-Identifier: GPL-3.0-or-later
// A JSON reader for the tests, strict about the syntax: whether a text is
// one JSON value (RFC 8259) and nothing else, and the bytes a string of
// it stands for, so that a test reads the tool's JSON as a script would.
// Strings decode as Python does with "surrogateescape": \udc80 to \udcff
// give back the byte 0x80 to 0xff; other escapes give UTF-8.
#ifndef VORTIL_TESTS_JSON_CHECK_H
#define VORTIL_TESTS_JSON_CHECK_H

#include <cstddef>
#include <string>

namespace json_check {

class Reader {
public:
    explicit Reader(const std::string& text) : t_(text) {}

    // Whether the whole text is one value, blanks around it allowed.
    bool one_value() {
        blanks();
        if (!value()) return false;
        blanks();
        return at_ == t_.size();
    }

    // The string that begins at the text's first '"' after from; false
    // when it is no valid string.
    bool string_at(size_t from, std::string& bytes) {
        at_ = t_.find('"', from);
        if (at_ == std::string::npos) return false;
        return string(&bytes);
    }

private:
    const std::string& t_;
    size_t at_ = 0;
    int depth_ = 0;

    bool more() const { return at_ < t_.size(); }
    char peek() const { return more() ? t_[at_] : '\0'; }
    void blanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    bool word(const char* w) {
        const std::string s = w;
        if (t_.compare(at_, s.size(), s) != 0) return false;
        at_ += s.size();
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
    bool hex4(unsigned& v) {
        v = 0;
        for (int k = 0; k < 4; ++k, ++at_) {
            const char c = peek();
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    bool string(std::string* out) {
        if (peek() != '"') return false;
        ++at_;
        std::string bytes;
        while (more()) {
            const auto c = static_cast<unsigned char>(t_[at_]);
            if (c == '"') {
                ++at_;
                if (out != nullptr) *out = bytes;
                return true;
            }
            if (c < 0x20) return false;  // controls only escaped
            if (c != '\\') {
                bytes += static_cast<char>(c);
                ++at_;
                continue;
            }
            ++at_;
            const char e = peek();
            ++at_;
            switch (e) {
                case '"': bytes += '"'; break;
                case '\\': bytes += '\\'; break;
                case '/': bytes += '/'; break;
                case 'b': bytes += '\b'; break;
                case 'f': bytes += '\f'; break;
                case 'n': bytes += '\n'; break;
                case 'r': bytes += '\r'; break;
                case 't': bytes += '\t'; break;
                case 'u': {
                    unsigned v = 0;
                    if (!hex4(v)) return false;
                    if (v >= 0xDC80 && v <= 0xDCFF) {
                        bytes += static_cast<char>(v - 0xDC00);  // a byte that was no UTF-8
                    } else if (v >= 0xD800 && v <= 0xDBFF && word("\\u")) {
                        unsigned low = 0;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        utf8(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00), bytes);
                    } else if (v >= 0xD800 && v <= 0xDFFF) {
                        return false;  // a lone surrogate other than an escaped byte
                    } else {
                        utf8(v, bytes);
                    }
                    break;
                }
                default: return false;
            }
        }
        return false;
    }
    bool number() {
        const size_t start = at_;
        if (peek() == '-') ++at_;
        if (peek() == '0') {
            ++at_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') ++at_;
        } else {
            return false;
        }
        if (peek() == '.') {
            ++at_;
            if (!(peek() >= '0' && peek() <= '9')) return false;
            while (peek() >= '0' && peek() <= '9') ++at_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!(peek() >= '0' && peek() <= '9')) return false;
            while (peek() >= '0' && peek() <= '9') ++at_;
        }
        return at_ > start;
    }
    // The members of an object or the items of an array, up to close.
    bool members(char close, bool keyed) {
        ++at_;
        blanks();
        if (peek() == close) {
            ++at_;
            return true;
        }
        for (;;) {
            blanks();
            if (keyed) {
                if (!string(nullptr)) return false;
                blanks();
                if (peek() != ':') return false;
                ++at_;
                blanks();
            }
            if (!value()) return false;
            blanks();
            if (peek() == close) {
                ++at_;
                return true;
            }
            if (peek() != ',') return false;
            ++at_;
        }
    }
    bool value() {
        if (++depth_ > 64) return false;
        bool ok = false;
        switch (peek()) {
            case '{': ok = members('}', true); break;
            case '[': ok = members(']', false); break;
            case '"': ok = string(nullptr); break;
            case 't': ok = word("true"); break;
            case 'f': ok = word("false"); break;
            case 'n': ok = word("null"); break;
            default: ok = number(); break;
        }
        --depth_;
        return ok;
    }
};

// Whether line is one JSON value.
inline bool is_json(const std::string& line) { return Reader(line).one_value(); }

// The bytes of the string value of the first "key" in a JSON text (a
// top-level key when it comes first); false when there is none.
inline bool string_of(const std::string& text, const std::string& key, std::string& bytes) {
    const size_t at = text.find("\"" + key + "\":");
    if (at == std::string::npos) return false;
    return Reader(text).string_at(at + key.size() + 3, bytes);
}

}  // namespace json_check

#endif
