// SPDX-License-Identifier: GPL-3.0-or-later
// The seam of every file operation (FileIo: tests derive from it to make
// any operation fail) and the few helpers built on it. Each method returns
// what the host call returns, with errno set.
#ifndef VORTIL_FILE_IO_H
#define VORTIL_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "outcome.h"

namespace vortil {

// On Windows (win32_host.cpp) paths are UTF-8 and may use "/" or "\"; the
// descriptors are the C runtime's, in binary mode, over handles that are
// not inherited and let the file be removed while open. There are no
// permission bits: set_mode does nothing. rename retries for about a
// second while another program has the target open. open_read refuses
// reserved device names (NUL, CON, COM1, ...) with EINVAL, open_stream
// with ENODEV. name_taken sees a symbolic link that leads nowhere, which
// Wine shows neither by its attributes nor in a directory listing.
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
    // Opens an existing file to be read from start to end, as a stream: a
    // FIFO waits for its writer; -1 with EISDIR for a directory and ENODEV
    // for a device or a socket, which it never opens.
    virtual int open_stream(const char* path);
    virtual ptrdiff_t read(int fd, void* data, size_t size);
    // The size of an open regular file; -1 with EISDIR for a directory and
    // EINVAL for anything else that is no regular file (FIFO, device).
    virtual int64_t regular_size(int fd);
    virtual int set_mode(int fd, unsigned mode);  // permission bits 0 to 0777
    virtual int set_owner(int fd, uint32_t owner, uint32_t group);  // POSIX's fchown; nothing on Windows
    virtual int rename_new(const char* from, const char* to);  // EEXIST when `to` exists
    virtual int remove(const char* path);
};

FileIo& system_io();

// Writes all of data, retrying after EINTR; a write that takes nothing is
// ENOSPC.
Outcome write_all(FileIo& io, int fd, const void* data, size_t size);


// On this host "\\" separates directories as "/" does: the path to open.
std::string native_path(const std::string& path);

// Whether anything at all is at path: a file, a directory, a device, or a
// symbolic link, also one that leads nowhere.
bool name_taken(const std::string& path);

// Appends what fd gives to bytes, to its end but no more than most bytes,
// retrying after EINTR.
Outcome read_up_to(FileIo& io, int fd, size_t most, std::string& bytes);

// The whole file at path (a host path) through io, read to its end.
// Fault::kTooLong (errno EFBIG) when it has more than limit bytes; EISDIR
// for a directory, EINVAL for no regular file.
Outcome read_whole_file(FileIo& io, const std::string& path, size_t limit, std::string& bytes);

// Whether the file at path is one its user may not write: no write
// permission for anyone (or the read-only attribute on Windows), or none
// for the caller.
bool write_protected(const std::string& path);
// Makes the folder path (its parent must exist), with the permission bits
// of a new folder (0777 less the umask); EEXIST when something is there.
Outcome make_directory(const std::string& path);
// Which file a path names, after symbolic links: its device and inode
// (on Windows its volume and file index). Two names with equal identities
// are one file, whatever links or spellings lead to it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
struct FileIdentityHash {
    size_t operator()(const FileIdentity& id) const {
        return static_cast<size_t>(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};
// The identity of what is at path (ENOENT when nothing is there).
Outcome file_identity(const std::string& path, FileIdentity& id);
// What is at path, looked at through symbolic links.
enum class PathKind : uint8_t { kNothing, kDirectory, kRegular, kOther };
PathKind path_kind(const std::string& path);
// The working directory; "" when the host cannot tell.
std::string working_directory();
// The names in directory dir ("" for the working one), "." and ".."
// left out, in the order the host lists them.
Outcome directory_names(const std::string& dir, std::vector<std::string>& names);
// Removes a file that a commit put in place.
Outcome remove_file(FileIo& io, const std::string& path);

// The no-replace rename where the file system has none: a hard link at
// `to` (which fails with EEXIST when anything is there), then `from`
// removed. rename_new falls back to it.
int link_new(const char* from, const char* to);

}  // namespace vortil

#endif
