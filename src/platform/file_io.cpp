// SPDX-License-Identifier: GPL-3.0-or-later
// What every host shares of file_io.h; the host calls themselves are in
// posix_host.cpp and win32_host.cpp.
#include "file_io.h"

#include <cerrno>

namespace vortil {

FileIo& system_io() {
    static FileIo io;
    return io;
}

bool write_all(FileIo& io, int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ptrdiff_t n = io.write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
        } else if (n == 0) {
            errno = ENOSPC;
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool remove_file(FileIo& io, const std::string& path) { return io.remove(path.c_str()) == 0; }

std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

}  // namespace vortil
