#include "code_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "messages.h"

namespace vortil {

FileNoResult calc_file_no(Model& model, uint8_t song, uint8_t within,
                          const std::string& file_to_add) {
    uint16_t& slot = model.SONG[song].code_name_poi[within];
    if (file_to_add.empty()) {
        slot = kNone;
        return FileNoResult::kOk;
    }
    // Names are compared whole, so a name too long for the registry can
    // never equal a registered one.
    if (file_to_add.size() >= static_cast<size_t>(kTextSize)) return FileNoResult::kTooLong;
    for (uint16_t i = 0; i < model.top_file; ++i) {
        if (std::strcmp(file_to_add.c_str(), model.filename_list[i]) == 0) {
            slot = i;
            return FileNoResult::kOk;
        }
    }
    if (model.top_file == kMaxFiles) {
        std::printf("%s", msg::kTooManyFiles);
        return FileNoResult::kRegistryFull;
    }
    store_text(model.filename_list[model.top_file], file_to_add);
    slot = model.top_file;
    ++model.top_file;
    return FileNoResult::kOk;
}

namespace {

// Opens a code file for sizing and returns its length, or -1 with errno set.
// Only regular files have a length to carry; O_NONBLOCK keeps a FIFO from
// stalling the run before it is refused.
long long regular_file_size(const std::string& name) {
    int fd = open(native_path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    long long size = -1;
    if (fstat(fd, &st) != 0) {
        // errno set by fstat
    } else if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
    } else {
        size = static_cast<long long>(st.st_size);
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return size;
}

}  // namespace

void report_missing_code_file(const char* name, int error) {
    std::fprintf(stderr, msg::kSystemError, name, std::strerror(error));
    std::printf(msg::kFileNotPresent, name);
}

uint8_t find_all_lengths(Model& model) {
    for (uint16_t i = 0; i < model.top_file; ++i) {
        if (!model.filename_used[i]) continue;
        const char* name = model.filename_list[i];
        long long size = regular_file_size(name);
        if (size < 0) {
            report_missing_code_file(name, errno);
            return kSizingMissing;
        }
        if (size > 0xFFFF) {
            std::printf(msg::kFileTooLong, name);
            return kSizingTooLong;
        }
        model.filename_len[i] = static_cast<uint16_t>(size);
    }
    for (int x = 0; x <= model.AYhead.no_of_songs; ++x) {
        SONG_struct& song = model.SONG[x];
        for (int y = 0; y < kSlots; ++y) {
            uint16_t file = song.code_name_poi[y];
            song.len[y] = file == kNone ? 0 : model.filename_len[file];
        }
    }
    return kSizingOk;
}

}  // namespace vortil
