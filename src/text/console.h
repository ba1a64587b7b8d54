// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics channel: every message of a run, for standard output
// (out) or standard error (err), one whole message each, goes to the one
// Console made in main and passed down. out_shown gives a name as out()
// must carry it: as it is into a pipe, escaped on a terminal.
#ifndef VORTIL_REPORT_CONSOLE_H
#define VORTIL_REPORT_CONSOLE_H

#include <string>
#include <string_view>

#include "escaping.h"

namespace vortil {

class Console {
public:
    explicit Console(bool out_escaped = false) : out_escaped_(out_escaped) {}
    virtual ~Console() = default;
    virtual void out(const std::string& text) = 0;
    virtual void err(const std::string& text) = 0;
    std::string out_shown(std::string_view text) const { return on_stdout(text, out_escaped_); }

private:
    bool out_escaped_;
};

}  // namespace vortil

#endif
