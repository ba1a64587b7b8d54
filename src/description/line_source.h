// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a description read through one fixed 64 KiB buffer: LF,
// CR LF and CR end a line, 0x1A ends the text, a UTF-8 BOM is skipped. A
// line that carries nothing (a remark) is passed over unheld, however long;
// only a line with a key is gathered, up to kMaxLine bytes.
#ifndef VORTIL_LINE_SOURCE_H
#define VORTIL_LINE_SOURCE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "file_io.h"
#include "line_syntax.h"
#include "outcome.h"

namespace vortil {

constexpr size_t kMaxLine = size_t{1} << 20;              // bytes of a line that carries a key
constexpr uint64_t kMaxDescription = uint64_t{64} << 20;  // bytes of a whole description

// A line that lies in the buffer is handed out where it lies; a line spread
// over reads is gathered into the line buffer, unless the line syntax shows
// early that it cannot carry a key, and then it is passed over unheld.
class LineSource {
public:
    LineSource(FileIo& io, int fd) : io_(io), fd_(fd) {}

    // The next line that may carry a key and a value, without its line end;
    // valid until the next call. False at the end of the description, or
    // when outcome() says why the reading stopped: Fault::kRefused for a
    // description that is no text it reads (UTF-16, UTF-32, a line or the
    // whole too long), Fault::kSystem for a read that failed.
    bool next(std::string_view& text);

    unsigned long line_no() const { return line_no_; }  // of the last line begun
    const Outcome& outcome() const { return outcome_; }

private:
    enum class Step : uint8_t { kLine, kSkip, kStop };

    bool begin_line();
    Step read_line(std::string_view& text);
    Step read_spread_line(std::string_view& text);
    void end_line();
    size_t special_from(size_t pos, bool with_nul);
    bool refill();
    bool check_encoding();
    bool stop(std::string reason);
    bool refused() const { return outcome_.fault() == Fault::kRefused; }

    // The bytes that end a line: LF and CR, and 0x1A, the end of the
    // description. (A NUL ends only the text of its line.)
    static constexpr char kStopBytes[] = {'\n', '\r', '\x1a'};
    static constexpr size_t kUnknown = static_cast<size_t>(-1);

    FileIo& io_;
    int fd_;
    char buffer_[1 << 16];
    size_t next_stop_[sizeof kStopBytes] = {kUnknown, kUnknown, kUnknown};
    size_t pos_ = 0;
    size_t end_ = 0;
    uint64_t total_ = 0;
    unsigned long line_no_ = 0;
    bool first_ = true;
    bool ended_ = false;
    bool skip_lf_ = false;
    Outcome outcome_;
    std::unique_ptr<char[]> line_;  // a spread line, made on first need
};

// ---- The steps every line takes, inline: they run for each line ----------

inline bool LineSource::next(std::string_view& text) {
    for (;;) {
        if (!begin_line()) {
            if (refused()) ++line_no_;  // the line that could not be read
            return false;
        }
        ++line_no_;
        switch (read_line(text)) {
        case Step::kLine: return true;
        case Step::kSkip: continue;
        case Step::kStop: return false;
        }
    }
}

// Whether another line begins; finishes a CR LF that a read split.
inline bool LineSource::begin_line() {
    if (pos_ == end_ && !refill()) return false;
    if (skip_lf_) {
        skip_lf_ = false;
        if (buffer_[pos_] == '\n' && ++pos_ == end_ && !refill()) return false;
    }
    return true;
}

inline LineSource::Step LineSource::read_line(std::string_view& text) {
    // A line whose first byte after its blanks is a stop carries nothing
    // (a remark, as a rule). When it lies in the buffer it is passed over:
    // nothing in it is read, so a NUL in it does not matter and is not
    // looked for.
    const char* const first = skip_blanks(buffer_ + pos_, buffer_ + end_);
    if (first < buffer_ + end_ && is_stop(*first)) {
        const size_t stop = special_from(static_cast<size_t>(first - buffer_), false);
        if (stop < end_) {
            pos_ = stop;
            end_line();
            return Step::kSkip;
        }
    }
    const size_t stop = special_from(pos_, true);
    if (stop < end_ && buffer_[stop] != '\0') {
        text = std::string_view(buffer_ + pos_, stop - pos_);
        pos_ = stop;
        end_line();
        return Step::kLine;
    }
    return read_spread_line(text);
}

// Consumes the byte at pos_ that ends a line.
inline void LineSource::end_line() {
    const char c = buffer_[pos_++];
    if (c == '\x1a') {
        ended_ = true;
        pos_ = end_;
    } else if (c == '\r') {
        if (pos_ == end_)
            skip_lf_ = true;
        else if (buffer_[pos_] == '\n')
            ++pos_;
    }
}

// The position of the next byte at or after pos that ends a line (LF, CR)
// or the description (0x1A), or with_nul a NUL that ends the line's text;
// end_ when there is none in the buffer. The line ends are looked for with
// memchr and their next places remembered, so the buffer is scanned about
// once for each; a NUL only matters before the line's end, so it is looked
// for there only, and never in a remark.
inline size_t LineSource::special_from(size_t pos, bool with_nul) {
    size_t stop = end_;
    for (size_t k = 0; k < sizeof kStopBytes; ++k) {
        if (next_stop_[k] == kUnknown || next_stop_[k] < pos) {
            const void* hit = std::memchr(buffer_ + pos, kStopBytes[k], end_ - pos);
            next_stop_[k] =
                hit != nullptr ? static_cast<size_t>(static_cast<const char*>(hit) - buffer_) : end_;
        }
        stop = std::min(stop, next_stop_[k]);
    }
    if (with_nul) {
        const void* nul = std::memchr(buffer_ + pos, '\0', stop - pos);
        if (nul != nullptr) stop = static_cast<size_t>(static_cast<const char*>(nul) - buffer_);
    }
    return stop;
}

}  // namespace vortil

#endif
