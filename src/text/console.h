// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics channel: every text of a run goes to the one Console made
// in main and passed down, one whole message at a time. err() is for
// diagnostics; out() for the messages that belong on standard output (sent
// to standard error when standard output carries JSON only); result() for
// what a mode produces (a listing, JSON, a line a file), never sent
// elsewhere. out_shown gives a name as out() must carry it: as it is into a
// pipe, escaped on a terminal.
#ifndef VORTIL_REPORT_CONSOLE_H
#define VORTIL_REPORT_CONSOLE_H

#include <string>
#include <string_view>

#include "escaping.h"
#include "outcome.h"

namespace vortil {

class Console {
public:
    explicit Console(bool out_escaped = false) : out_escaped_(out_escaped) {}
    virtual ~Console() = default;
    virtual void out(const std::string& text) = 0;
    virtual void err(const std::string& text) = 0;
    virtual void result(const std::string& text) { out(text); }
    // What was said so far handed on now; a failure when standard output
    // lost some of it.
    virtual Outcome flushed() { return {}; }
    // The same where the run goes on: a loss is told when it ends, by the
    // one check of standard output there.
    void flush() { (void)flushed(); }
    std::string out_shown(std::string_view text) const { return on_stdout(text, out_escaped_); }

protected:
    void escape_out(bool escaped) { out_escaped_ = escaped; }

private:
    bool out_escaped_;
};

// A console whose out() goes to err(): for a stage whose messages must not
// mix with what a mode puts on standard output (a build run for /report).
class OutToErr : public Console {
public:
    explicit OutToErr(Console& to) : Console(true), to_(to) {}
    void out(const std::string& text) override { to_.err(text); }
    void err(const std::string& text) override { to_.err(text); }
    void result(const std::string& text) override { to_.result(text); }
    Outcome flushed() override { return to_.flushed(); }

private:
    Console& to_;
};

}  // namespace vortil

#endif
