// SPDX-License-Identifier: GPL-3.0-or-later
// format: a text with its values filled in, as printf prints them; every
// message with values (messages.h) is made with it.
//
// Contract: returns the whole text, however long; it prints nothing and
// cannot fail (a format the C library refuses gives ""). The compiler checks
// the arguments against the format, on Windows against MinGW's C99 printf,
// which the build uses there instead of msvcrt's (so %zu works).
#ifndef VORTIL_FORMAT_H
#define VORTIL_FORMAT_H

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vortil {

#ifdef __MINGW_PRINTF_FORMAT
inline std::string format(const char* fmt, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
#else
inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif

inline std::string format(const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0u, '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

}  // namespace vortil

#endif
