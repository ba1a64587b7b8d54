// SPDX-License-Identifier: GPL-3.0-or-later
// What TempFile needs of the host beyond FileIo (name rules, a look at the
// target, the replacing commit, the guard that removes files when the
// process is ended) and the CPU time a thread has used. One implementation
// per host: posix_host.cpp, win32_host.cpp.
#ifndef VORTIL_HOST_H
#define VORTIL_HOST_H

#include <cstddef>
#include <cstdint>
#include <string>

#ifndef _WIN32
#include <csignal>
#endif

#include "file_io.h"

namespace vortil {
namespace host {

// ---- file names -------------------------------------------------------------

// A temporary's name is its target's with ".tmp" and six characters.
constexpr size_t kTempTail = 10;

// Where a path's last component starts (after its directory, if any).
size_t name_start(const std::string& path);
// The longest file name the directory dir ("" for the current one) takes,
// in the units of name_units (bytes on POSIX, UTF-16 units on Windows);
// always more than kTempTail.
size_t name_max(const std::string& dir);
size_t name_units(const std::string& name);
// The longest start of name that is at most units long.
std::string name_prefix(const std::string& name, size_t units);

// ---- the target -------------------------------------------------------------

// Turns path into the file a symbolic link at it leads to, where the host
// follows links when replacing.
bool follow_links(std::string& path);

struct Existing {
    bool directory = false;
    unsigned mode = 0;  // the permission bits a file that replaces it takes
    bool has_owner = false;      // owner and group are known (POSIX)
    uint32_t owner = 0, group = 0;
    uint64_t links = 1;          // names the file has (hard links)
};
// What is at path: false with errno set (ENOENT) when nothing is there.
// When replacing, path is what follow_links left and a link there is looked
// through; otherwise a link counts as something.
bool look_at(const std::string& path, bool replacing, Existing& found);
// The permission bits of a file made where nothing was.
unsigned new_file_mode();

// Renames from over to for Commit::kReplace; mode is what create() found.
int replace(FileIo& io, const char* from, const char* to, unsigned mode);

// ---- what makes a temporary's name unique -----------------------------------

uint64_t clock_ticks();
uint64_t process_id();

// ---- the CPU time of the calling thread ---------------------------------------

// Seconds of CPU time (user and system) the calling thread has used since
// it began; 0 where the host cannot tell.
double thread_cpu_seconds();

// ---- the guard ----------------------------------------------------------------

// The guard holds a stack of paths, newest last: the temporary being written
// and the files a run has put in place and may still take back. While it
// holds any, whatever would end the process (a signal whose default action
// ends it, a console event on Windows) first removes them all, newest
// first, then ends the process as it would have. A GuardHold is the
// critical section around every change of the stack (POSIX: the guarded
// signals held back; Windows: the console handler waits). The handler reads
// only the guard's static storage and nothing within a hold allocates, so a
// path is made into a GuardPath before.
constexpr size_t kGuardedPaths = 512;  // temporaries and files put in place

// A path as the guard's handler removes it.
#ifdef _WIN32
using GuardPath = std::wstring;
#else
using GuardPath = std::string;
#endif
// False with errno set when the host cannot take path.
bool guard_path(const std::string& path, GuardPath& out);

class GuardHold {
public:
    GuardHold();
    ~GuardHold();
    GuardHold(const GuardHold&) = delete;
    GuardHold& operator=(const GuardHold&) = delete;

    // path joins the stack (taken by a swap: it comes back empty); false
    // with ENFILE when the stack is full.
    bool push(GuardPath& path);
    // The newest path is swapped with path: a temporary that became the
    // file it was written for.
    void swap_last(GuardPath& path);
    void pop();  // the newest path leaves the stack, its file removed or kept
    size_t size() const;
    void drop_arrived();
    // What would end the process is held back from the end of this hold
    // until the process ends (on Windows: dropped).
    void hold_to_the_end();

private:
#ifndef _WIN32
    sigset_t before_;  // the caller's signal mask
#endif
};

}  // namespace host
}  // namespace vortil

#endif
