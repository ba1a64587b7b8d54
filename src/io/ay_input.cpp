// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_input.h"

#include "format.h"
#include "messages.h"

namespace vortil {

Outcome load_ay_bytes(FileIo& io, const std::string& name, std::string& bytes) {
    bytes.clear();
    // The name is the file's own, not a description's: a "\\" in it stays
    // what the host makes of it (a character of the name on POSIX hosts).
    const Outcome read = read_whole_file(io, name, static_cast<size_t>(kAyMaxFileSize), bytes);
    if (read) return read;
    return Outcome::failure(read.fault(),
                            read.fault() == Fault::kTooLong ? std::string(msg::kAyTooBig)
                                                            : msg::format(msg::kUnpackCantRead, read.reason().c_str()),
                            read.error());
}

Outcome open_ay_file(FileIo& io, const std::string& name, AyInput& in) {
    const Outcome loaded = load_ay_bytes(io, name, in.bytes);
    if (!loaded) return loaded;
    return read_ay_file(in.bytes, in.ay);
}

}  // namespace vortil
