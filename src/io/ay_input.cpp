// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_input.h"
#include "system_failure.h"

#include <cerrno>
#include <cstring>

#include "format.h"
#include "messages.h"

namespace vortil {

AyOpen load_ay_bytes(FileIo& io, const std::string& name, std::string& bytes, std::string& why) {
    bytes.clear();
    // The name is the file's own, not a description's: a "\\" in it stays
    // what the host makes of it (a character of the name on POSIX hosts).
    if (read_whole_file(io, name, static_cast<size_t>(kAyMaxFileSize), bytes)) return AyOpen::kOk;
    const int error = errno;
    why = error == EFBIG ? std::string(msg::kAyTooBig) : msg::format(msg::kUnpackCantRead, system_reason(error).c_str());
    return AyOpen::kUnreadable;
}

AyOpen open_ay_file(FileIo& io, const std::string& name, AyInput& in, std::string& why) {
    const AyOpen loaded = load_ay_bytes(io, name, in.bytes, why);
    if (loaded != AyOpen::kOk) return loaded;
    return read_ay_file(in.bytes, in.ay, why) ? AyOpen::kOk : AyOpen::kNotAy;
}

}  // namespace vortil
