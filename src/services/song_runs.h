// SPDX-License-Identifier: GPL-3.0-or-later
// Songs of many files run on several threads, each file's results given in
// the order of the files as soon as it and every file before it are done.
//
// Contract: run_files_in_order calls open(i) for i = 0 .. count - 1 on the
// calling thread, each when its turn comes: only as many files are open at
// once as keep the threads busy, so memory follows the work in flight, not
// the number of files, and no further file is opened while those open
// hold kInFlightBytes of their inputs or more, whatever jobs is. The songs
// of the FileRun it returns run on worker
// threads (run_song; songs of one file may run at the same time, each on
// its own); finish() runs on the calling thread, in file order, as soon as
// every song of its file and every earlier file are done, and the file is
// freed after it. open returns nullptr for a file with nothing to run (it
// said why): that file is done at once. jobs is the number of worker
// threads; 0 gives one per core. When standard error is a terminal, a
// progress line shows from the first moment and is cleared before each
// open() and finish() prints and at the end. Standard output is flushed after every
// finish(), so what was printed stays when the run is cut short.
// The progress line says what is done (RunFiles::doing, "running songs"
// when not given); it is cleared too when Ctrl-C ends the process
// (terminal.h). Where standard error is no terminal (a log, a pipe) a
// line goes there instead, at most every kProgressEvery seconds of
// RunFiles::clock and never in the first such span: the files done of
// all, the songs done and the time since the run began. A run that ends
// within that span says nothing there.
// With RunFiles::interrupted, Ctrl-C ends nothing by itself: as soon as
// the calling thread sees it (within a tenth of a second, or when the
// open() or finish() it is in returns), the progress line is cleared and
// interrupted(files finished) is called on it, every song of the files
// not finished perhaps still running; no file is opened or finished after
// it. Where it returns, the songs not started are dropped, those running
// are waited for, and run_files_in_order returns false; otherwise true.
// run_all runs job(0) .. job(count - 1) the same way, as one file.
#ifndef VORTIL_SONG_RUNS_H
#define VORTIL_SONG_RUNS_H

#include <cstddef>
#include <functional>
#include <memory>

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

bool run_files_in_order(size_t count, unsigned jobs, const OpenFile& open, const RunFiles& how = {});

void run_all(size_t count, unsigned jobs, const std::function<void(size_t)>& job);

}  // namespace vortil

#endif
