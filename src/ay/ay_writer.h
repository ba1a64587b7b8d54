// SPDX-License-Identifier: GPL-3.0-or-later
// AY file writer: puts the planned AY file of a model in place at the_ay_path
// (as the user wrote it).
//
// Contract: construct_ay_file reads the model (read and sized without
// failure) with the code files' bytes that its sizing pass read, and plans
// the file first: an overstretched plan prints its warnings and fails
// before any file is made. Otherwise it writes a new temporary beside
// the_ay_path front to back once (the AY file assembled in memory,
// ay_image.h: the planned bytes, then each used code file's bytes as they
// were sized, whatever became of the files since), syncs it and puts it in
// place (temp_file.h), so an existing AY file is either replaced whole or
// left exactly as it was. It opens no code file.
// It returns 0 on success; on failure it says its message for standard
// output ("Can't create file", "Can't write file", or the overstretch
// warnings) and a reason for standard error to console, leaves no
// temporary and returns 1.
// Every file operation goes through FileIo, so tests can make any one of
// them fail.
#ifndef VORTIL_AY_WRITER_H
#define VORTIL_AY_WRITER_H

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ay_layout.h"
#include "code_files.h"
#include "console.h"
#include "file_io.h"
#include "model.h"

namespace vortil {

// Buffered output stream over one file descriptor, written front to back.
// After the first failed operation it ignores further writes; failed() and
// error() tell what went wrong.
class AyStream {
public:
    AyStream(FileIo& io, int fd) : io_(io), fd_(fd) {}
    void put(const void* data, size_t size);
    void put_byte(uint8_t byte) { put(&byte, 1); }

    bool flush();
    int32_t tell() const { return base_ + static_cast<int32_t>(used_); }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    void fail(int error) { error_ = error != 0 ? error : EIO; }

    FileIo& io_;
    int fd_;
    uint8_t buffer_[1 << 16];
    size_t used_ = 0;    // bytes waiting in buffer_
    int32_t base_ = 0;   // file position of buffer_[0]
    int error_ = 0;
};

uint8_t construct_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                          Console& console, FileIo& io = system_io());

// The same with the plan made already (plan_ay_file of this model), for a
// caller that planned first: nothing is planned or printed twice.
uint8_t construct_planned_ay_file(const Model& model, const CodeFiles& code, const std::string& the_ay_path,
                                  const AyPlan& plan, Console& console, FileIo& io = system_io());

}  // namespace vortil

#endif
