// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests: temporary directories, files, running the
// built vortil, and capturing standard output of the core's functions.
#ifndef VORTIL_TESTS_TEST_SUPPORT_H
#define VORTIL_TESTS_TEST_SUPPORT_H

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "std_console.h"

namespace support {

// Where the stages below the commands say their messages in a test: the
// standard streams, as in a run, so that printed_by and the like see them.
inline vortil::Console& console() {
    static vortil::StandardConsole standard;
    return standard;
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names in the directory, sorted.
    std::vector<std::string> entries() const { return entries_of(path_); }
    static std::vector<std::string> entries_of(const std::string& dir);

private:
    std::string path_;
};

// Makes the working directory dir until the end of the scope.
class InDir {
public:
    explicit InDir(const std::string& dir);
    ~InDir();

private:
    std::string old_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);  // "" when missing
bool exists(const std::string& path);
std::string bytes_of(std::initializer_list<int> values);
std::string pattern(size_t size, unsigned seed);  // deterministic filler bytes

struct Run {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Runs the built vortil in dir with args. stdout_to, when given, is the
// file that standard output goes to instead of being captured.
Run run_vortil(const std::string& dir, const std::vector<std::string>& args,
               const std::string& stdout_to = "");

// (POSIX only) Runs the built vortil in dir with args, its standard output
// a terminal (a pseudo-terminal in raw mode, so that out holds the bytes
// as the program wrote them), its standard error a file.
Run run_vortil_on_terminal(const std::string& dir, const std::vector<std::string>& args);
// (POSIX only) Any program (argv[0] is its path) the same way.
Run run_program_on_terminal(const std::string& dir, const std::vector<std::string>& argv);

// (POSIX only) Starts the built vortil in dir with args and returns at
// once with its process id: the signals at their defaults whatever the
// test runner was given, its input, output and messages on /dev/null. For
// tests that signal a run while it works.
int start_vortil_quietly(const std::string& dir, const std::vector<std::string>& args);

// Runs any program (argv[0] is its path) the same way.
Run run_program(const std::string& dir, const std::vector<std::string>& argv,
                const std::string& stdout_to = "");

// (POSIX only) What a run cost: the CPU time it used (user and system) and
// its peak resident memory, as the kernel counts them for the child.
struct Cost {
    double cpu_seconds = 0;
    long peak_kib = 0;
};
// (POSIX only) run_program, and what the run cost.
Run run_program_costed(const std::string& dir, const std::vector<std::string>& argv, Cost& cost);

// (POSIX only) Runs fn in a child process as an unprivileged user and returns fn's
// result (or 128 + signal). When the tests run as root the child takes the
// ids of "nobody" (the kernel then checks permissions as for any user);
// otherwise it keeps the ids it has, which are unprivileged already.
int as_unprivileged(const std::function<int()>& fn);
// The ids as_unprivileged runs under; give them files and directories.
void give_to_unprivileged(const std::string& path);

// Standard output printed by fn.
std::string stdout_of(const std::function<void()>& fn);

struct Printed {
    std::string out, err;
};
// Standard output and standard error printed by fn.
Printed printed_by(const std::function<void()>& fn);

// The one-song description of the first worked example, its 600-byte
// PLAYER.BIN, and the bytes of an AY file left by an earlier run.
extern const char* const kFirstExample;
// The description of the second worked example (two songs sharing a
// player, a tune file for the second, startsong=this).
extern const char* const kSecondExample;
// (Functions, so that other files' static tables can use them safely.)
const std::string& first_player();
const std::string& earlier_ay();

std::string source_dir();  // the project's source tree

// The demo of examples/ in dir as GAME1.ini with its code files, with the
// lines lengths before it; where lengths gives them, the demo's own
// songlen lines go (allsonglen=auto measures every song).
void write_demo(const std::string& dir, const std::string& lengths);
std::string vortil_binary();

}  // namespace support

#endif
