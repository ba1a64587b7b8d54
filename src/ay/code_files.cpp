// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ay_format.h"
#include "messages.h"
#include "warnings.h"

namespace vortil {

void report_missing_code_file(const char* name, int error) {
    const std::string shown_name = controls_escaped(name);
    std::fprintf(stderr, msg::kSystemError, shown_name.c_str(), std::strerror(error));
    std::printf(msg::kFileNotPresent, shown_name.c_str());
}

namespace {

// Opens a used code file and holds it in the model; its size, or -1 with
// errno set when it cannot be used (the file is then closed).
int64_t hold_code_file(const Model& model, HeldFiles& held, uint16_t i, FileIo& io) {
    int fd = io.open_read(native_path(model.filename_list[i]).c_str());
    if (fd < 0) return -1;
    int64_t size = io.regular_size(fd);
    if (size < 0) {
        int error = errno;
        io.close(fd);
        errno = error;
        return -1;
    }
    held.fd[i] = fd;
    return size;
}

}  // namespace

Sizing find_all_lengths(Model& model, HeldFiles& held, FileIo& io) {
    for (uint16_t i = 0; i < model.top_file; ++i) {
        if (!model.filename_used[i]) continue;
        const char* name = model.filename_list[i];
        int64_t size = hold_code_file(model, held, i, io);
        if (size < 0) {
            report_missing_code_file(name, errno);
            close_code_files(held, io);
            return kSizingMissing;
        }
        if (size > ay_block::kMaxLength) {
            std::printf(msg::kFileTooLong, controls_escaped(name).c_str());
            close_code_files(held, io);
            return kSizingTooLong;
        }
        model.filename_len[i] = static_cast<uint16_t>(size);
    }
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        SONG_struct& song = model.SONG[x];
        for (int y = 0; y < kSlots; ++y) {
            uint16_t file = song.code_name_poi[y];
            song.len[y] = file == kNoFile ? 0 : model.filename_len[file];
        }
    }
    return kSizingOk;
}

void close_code_files(HeldFiles& held, FileIo& io) {
    for (int& fd : held.fd) {
        if (fd < 0) continue;
        io.close(fd);  // read-only: nothing to lose if closing fails
        fd = -1;
    }
}

}  // namespace vortil
