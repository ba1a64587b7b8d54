// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "format.h"
#include "line_syntax.h"
#include "messages.h"
#include "system_failure.h"

namespace vortil {

// A line that runs past the buffer or holds a NUL. It is held while it can
// carry a key; a line with a key and nothing after its "=" is held as far
// as the piece that shows it, and one without "=" whole (up to kMaxLine),
// so that the reader can say which keyword such a line misses.
LineSource::Step LineSource::read_spread_line(std::string_view& text) {
    LineShape shape;
    size_t bytes = 0;    // of the line's text, held or not
    size_t held = 0;     // of them, in line_
    bool whole = true;   // every piece that tells what the line carries is held
    bool cut = false;    // a NUL has ended the text
    for (;;) {
        const size_t stop = special_from(pos_, true);
        if (!cut) {
            const size_t n = stop - pos_;
            const bool was_dead = shape.dead();
            shape.feed(buffer_ + pos_, n);
            const bool wanted = !was_dead && (!shape.dead() || shape.has_key());
            whole = whole && (!wanted || bytes + n <= kMaxLine);
            if (wanted && whole) {
                if (!line_) line_.reset(new (std::nothrow) char[kMaxLine]);
                if (!line_) {
                    outcome_ = system_failure(ENOMEM);  // the run's memory is limited: a fault, not a crash
                    return Step::kStop;
                }
                std::memcpy(line_.get() + bytes, buffer_ + pos_, n);
                held += n;
            }
            bytes += n;
        }
        pos_ = stop;
        if (pos_ == end_) {
            if (refill()) continue;
            break;  // the description ends, and so does its last line
        }
        if (buffer_[pos_] == '\0') {
            ++pos_;
            cut = true;
            continue;
        }
        end_line();
        break;
    }
    if (refused()) return Step::kStop;
    if (!shape.carries()) {
        if (!shape.begun() || !whole) return Step::kSkip;
        text = std::string_view(line_.get(), held);
        return Step::kLine;
    }
    if (bytes > kMaxLine) {
        outcome_ = Outcome::failure(Fault::kRefused, format(msg::kWhyLongLine, kMaxLine));
        return Step::kStop;
    }
    text = std::string_view(line_.get(), bytes);
    return Step::kLine;
}

bool LineSource::refill() {
    if (ended_) return false;
    pos_ = 0;
    for (size_t& next : next_stop_) next = kUnknown;
    // The buffer is filled while the file gives bytes (a pipe gives them in
    // pieces): the first read must hold a whole byte order mark.
    end_ = 0;
    while (end_ < sizeof buffer_) {
        const ptrdiff_t n = io_.read(fd_, buffer_ + end_, sizeof buffer_ - end_);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
        } else if (n == 0) {
            break;
        } else if (const Outcome failed = system_failure(); failed.error() != EINTR) {
            outcome_ = failed.error() != 0 ? failed : system_failure(EIO);
            end_ = 0;
            break;
        }
    }
    if (end_ == 0) {
        ended_ = true;
        return false;
    }
    total_ += end_;
    if (total_ > kMaxDescription)
        return stop(format(msg::kWhyLongDescription, static_cast<size_t>(kMaxDescription)));
    if (first_) {
        first_ = false;
        return check_encoding();
    }
    return true;
}

// The first read: a byte order mark tells the encoding.
bool LineSource::check_encoding() {
    auto starts = [this](const char* mark, size_t n) {
        return end_ >= n && std::memcmp(buffer_, mark, n) == 0;
    };
    if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4)) return stop(format(msg::kWhyEncoding, 32));
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) return stop(format(msg::kWhyEncoding, 16));
    if (starts("\xEF\xBB\xBF", 3)) {
        pos_ = 3;
        if (pos_ == end_) return refill();
    }
    return true;
}

bool LineSource::stop(std::string reason) {
    outcome_ = Outcome::failure(Fault::kRefused, std::move(reason));
    ended_ = true;
    pos_ = end_ = 0;
    return false;
}

}  // namespace vortil
