// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_input.h"

#include "format.h"
#include "messages.h"

namespace vortil {

AyOpen load_ay_bytes(FileIo& io, const std::string& name, std::string& bytes, std::string& why) {
    bytes.clear();
    // The name is the file's own, not a description's: a "\\" in it stays
    // what the host makes of it (a character of the name on POSIX hosts).
    const Outcome read = read_whole_file(io, name, static_cast<size_t>(kAyMaxFileSize), bytes);
    if (read) return AyOpen::kOk;
    why = read.fault() == Fault::kTooLong ? std::string(msg::kAyTooBig)
                                          : msg::format(msg::kUnpackCantRead, read.reason().c_str());
    return AyOpen::kUnreadable;
}

AyOpen open_ay_file(FileIo& io, const std::string& name, AyInput& in, std::string& why) {
    const AyOpen loaded = load_ay_bytes(io, name, in.bytes, why);
    if (loaded != AyOpen::kOk) return loaded;
    const Outcome read = read_ay_file(in.bytes, in.ay);
    if (read) return AyOpen::kOk;
    why = read.reason();
    return AyOpen::kNotAy;
}

}  // namespace vortil
