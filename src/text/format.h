// SPDX-License-Identifier: GPL-3.0-or-later
// A text with its values filled in, as printf would print it, whole however
// long; every message with values is made with it. On Windows the format is
// MinGW's C99 printf's, so %zu works.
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
