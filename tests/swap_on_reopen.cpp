// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program by a test (LD_PRELOAD): a file opened by name
// through the C library's fopen after the program began is another file.
// fopen of the path in VORTIL_SWAP_FROM opens VORTIL_SWAP_TO instead, as
// if the file had been replaced between the program's first read of it and
// a later open by name. open(2), which vortil's own reads use, is left as
// it is.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Fopen = FILE* (*)(const char*, const char*);

const char* swapped(const char* path) {
    const char* from = std::getenv("VORTIL_SWAP_FROM");
    const char* to = std::getenv("VORTIL_SWAP_TO");
    return from != nullptr && to != nullptr && path != nullptr && std::strcmp(path, from) == 0 ? to : path;
}

FILE* opened(const char* name, const char* path, const char* mode) {
    const auto next = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, name));
    return next != nullptr ? next(swapped(path), mode) : nullptr;
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) { return opened("fopen", path, mode); }
extern "C" FILE* fopen64(const char* path, const char* mode) { return opened("fopen64", path, mode); }
