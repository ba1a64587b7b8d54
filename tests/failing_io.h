// SPDX-License-Identifier: GPL-3.0-or-later
// A FileIo whose Nth file operation fails (ENOSPC for a write, EIO for
// the rest), naming the operation: "create", "mode", "write",
// "sync", "close", "rename" for files being written, "code open", "code
// size", "code read", "code close" for files opened for reading.
#ifndef VORTIL_TESTS_FAILING_IO_H
#define VORTIL_TESTS_FAILING_IO_H

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "file_io.h"

class FailingIo : public vortil::FileIo {
public:
    explicit FailingIo(long fail_at) : fail_at_(fail_at) {}
    long count = 0;
    std::string failed_op;

    int create_exclusive(const char* p) override { return step("create") ? vortil::FileIo::create_exclusive(p) : -1; }
    ptrdiff_t write(int fd, const void* d, size_t n) override { return step("write") ? vortil::FileIo::write(fd, d, n) : -1; }
    int sync(int fd) override { return step("sync") ? vortil::FileIo::sync(fd) : -1; }
    int close(int fd) override {
        bool code = code_fds_.erase(fd) > 0;
        if (step(code ? "code close" : "close")) return vortil::FileIo::close(fd);
        vortil::FileIo::close(fd);  // the descriptor is gone even when close reports an error
        return -1;
    }
    int rename(const char* f, const char* t) override { return step("rename") ? vortil::FileIo::rename(f, t) : -1; }
    int rename_new(const char* f, const char* t) override { return step("rename") ? vortil::FileIo::rename_new(f, t) : -1; }
    int open_read(const char* p) override {
        if (!step("code open")) return -1;
        int fd = vortil::FileIo::open_read(p);
        code_fds_.insert(fd);
        return fd;
    }
    ptrdiff_t read(int fd, void* d, size_t n) override { return step("code read") ? vortil::FileIo::read(fd, d, n) : -1; }
    int64_t regular_size(int fd) override { return step("code size") ? vortil::FileIo::regular_size(fd) : -1; }
    int set_mode(int fd, unsigned mode) override { return step("mode") ? vortil::FileIo::set_mode(fd, mode) : -1; }

private:
    bool step(const char* op) {
        if (++count != fail_at_) return true;
        failed_op = op;
        errno = std::string(op) == "write" ? ENOSPC : EIO;
        return false;
    }
    long fail_at_;
    std::set<int> code_fds_;
};

#endif
