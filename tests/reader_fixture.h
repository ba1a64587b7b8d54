// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a description given as text, in a fresh directory that is the
// working directory while the stages run, and keeps what they printed.
#ifndef VORTIL_TESTS_READER_FIXTURE_H
#define VORTIL_TESTS_READER_FIXTURE_H

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "code_files.h"
#include "description_reader.h"
#include "model.h"
#include "test_support.h"

struct Described {
    support::TempDir dir;
    std::unique_ptr<vortil::Model> model = std::make_unique<vortil::Model>();
    vortil::DescriptionLines lines{};  // what the reader keeps beside the model
    std::string ini_path = "GAME1.ini";
    std::string ay_path = "GAME1.ay";
    vortil::Warnings warnings{ini_path, support::console()};  // the run's sink, for every stage that warns
    vortil::CodeFiles held;  // the code files' bytes, as the sizing pass read them for the writer
    int result = -1;
    support::Printed printed;

    // Writes the description as GAME1.ini and the code files, then reads it.
    explicit Described(const std::string& text,
                       const std::map<std::string, std::string>& files = {}) {
        support::write_file(dir / "GAME1.ini", text);
        for (const auto& [name, bytes] : files) {
            std::filesystem::create_directories(std::filesystem::u8path(dir / name).parent_path());
            support::write_file(dir / name, bytes);
        }
        run([&] { result = vortil::read_ini_file(*model, lines, ini_path, warnings); });
    }

    // Runs fn in the directory and adds what it printed.
    void run(const std::function<void()>& fn) {
        support::InDir in(dir.path());
        support::Printed p = support::printed_by(fn);
        printed.out += p.out;
        printed.err += p.err;
    }

    const vortil::SONG_struct& song(int x) const { return model->SONG[x]; }
};

#endif
