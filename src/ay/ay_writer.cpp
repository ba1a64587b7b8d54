// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code_files.h"
#include "messages.h"
#include "warnings.h"
#include "temp_file.h"

namespace vortil {

// ---- stream -------------------------------------------------------------

void AyStream::put(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0 && !failed()) {
        if (used_ == sizeof buffer_ && !flush()) return;
        size_t part = std::min(size, sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, bytes, part);
        used_ += part;
        bytes += part;
        size -= part;
    }
}

AyStream::Copy AyStream::copy_from(int from, uint32_t size) {
    uint32_t got = 0;
    for (;;) {
        if (failed() || (used_ == sizeof buffer_ && !flush())) return Copy::kWriteFailed;
        // Asking for one byte more than is left shows a file that grew.
        size_t want = std::min(sizeof buffer_ - used_, static_cast<size_t>(size - got) + 1);
        ptrdiff_t n = io_.read(from, buffer_ + used_, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Copy::kReadFailed;
        }
        if (n == 0) return got == size ? Copy::kOk : Copy::kChanged;
        if (static_cast<size_t>(n) > size - got) return Copy::kChanged;
        got += static_cast<uint32_t>(n);
        used_ += static_cast<size_t>(n);
    }
}

bool AyStream::flush() {
    if (failed()) return false;
    if (!write_all(io_, fd_, buffer_, used_)) {
        fail(errno);
        return false;
    }
    base_ += static_cast<int32_t>(used_);
    used_ = 0;
    return true;
}

// ---- the file -----------------------------------------------------------

namespace {

// Reports a failed output operation with its message; the result of the run.
uint8_t fail_output(const std::string& the_ay_path, const char* message, int error) {
    const std::string shown_path = controls_escaped(the_ay_path);
    std::fprintf(stderr, msg::kSystemError, shown_path.c_str(), std::strerror(error));
    std::printf(message, shown_path.c_str());
    return 1;
}

// Copies every used code file in registry order, each from the descriptor
// it was sized through, closing each once copied. Prints the message of a
// code file that changed; false when the run must stop.
bool copy_code_files(const Model& model, HeldFiles& held, AyStream& out, FileIo& io) {
    for (uint16_t x = 0; x < model.top_file; ++x) {
        if (!model.filename_used[x]) continue;
        const std::string name = controls_escaped(model.filename_list[x]);
        AyStream::Copy copied = out.copy_from(held.fd[x], model.filename_len[x]);
        int error = errno;
        io.close(held.fd[x]);  // read-only: nothing to lose if closing fails
        held.fd[x] = -1;
        if (copied == AyStream::Copy::kReadFailed)
            std::fprintf(stderr, msg::kSystemError, name.c_str(), std::strerror(error));
        if (copied == AyStream::Copy::kReadFailed || copied == AyStream::Copy::kChanged) {
            std::printf(msg::kFileChanged, name.c_str());
            return false;
        }
        if (copied == AyStream::Copy::kWriteFailed) return false;
    }
    return true;
}

uint8_t write_planned(const Model& model, HeldFiles& held, const std::string& the_ay_path, const AyPlan& plan,
                      FileIo& io) {
    if (plan.overstretched) {
        std::fprintf(stderr, msg::kNotWritten, controls_escaped(the_ay_path).c_str(),
                     "a relative pointer does not reach its target");
        return 1;
    }
    TempFile temp(io);
    if (!temp.create(native_path(the_ay_path), Commit::kReplace))
        return fail_output(the_ay_path, msg::kCantCreate, errno);
    AyStream out(io, temp.fd());
    out.put(plan.head.bytes().data(), plan.head.bytes().size());
    if (!copy_code_files(model, held, out, io) && !out.failed()) return 1;
    if (!out.flush()) return fail_output(the_ay_path, msg::kCantWrite, out.error());
    if (!temp.finish()) return fail_output(the_ay_path, msg::kCantWrite, errno);
    if (!temp.commit()) return fail_output(the_ay_path, msg::kCantCreate, errno);
    return 0;
}

}  // namespace

uint8_t construct_ay_file(const Model& model, HeldFiles& held, const std::string& the_ay_path, FileIo& io) {
    AyPlan plan;
    plan_ay_file(model, plan);
    return construct_planned_ay_file(model, held, the_ay_path, plan, io);
}

uint8_t construct_planned_ay_file(const Model& model, HeldFiles& held, const std::string& the_ay_path,
                                  const AyPlan& plan, FileIo& io) {
    uint8_t result = write_planned(model, held, the_ay_path, plan, io);
    close_code_files(held, io);
    return result;
}

}  // namespace vortil
