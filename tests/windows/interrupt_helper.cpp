// SPDX-License-Identifier: GPL-3.0-or-later
// Run by ctrl_c.sh under Wine: makes GAME1.ay from GAME1.ini in the working
// directory, but stalls in its first write, after making the file named by
// its argument, so that a Ctrl-C comes while the temporary exists. Without
// one it goes on after 30 seconds.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "build.h"

namespace {

class StallingIo : public vortil::FileIo {
public:
    explicit StallingIo(const char* marker) : marker_(marker) {}
    ptrdiff_t write(int fd, const void* data, size_t size) override {
        if (std::FILE* f = std::fopen(marker_, "wb")) std::fclose(f);
        Sleep(30000);
        return FileIo::write(fd, data, size);
    }

private:
    const char* marker_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    auto model = std::make_unique<vortil::Model>();
    vortil::BuildSettings settings;
    settings.the_ini_path = "GAME1.ini";
    settings.the_ay_path = "GAME1.ay";
    StallingIo io(argv[1]);
    vortil::StandardConsole console;
    switch (vortil::build_ay(*model, settings, console, io)) {
        case vortil::BuildResult::kDone: return 0;
        case vortil::BuildResult::kNotWritten: return 1;
        default: return 3;
    }
}
