// SPDX-License-Identifier: GPL-3.0-or-later
// What TempFile (temp_file.cpp) needs of the host beyond FileIo: file name
// rules, a look at the target, the commit that replaces, and the guard that
// removes the temporary when the process is ended. One implementation per
// host, posix_host.cpp or win32_host.cpp; nothing outside this layer uses it.
//
// Contract:
// - Paths are host paths as TempFile gets them. Failures come back as
//   false (or -1) with errno set.
// - The guard knows one temporary at a time. A GuardHold is the critical
//   section around every change of it: on POSIX the guarded signals are
//   held back (and the caller's mask comes back at its end), on Windows the
//   console control handler waits for it. Within one, arm() and disarm()
//   switch the guard on and off for a path, and drop_arrived() drops what
//   came meanwhile to end the process (the run it would have ended is
//   complete). The guard's handler reads only static storage.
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

// ---- the guard ----------------------------------------------------------------

bool guard_armed();
// Whether the guard can hold a path of path_size bytes; where it cannot
// say in advance, arm() fails instead.
bool guard_fits(size_t path_size);

class GuardHold {
public:
    GuardHold();
    ~GuardHold();
    GuardHold(const GuardHold&) = delete;
    GuardHold& operator=(const GuardHold&) = delete;

    bool arm(const std::string& path);  // false: the guard cannot hold path
    void drop_arrived();
    void disarm();

private:
#ifndef _WIN32
    sigset_t before_;  // the caller's signal mask
#endif
};

}  // namespace host
}  // namespace vortil

#endif
