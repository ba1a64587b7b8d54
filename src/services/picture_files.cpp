// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_files.h"

#include <cerrno>

#include "song_picture.h"
#include "song_timeline.h"
#include "temp_file.h"

namespace vortil {

// song must index ay.songs, since nothing checks it; the frames drawn come from picture_frames,
// and the same count is asked of song_timeline within budget_seconds.
std::string picture_of(const std::string& label, const std::string& bytes, const AyFile& ay, int song,
                       const emu::SongLength& length, double budget_seconds) {
    PictureOf what;
    what.label = label;
    what.song = song;
    const AySong& s = ay.songs[static_cast<size_t>(song)];
    what.name = ay_text(bytes, s.name);
    what.stored = s.song_length;
    what.length = length;
    what.frames = picture_frames(length, s.song_length);
    return song_svg(what, emu::song_timeline(bytes, ay, song, what.frames, budget_seconds));
}

// Drops the folder after the last '/' or '\' and the last extension unless the dot leads the name;
// "music/Tune v2.ay" with song 3 gives "Tune_v2-3.svg".
std::string picture_name(const std::string& label, int song) {
    const size_t slash = label.find_last_of("/\\");
    std::string base = slash == std::string::npos ? label : label.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    // Bytes of 0x80 and above fail every range test and become '_', one per byte.
    for (char& c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return base + "-" + std::to_string(song) + ".svg";
}

namespace {

// Each step runs only if the one before it succeeded, so a failed create, write or finish never
// commits.
bool write_file_as(const std::string& path, const std::string& bytes, FileIo& io, Commit how) {
    TempFile temp(io);
    if (temp.create(path, how) && write_all(io, temp.fd(), bytes.data(), bytes.size()) && temp.finish() &&
        temp.commit())
        return true;
    // The temporary is discarded on every failure, including a failed commit.
    const int error = errno;  // removing the temporary must not change the reason
    temp.discard();
    errno = error;
    return false;
}

}  // namespace

bool write_new_file(const std::string& path, const std::string& bytes, FileIo& io) {
    return write_file_as(path, bytes, io, Commit::kNoReplace);
}

bool write_replacing(const std::string& path, const std::string& bytes, FileIo& io) {
    return write_file_as(path, bytes, io, Commit::kReplace);
}

}  // namespace vortil
