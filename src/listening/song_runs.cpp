// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_runs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "format.h"
#include "messages.h"
#include "console.h"
#include "temp_file.h"
#include "terminal.h"

namespace vortil {

namespace {

struct Slot {
    std::unique_ptr<FileRun> run;
    size_t songs = 0;
    size_t done = 0;  // under the lock
    size_t bytes = 0;
};

struct Job {
    Slot* slot;
    size_t song;
};

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Progress {
public:
    Progress(Console& console, size_t files, const RunFiles& how)
        : console_(console), files_(files), doing_(how.doing != nullptr ? how.doing : msg::kProgressRunning),
          shown_(files > 0 && stderr_is_terminal()), clock_(how.clock ? how.clock : steady_seconds),
          start_(clock_()), said_(start_) {
        // A Ctrl-C that ends the run leaves no line for the prompt to land on.
        if (shown_) line_.emplace(msg::format(msg::kProgressClear, ""));
    }
    void show(size_t file, size_t songs_done) {
        if (!shown_) return;
        console_.err(msg::format(msg::kProgress, doing_, std::min(file + 1, files_), files_,
                                           msg::counted(songs_done, msg::kSongs).c_str()));
    }
    // Where no line is shown (a log): a line now and then.
    void now_and_then(size_t files_done, size_t songs_done) {
        if (shown_ || files_ == 0) return;
        const double now = clock_();
        if (now - said_ < kProgressEvery) return;
        said_ = now;
        const long seconds = static_cast<long>(now - start_);
        console_.err(msg::format(msg::kProgressLine, doing_, files_done, files_,
                                           msg::counted(songs_done, msg::kSongs).c_str(), seconds / 60,
                                           seconds % 60));
    }
    void clear() {
        if (shown_) console_.err(msg::format(msg::kProgressClear, ""));
    }

private:
    Console& console_;
    size_t files_;
    const char* doing_;
    bool shown_;
    std::function<double()> clock_;
    double start_, said_;  // when the run began, and the last line was said
    std::optional<LineOnTerminal> line_;
};

}  // namespace

bool run_files_in_order(Console& console, size_t count, unsigned jobs, const OpenFile& open, const RunFiles& how) {
    const size_t threads = jobs != 0 ? jobs : std::max(1u, std::thread::hardware_concurrency());
    // Songs waiting for a thread, and files open, beyond which no file is
    // opened: enough to keep every thread busy while the first file ends.
    const size_t queued_most = threads * 2;
    const size_t open_most = threads * 4 + 1;

    std::mutex lock;
    std::condition_variable wake_workers, wake_main;
    std::deque<Job> queue;
    bool stop = false;
    size_t songs_done = 0;

    auto work = [&]() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake_workers.wait(held, [&] { return stop || !queue.empty(); });
            if (queue.empty()) return;
            const Job job = queue.front();
            queue.pop_front();
            held.unlock();
            job.slot->run->run_song(job.song);
            held.lock();
            ++job.slot->done;
            ++songs_done;
            wake_main.notify_one();
        }
    };
    std::vector<std::thread> workers;
    {
        // Files are written on this thread while songs run (/fill): the
        // workers leave the signals that end the process to it.
        const WorkersLeaveSignals leave;
        for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    }

    Progress progress(console, count, how);
    progress.show(0, 0);
    // Made after the progress line's guard, and so ended before it.
    std::optional<InterruptCatch> interrupts;
    if (how.interrupted) interrupts.emplace();
    bool interrupted = false;
    std::deque<Slot> window;  // the open files, the first not finished at the front
    size_t first = 0, opened = 0;
    size_t in_flight = 0;  // bytes the open files hold of their inputs
    std::unique_lock<std::mutex> held(lock);
    while (first < count) {
        if (interrupts && interrupts->caught()) {
            interrupted = true;
            break;
        }
        if (opened < count && queue.size() < queued_most && window.size() < open_most &&
            (window.empty() || in_flight < kInFlightBytes)) {
            held.unlock();
            // What opening says (a file missing, a description's warnings)
            // is never printed over the progress line.
            progress.clear();
            std::unique_ptr<FileRun> run = open(opened);
            held.lock();
            progress.show(first, songs_done);
            window.emplace_back();  // the others' places stay where they are
            Slot& slot = window.back();
            slot.songs = run != nullptr ? run->songs() : 0;
            slot.bytes = run != nullptr ? run->bytes() : 0;
            in_flight += slot.bytes;
            slot.run = std::move(run);
            for (size_t s = 0; s < slot.songs; ++s) queue.push_back({&slot, s});
            ++opened;
            // Workers are woken only for songs: a file without any (one
            // that cannot be read) costs no thread a switch.
            if (slot.songs > 0) wake_workers.notify_all();
            continue;
        }
        Slot& front = window.front();
        if (front.done == front.songs) {
            held.unlock();
            progress.clear();
            if (front.run != nullptr) front.run->finish();
            console.flush();
            held.lock();
            in_flight -= front.bytes;
            window.pop_front();
            ++first;
            progress.now_and_then(first, songs_done);
            progress.show(first, songs_done);
            continue;
        }
        const size_t seen = songs_done;
        if (interrupts) {  // looked at again a tenth of a second later at most
            if (!wake_main.wait_for(held, std::chrono::milliseconds(100), [&] { return songs_done != seen; }))
                continue;
        } else {
            wake_main.wait(held, [&] { return songs_done != seen; });
        }
        progress.show(first, songs_done);
        progress.now_and_then(first, songs_done);
    }
    if (interrupted) {
        held.unlock();
        progress.clear();
        how.interrupted(first);
        held.lock();
        queue.clear();  // songs not yet started; those running are waited for
    }
    stop = true;
    held.unlock();
    wake_workers.notify_all();
    for (std::thread& worker : workers) worker.join();
    progress.clear();
    return !interrupted;
}

namespace {

class Songs : public FileRun {
public:
    Songs(size_t count, const std::function<void(size_t)>& job) : count_(count), job_(job) {}
    size_t songs() const override { return count_; }
    void run_song(size_t song) override { job_(song); }
    void finish() override {}

private:
    size_t count_;
    const std::function<void(size_t)>& job_;
};

}  // namespace

void run_all(Console& console, size_t count, unsigned jobs, const std::function<void(size_t)>& job) {
    if (count == 0) return;
    run_files_in_order(console, 1, jobs, [&](size_t) { return std::make_unique<Songs>(count, job); });
}

}  // namespace vortil
