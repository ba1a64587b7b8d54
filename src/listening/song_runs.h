// SPDX-License-Identifier: GPL-3.0-or-later
// Songs of many files run on worker threads, each file's results finished
// on the calling thread in the order of the files as soon as it and every
// file before it are done. Files are opened as their turn comes, so memory
// follows the work in flight (at most kInFlightBytes of inputs), not the
// number of files. A progress line shows on a terminal; elsewhere (a log)
// a line at most every kProgressEvery seconds of RunFiles::clock, none in
// a run that ends sooner: files done of all, songs, time elapsed.
#ifndef VORTIL_SONG_RUNS_H
#define VORTIL_SONG_RUNS_H

#include <cstddef>
#include <functional>
#include <memory>

#include "console.h"

namespace vortil {

class FileRun {
public:
    virtual ~FileRun() = default;
    virtual size_t songs() const = 0;
    virtual void run_song(size_t song) = 0;
    virtual void finish() = 0;
    // The bytes it holds of its input, which the files in flight share a
    // budget of.
    virtual size_t bytes() const { return 0; }
};

constexpr size_t kInFlightBytes = size_t{128} << 20;

using OpenFile = std::function<std::unique_ptr<FileRun>(size_t file)>;

constexpr double kProgressEvery = 10;

struct RunFiles {
    const char* doing = nullptr;
    std::function<void(size_t files_done)> interrupted;
    // Seconds from any fixed moment; a monotonic clock when not given.
    std::function<double()> clock;
};

// open(i) runs on the calling thread and returns nullptr for a file with
// nothing to run (it said why); finish() runs there in file order, then the
// file is freed. jobs 0 gives one thread per core. With how.interrupted,
// Ctrl-C ends nothing by itself: the progress line is cleared, interrupted
// is called with the files finished, songs not started are dropped, running
// ones waited for, and it returns false. Standard output is flushed after
// each finish(), so what was printed stays when the run is cut short.
bool run_files_in_order(Console& console, size_t count, unsigned jobs, const OpenFile& open,
                        const RunFiles& how = {});

void run_all(Console& console, size_t count, unsigned jobs, const std::function<void(size_t)>& job);

}  // namespace vortil

#endif
