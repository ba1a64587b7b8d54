// SPDX-License-Identifier: GPL-3.0-or-later
// A description read, sized and written in its own directory, as the
// writer's tests and the replacing tests build it, and a word of the
// written bytes read back independently of the writer.
#ifndef VORTIL_TESTS_BUILT_FIXTURE_H
#define VORTIL_TESTS_BUILT_FIXTURE_H

#include <functional>
#include <map>
#include <string>

#include "ay_writer.h"
#include "code_files.h"
#include "reader_fixture.h"

struct Built : Described {
    vortil::Sizing sized = static_cast<vortil::Sizing>(0xFF);  // until the pass has run
    int written = -1;
    std::string ay;

    Built(const std::string& text, const std::map<std::string, std::string>& files,
          vortil::FileIo& io = vortil::system_io(), const std::function<void(const std::string& dir)>& prepare = {})
        : Described(text, files) {
        if (result != 0) return;
        if (prepare) prepare(dir.path());
        run([&] { sized = vortil::find_all_lengths(*model, held, support::console(), io); });
        if (sized == vortil::Sizing::kOk) write(io);
    }
    void write(vortil::FileIo& io = vortil::system_io()) {
        run([&] { written = vortil::construct_ay_file(*model, held, ay_path, support::console(), io); });
        ay = support::read_file(dir / "GAME1.ay");
    }
};

// The big-endian word at a position, read independently of the writer.
inline unsigned word_at(const std::string& bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) * 256u + static_cast<unsigned char>(bytes[at + 1]);
}

#endif
