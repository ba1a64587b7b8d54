// SPDX-License-Identifier: GPL-3.0-or-later
// What every host shares of file_io.h; the host calls themselves are in
// posix_host.cpp and win32_host.cpp.
#include "file_io.h"

#include <dirent.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system_failure.h"

namespace vortil {

FileIo& system_io() {
    static FileIo io;
    return io;
}

Outcome write_all(FileIo& io, int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ptrdiff_t n = io.write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
        } else if (n == 0) {
            return system_failure(ENOSPC);
        } else if (errno != EINTR) {
            return system_failure();
        }
    }
    return {};
}

Outcome remove_file(FileIo& io, const std::string& path) {
    if (io.remove(path.c_str()) != 0) return system_failure();
    return {};
}

std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

Outcome read_up_to(FileIo& io, int fd, size_t most, std::string& bytes) {
    char buffer[1 << 16];
    for (size_t left = most; left > 0;) {
        const ptrdiff_t n = io.read(fd, buffer, std::min(left, sizeof buffer));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return system_failure();
        }
        bytes.append(buffer, static_cast<size_t>(n));
        left -= static_cast<size_t>(n);
    }
    return {};
}

namespace {

Outcome too_big() { return Outcome::failure(Fault::kTooLong, system_reason(EFBIG), EFBIG); }

}  // namespace

Outcome read_whole_file(FileIo& io, const std::string& path, size_t limit, std::string& bytes) {
    const int fd = io.open_read(path.c_str());
    if (fd < 0) return system_failure();
    // A file too big is told by its size, before anything of it is read;
    // one byte past the limit tells one that grew meanwhile.
    const int64_t size = io.regular_size(fd);
    Outcome read = size < 0 ? system_failure() : static_cast<uint64_t>(size) > limit ? too_big() : Outcome();
    if (read) read = read_up_to(io, fd, limit + 1, bytes);
    if (read && bytes.size() > limit) read = too_big();
    io.close(fd);  // read only: nothing to lose
    return read;
}

// The C library's calls, which both hosts have (names in UTF-8: on
// Windows the manifest's code page).
PathKind path_kind(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return PathKind::kNothing;
    return S_ISDIR(st.st_mode) ? PathKind::kDirectory : S_ISREG(st.st_mode) ? PathKind::kRegular : PathKind::kOther;
}

std::string working_directory() {
    std::string dir(256, '\0');
#ifdef _WIN32
    while (::_getcwd(&dir[0], static_cast<int>(dir.size())) == nullptr) {
#else
    while (::getcwd(&dir[0], dir.size()) == nullptr) {
#endif
        if (errno != ERANGE || dir.size() > (1u << 20)) return std::string();
        dir.resize(dir.size() * 2);
    }
    dir.resize(std::strlen(dir.c_str()));
    return dir;
}

Outcome directory_names(const std::string& dir, std::vector<std::string>& names) {
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return system_failure();
    while (const struct dirent* entry = ::readdir(listing)) {
        const std::string found = entry->d_name;
        if (found != "." && found != "..") names.push_back(found);
    }
    ::closedir(listing);
    return {};
}

}  // namespace vortil
