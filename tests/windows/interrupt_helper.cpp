// Run by ctrl_c.sh under Wine: makes GAME1.ay from GAME1.ini in the working
// directory, but stalls in its first write, after making the file named by
// its argument, so that a Ctrl-C comes while the temporary exists. Without
// one it goes on after 30 seconds.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "ay_writer.h"
#include "code_files.h"
#include "description_reader.h"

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
    vortil::HeldFiles held;
    if (vortil::read_ini_file(*model, "GAME1.ini") != 0 || vortil::find_all_lengths(*model, held) != vortil::kSizingOk)
        return 3;
    StallingIo io(argv[1]);
    return vortil::construct_ay_file(*model, held, "GAME1.ay", io);
}
