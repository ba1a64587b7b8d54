// SPDX-License-Identifier: GPL-3.0-or-later
// Safe file replacement, and every call this program makes into the host's
// file system and signals: the one file a port to another host rewrites.
// It knows nothing of what the files hold.
//
// Contract:
// - FileIo is the seam of every file operation worth failing on purpose:
//   each method returns what the host call returns, with errno set (-1 on
//   failure). system_io() forwards to the host; tests derive from it.
// - TempFile makes a new file beside a target and puts it in place only
//   when it is complete, so the target is either the whole new file or
//   exactly what it was. create() makes the temporary (exclusively, not
//   inherited by child processes, its name within the host's file name
//   limit); finish() syncs it to disk and closes it; commit() renames it
//   into place; the destructor and discard() remove it on every other path.
//   Replacing (Commit::kReplace) follows a symbolic link at the target to
//   the file it names, leaves the link alone, and gives the new file the
//   permission bits of the file it replaces (0666 less the umask when there
//   is none); like every rename it splits hard links. Commit::kNoReplace
//   puts the file in place only where nothing exists yet (EEXIST otherwise)
//   and remove_file() takes such a file away again, so that a set of new
//   files can be made all or nothing.
// - While a temporary exists, every signal whose default action ends the
//   process first removes it and then ends the process as before; signals
//   the caller ignores stay ignored. SIGXFSZ is ignored meanwhile (a file
//   size limit shows as a failed write, EFBIG) and restored with the rest
//   when the temporary is gone. Those signals are held back across the
//   final rename: one that arrives then finds the run complete and is
//   dropped. One TempFile at a time (EBUSY for a second).
// - open_for_reading() opens an existing file as a binary stream (never
//   translating line ends); nullptr with errno set: EISDIR for a directory,
//   ENODEV for a device or a socket, which it never opens.
// - Failures come back as false with errno set; nothing here prints.
// - On Windows (file_replace_win32.cpp) paths are UTF-8 and may use "/" or
//   "\"; the descriptors are the C runtime's, in binary mode, over handles
//   that are not inherited and let the file be removed while open. There
//   are no permission bits: set_mode does nothing, and a read-only target
//   gives a read-only new file. Replacing retries briefly while another
//   program has the target open. open_read refuses reserved device names
//   (NUL, CON, COM1, ...) with EINVAL, open_for_reading with ENODEV. The guard is a console control
//   handler: Ctrl-C, Ctrl-Break, closing the console, logoff and shutdown
//   remove the temporary and end the process with STATUS_CONTROL_C_EXIT,
//   and one that comes during the final rename finds the run complete and
//   is dropped. Symbolic links at the target are followed when they lead to
//   an existing file.
#ifndef VORTIL_FILE_REPLACE_H
#define VORTIL_FILE_REPLACE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vortil {

class FileIo {
public:
    virtual ~FileIo() = default;
    // A new file that must not exist yet, open for writing, readable and
    // writable by its owner only until set_mode.
    virtual int create_exclusive(const char* path);
    virtual ptrdiff_t write(int fd, const void* data, size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);  // replaces `to`
    // Opens an existing file for reading; never waits for a FIFO's writer.
    virtual int open_read(const char* path);
    virtual ptrdiff_t read(int fd, void* data, size_t size);
    // The size of an open regular file; -1 with EISDIR for a directory and
    // EINVAL for anything else that is no regular file (FIFO, device).
    virtual int64_t regular_size(int fd);
    virtual int set_mode(int fd, unsigned mode);  // permission bits 0 to 0777
    virtual int rename_new(const char* from, const char* to);  // EEXIST when `to` exists
    virtual int remove(const char* path);
};

FileIo& system_io();

// Writes all of data, retrying after EINTR; a write that takes nothing is
// ENOSPC. False with errno set on failure.
bool write_all(FileIo& io, int fd, const void* data, size_t size);

enum class Commit : uint8_t {
    kReplace,    // over the target, as described above
    kNoReplace,  // only where nothing exists yet
};

class TempFile {
public:
    explicit TempFile(FileIo& io) : io_(io) {}
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes the temporary for target (a host path). False with errno set.
    bool create(const std::string& target, Commit how);
    int fd() const { return fd_; }
    // The path that commit() fills: the target, or the file its link names.
    const std::string& destination() const { return final_; }
    bool finish();  // sync and close
    bool commit();  // true: the new file is in place and the temporary gone
    void discard();

private:
    FileIo& io_;
    Commit how_ = Commit::kReplace;
    std::string final_;
    std::string path_;
    int fd_ = -1;
    bool armed_ = false;
    unsigned mode_ = 0;  // the permission bits the new file takes
};

// Opens an existing file for reading, in binary mode. nullptr with errno
// set; EISDIR for a directory, ENODEV for a device or a socket.
std::FILE* open_for_reading(const std::string& path);

// On this host "\\" separates directories as "/" does: the path to open.
std::string native_path(const std::string& path);

// Removes a file that a commit put in place. False with errno set.
bool remove_file(FileIo& io, const std::string& path);

// The no-replace rename where the file system has none: a hard link at
// `to` (which fails with EEXIST when anything is there), then `from`
// removed. rename_new falls back to it.
int link_new(const char* from, const char* to);

}  // namespace vortil

#endif
