// SPDX-License-Identifier: GPL-3.0-or-later
// Safe file replacement: a new file made beside its target and put in place
// only when complete, so the target is the whole new file or exactly what
// it was, also when a signal ends the process. Replacing keeps the old
// file's permission bits (and owner where allowed) and follows a symbolic
// link; a Rollback makes a set of new files all or nothing.
#ifndef VORTIL_TEMP_FILE_H
#define VORTIL_TEMP_FILE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_io.h"
#include "outcome.h"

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

// create() makes the temporary (exclusively, not inherited, named as the
// target with ".tmp" and six characters, cut to the host's name limit);
// finish() syncs and closes it; commit() renames it into place; the
// destructor and discard() remove it otherwise. Commit::kReplace follows a
// link at the target, refuses a directory (EISDIR), splits hard links;
// Commit::kNoReplace puts the file only where nothing is (EEXIST). While a
// temporary exists, a signal that ends the process removes it first;
// signals the caller ignores stay ignored; SIGXFSZ is ignored meanwhile (a
// size limit shows as EFBIG); a signal during the final rename finds the
// run complete and is dropped. One TempFile at a time (EBUSY for a second).
// On Windows a read-only target is replaced by a read-only file, and the
// guard is a console control handler (Ctrl-C, Ctrl-Break, closing the
// console) that ends the process with STATUS_CONTROL_C_EXIT.
class TempFile {
public:
    explicit TempFile(FileIo& io) : io_(io) {}
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes the temporary for target (a host path).
    Outcome create(const std::string& target, Commit how);
    int fd() const { return fd_; }
    Outcome finish();  // sync and close
    // Success: the new file is in place and the temporary gone; with a
    // rollback, the file is the rollback's.
    Outcome commit(Rollback* rollback = nullptr);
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

// Until keep(), a signal that ends the process removes every file of the
// rollback, newest first, with any temporary, and roll_back() (or the
// destructor) removes them as a failed run must; keep() lets them stay.
// keep_to_the_end() also holds back every such signal until the process
// ends, so that it ends with its own status. Each file's TempFile is gone
// before the rollback keeps or rolls back.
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

// The whole of bytes made into the file target, through a TempFile.
Outcome write_whole_file(FileIo& io, const std::string& target, const std::string& bytes, Commit how,
                           Rollback* rollback = nullptr, Replaced* replaced = nullptr);

// On POSIX a hold of the guard holds signals back in its own thread only.
// While a WorkersLeaveSignals lives, the threads its thread starts hold
// every guarded signal back for their whole life, so such a signal always
// reaches the thread that writes files. Start every thread that runs
// beside file writing so (on Windows it does nothing).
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
