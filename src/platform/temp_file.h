// SPDX-License-Identifier: GPL-3.0-or-later
// Safe file replacement: a new file is made beside its target and put in
// place only when it is complete, so the target is either the whole new
// file or exactly what it was.
//
// Contract:
// - create() makes the temporary (exclusively, not inherited by child
//   processes, its name the target's with ".tmp" and six characters, cut to
//   the host's file name limit); finish() syncs it to disk and closes it;
//   commit() renames it into place; the destructor and discard() remove it
//   on every other path. Its file's operations go through the FileIo it is
//   given (create, mode, write, sync, close, rename, remove).
// - Replacing (Commit::kReplace) follows a symbolic link at the target to
//   the file it names, leaves the link alone, refuses a directory (EISDIR)
//   and gives the new file the permission bits of the file it replaces
//   (0666 less the umask when there is none), and its owner and group
//   where the host lets the caller give them (replaced() says whether it
//   did, and how many names the file had); like every rename it splits
//   hard links. Commit::kNoReplace puts the file in place only where nothing
//   exists yet (EEXIST otherwise) and remove_file() takes such a file away
//   again, so that a set of new files can be made all or nothing.
// - While a temporary exists, every signal whose default action ends the
//   process first removes it and then ends the process as before; signals
//   the caller ignores stay ignored. SIGXFSZ is ignored meanwhile (a file
//   size limit shows as a failed write, EFBIG) and restored with the rest
//   when the temporary is gone. Those signals are held back across the
//   final rename: one that arrives then finds the run complete and is
//   dropped. One TempFile at a time (EBUSY for a second).
// - A Rollback makes a set of new files all or nothing: commit(&rollback)
//   puts the file in place and hands it to the rollback in one step, so
//   the guard goes on covering it. Until keep(), a signal (a console event
//   on Windows) that ends the process removes every file of the rollback,
//   newest first, with any temporary, and roll_back() (or the destructor)
//   removes them as a failed run must; keep() lets them stay and ends the
//   guard, dropping a signal that came meanwhile (the run is complete).
//   keep_to_the_end() does the same for a run that has nothing left to do
//   but end, and holds back every such signal until the process ends, so
//   that it ends with its own status (on Windows such events are dropped).
//   The TempFile of each file is gone (committed or discarded) before the
//   rollback keeps or rolls back: its files are the newest the guard holds.
// - Threads: on POSIX a hold of the guard holds signals back in its own
//   thread only, so a signal sent to the process could reach another
//   thread during a hold and find the guard half changed. While a
//   WorkersLeaveSignals lives, the threads its thread starts are born with
//   every signal the guard takes held back for their whole life: such a
//   signal then always reaches a thread that does not hold it back, the
//   one that writes files. Start every thread that runs beside file
//   writing so (on Windows it does nothing: the guard's handler waits for
//   the hold there).
// - write_whole_file() is the one way a whole file is written: a TempFile
//   made beside the target, every byte written, synced and committed (to
//   a rollback when one is given); it says which step failed, with errno
//   set to why, and leaves nothing behind then.
// - Failures come back as false with errno set; nothing here prints.
// - On Windows a read-only target is replaced and gives a read-only new
//   file, and a symbolic link at the target is followed when it leads to an
//   existing file; where nothing may be replaced, a link to nothing counts
//   as something. The guard is a console control handler, registered as
//   the program starts: Ctrl-C, Ctrl-Break, closing the console, logoff
//   and shutdown remove the temporary and the rollback's files and end the
//   process with STATUS_CONTROL_C_EXIT, also when nothing is guarded; one
//   that comes during the final rename finds the run complete and is
//   dropped.
#ifndef VORTIL_TEMP_FILE_H
#define VORTIL_TEMP_FILE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_io.h"

namespace vortil {

enum class Commit : uint8_t {
    kReplace,    // over the target, as described above
    kNoReplace,  // only where nothing exists yet
};

class Rollback;

// What a replacing create() found of the file it replaces.
struct Replaced {
    bool existed = false;
    bool owner_kept = true;  // the new file has the old one's owner and group
    uint64_t links = 1;      // names the old file had: the others keep its bytes
};

class TempFile {
public:
    explicit TempFile(FileIo& io) : io_(io) {}
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes the temporary for target (a host path).
    bool create(const std::string& target, Commit how);
    int fd() const { return fd_; }
    bool finish();  // sync and close
    // true: the new file is in place and the temporary gone; with a
    // rollback, the file is the rollback's.
    bool commit(Rollback* rollback = nullptr);
    void discard();
    const Replaced& replaced() const { return replaced_; }

private:
    FileIo& io_;
    Replaced replaced_;
    Commit how_ = Commit::kReplace;
    std::string final_;  // the target, or the file its link names
    std::string path_;
    int fd_ = -1;
    bool armed_ = false;
    unsigned mode_ = 0;  // the permission bits the new file takes
    bool keep_owner_ = false;
    uint32_t owner_ = 0, group_ = 0;
};

class Rollback {
public:
    explicit Rollback(FileIo& io) : io_(io) {}
    ~Rollback() { roll_back(); }
    Rollback(const Rollback&) = delete;
    Rollback& operator=(const Rollback&) = delete;

    void keep();              // the files stay: the run is complete
    void keep_to_the_end();  // and nothing may end the process before it ends
    void roll_back();  // removes the files, newest first
    size_t size() const { return files_.size(); }

private:
    friend class TempFile;
    FileIo& io_;
    std::vector<std::string> files_;  // host paths, oldest first
};

// Which step of write_whole_file failed; errno says why.
enum class WholeFile : uint8_t {
    kWritten,     // the file is in place
    kNotCreated,  // the temporary could not be made
    kNotWritten,  // writing or syncing it failed
    kNotPlaced,   // it could not be put in place
};

WholeFile write_whole_file(FileIo& io, const std::string& target, const std::string& bytes, Commit how,
                           Rollback* rollback = nullptr, Replaced* replaced = nullptr);

class WorkersLeaveSignals {
public:
    WorkersLeaveSignals();
    ~WorkersLeaveSignals();
    WorkersLeaveSignals(const WorkersLeaveSignals&) = delete;
    WorkersLeaveSignals& operator=(const WorkersLeaveSignals&) = delete;

private:
    struct Mask;  // this thread's signal mask before
    std::unique_ptr<Mask> before_;
};

}  // namespace vortil

#endif
