// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "warnings.h"

namespace vortil {

namespace {

// Appends the file at name, which must be exactly size bytes long.
bool append_code_file(const char* name, uint32_t size, std::string& bytes, FileIo& io) {
    const std::string shown_name = controls_escaped(name);
    const int fd = io.open_read(native_path(name).c_str());
    if (fd < 0) {
        std::fprintf(stderr, msg::kSystemError, shown_name.c_str(), std::strerror(errno));
        std::printf(msg::kFileChanged, shown_name.c_str());
        return false;
    }
    const size_t start = bytes.size();
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ptrdiff_t n = io.read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, msg::kSystemError, shown_name.c_str(), std::strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() - start > size) break;  // longer than it was: no need to read on
    }
    io.close(fd);  // read-only: nothing to lose
    if (!ok || bytes.size() - start != size) {
        std::printf(msg::kFileChanged, shown_name.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool assemble_ay_image(const Model& model, const AyPlan& plan, std::string& bytes, FileIo& io) {
    const std::vector<uint8_t>& head = plan.head.bytes();
    bytes.assign(head.begin(), head.end());
    bytes.reserve(static_cast<size_t>(plan.size));
    for (uint16_t x = 0; x < model.top_file; ++x) {
        if (!model.filename_used[x]) continue;
        if (!append_code_file(model.filename_list[x], model.filename_len[x], bytes, io)) return false;
    }
    return true;
}

}  // namespace vortil
