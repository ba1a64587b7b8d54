// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_run.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "host.h"

namespace vortil::emu {

namespace {

// Counts runs begun on every thread; relaxed order is enough because it is only a tally, read by
// song_runs_started.
std::atomic<uint64_t> g_runs{0};

}  // namespace

uint64_t song_runs_started() { return g_runs.load(std::memory_order_relaxed); }

void run_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps,
              const std::vector<SongWatch*>& watches) {
    // Counted before loading, so a refused song still counts as a run started.
    g_runs.fetch_add(1, std::memory_order_relaxed);
    SongMachine machine(bytes, ay, song, caps.init_frames, caps.machine);
    // A copy, because watches that have ended are dropped from it frame by frame.
    std::vector<SongWatch*> running(watches);
    // Nothing runs for a refused song: every watch ends at once without budget_out.
    if (!machine.loaded()) {
        for (SongWatch* w : running) w->end(machine, false);
        return;
    }
    int32_t tracked = 0;
    // Events are kept for as many frames as the most demanding watch asks; with watches asking 0
    // and 500, frames 0 to 499 keep them and measure_only is set before frame 500.
    for (const SongWatch* w : running) tracked = std::max(tracked, w->tracked_frames());
    if (tracked <= 0) machine.measure_only();
    // Ends, in order, the watches that match; the others run on. Whether
    // one bound by the budget ended while another such runs on.
    auto end_where = [&](auto matches, bool budget_out) {
        bool any = false;
        for (const SongWatch* w : running) any = any || matches(*w);
        // The first pass finds whether any watch matches, so no vector is built on most frames.
        if (!any) return false;  // most frames
        std::vector<SongWatch*> on;
        bool bound_ended = false, bound_on = false;
        for (SongWatch* w : running) {
            if (matches(*w)) {
                w->end(machine, budget_out);
                bound_ended = bound_ended || w->within_budget();
            } else {
                on.push_back(w);
                bound_on = bound_on || w->within_budget();
            }
        }
        running.swap(on);
        return bound_ended && bound_on;
    };
    auto budgets = [&] {
        // Starting at 1 gives at least one budget, even when no bound watch is left or they ask
        // for less.
        double most = 1;
        for (const SongWatch* w : running)
            if (w->within_budget()) most = std::max(most, w->budgets());
        return most;
    };
    bool budgeted = caps.budget_seconds > 0;
    double began = budgeted ? host::thread_cpu_seconds() : 0;
    for (int32_t frame = 0;; ++frame) {
        // The next watch bound by the budget has its own from here.
        if (end_where([](const SongWatch& w) { return !w.wants_frame(); }, false) && budgeted)
            began = host::thread_cpu_seconds();
        if (running.empty()) return;
        if (frame == tracked && tracked > 0) machine.measure_only();
        const Frame f = machine.run_frame();
        for (SongWatch* w : running) w->frame(machine, f);
        // The CPU clock is read only after every 16th frame (15, 31, …); the limit is
        // budget_seconds times the most budgets asked, e.g. 2 s × 3 = 6 s.
        if (budgeted && frame % 16 == 15 && host::thread_cpu_seconds() - began > caps.budget_seconds * budgets()) {
            // The budget ends the bound watches just once; unbound ones run on with no more clock
            // reads.
            budgeted = false;
            end_where([](const SongWatch& w) { return w.within_budget(); }, true);
        }
    }
}

}  // namespace vortil::emu
