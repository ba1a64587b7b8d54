// SPDX-License-Identifier: GPL-3.0-or-later
// Signals during /unpack, end to end: the built vortil unpacks an AY file of
// 128 code files and gets a signal at a random moment while it writes.
// Afterwards either it exited 0 and every file and the description are
// there, whole, or the signal ended it and nothing it made is left, not
// even a temporary.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, std::string>;

// An AY file of 128 songs, each loading a one-byte code file of its own,
// and each with a length, so that unpack runs no song.
std::string ay_of_128_files() {
    support::TempDir dir;
    std::string description;
    for (int i = 1; i <= 128; ++i) {
        description += "newsong=1\nsonglen=1\ncodename1=f" + std::to_string(i) + ".bin\ncodestartaddr1=0x8000\n";
        support::write_file(dir / ("f" + std::to_string(i) + ".bin"), std::string(1, static_cast<char>(i)));
    }
    support::write_file(dir / "m.ini", description);
    const support::Run run = support::run_vortil(dir.path(), {"m"});
    EXPECT_EQ(run.status, 0) << run.err;
    return support::read_file(dir / "m.ay");
}

Files files_in(const std::string& dir) {
    Files files;
    for (const std::string& name : support::TempDir::entries_of(dir)) files[name] = support::read_file(dir + "/" + name);
    return files;
}

size_t entry_count(const std::string& dir) {
    size_t count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++count;
        closedir(d);
    }
    return count;
}

// vortil /unpack m in dir, with the signals at their defaults whatever the
// test runner was given, and its messages dropped.
pid_t start_unpack(const std::string& dir) { return support::start_vortil_quietly(dir, {"/unpack", "m"}); }

struct Outcome {
    bool complete = false;  // exited 0, every file there
    bool ended = false;     // ended by the signal, nothing of its own left
    std::string what;       // otherwise: what was wrong
};

// One run: the signal comes after the first temporary appears, at a random
// moment within the time a whole unpack takes to write.
Outcome interrupted_run(const std::string& ay, const Files& whole, int sig, Clock::duration writing,
                        std::mt19937& random) {
    support::TempDir dir;
    support::write_file(dir / "m.ay", ay);
    const pid_t pid = start_unpack(dir.path());
    int status = 0;
    bool exited = false;
    while (entry_count(dir.path()) < 2) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!exited) {
        std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(writing).count());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, sig);
        waitpid(pid, &status, 0);
    }
    Outcome o;
    const Files left = files_in(dir.path());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        o.complete = left == whole;
        if (!o.complete) o.what = "exit 0 with " + std::to_string(left.size()) + " files, not all of them whole";
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == sig) {
        o.ended = left == Files{{"m.ay", ay}};
        if (!o.ended)
            o.what = "ended by the signal, and left " + std::to_string(left.size() - 1) + " files besides m.ay, " +
                     std::prev(left.end())->first + " among them";
    } else {
        o.what = "status " + std::to_string(status);
    }
    return o;
}

TEST(UnpackSignals, AllOrNothing) {
    const std::string ay = ay_of_128_files();
    ASSERT_FALSE(ay.empty());

    // A whole run: what it writes, and how long writing takes.
    Files whole;
    Clock::duration writing{};
    {
        support::TempDir dir;
        support::write_file(dir / "m.ay", ay);
        const auto start = Clock::now();
        const support::Run run = support::run_vortil(dir.path(), {"/unpack", "m"});
        writing = Clock::now() - start;
        ASSERT_EQ(run.status, 0) << run.err;
        whole = files_in(dir.path());
        ASSERT_EQ(whole.size(), 130u);  // the AY file, 128 code files, the description
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    constexpr int kRuns = 20;
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    // The signals take turns on two threads: most of a run is waiting for
    // the disk. How long a run takes moves with the machine's load: where
    // a run finished before its signal came, the next signal comes sooner,
    // and runs go on (up to four times as many) until a quarter of them
    // have been cut.
    std::vector<std::vector<Outcome>> outcomes(std::size(signals));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(seed + static_cast<unsigned>(t));
            for (size_t s = t; s < std::size(signals); s += 2) {
                Clock::duration window = writing;
                int ended = 0;
                for (int run = 0; run < 4 * kRuns && (run < kRuns || ended < kRuns / 4); ++run) {
                    outcomes[s].push_back(interrupted_run(ay, whole, signals[s], window, random));
                    if (outcomes[s].back().ended) ++ended;
                    else window = window * 3 / 4;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (size_t s = 0; s < std::size(signals); ++s) {
        SCOPED_TRACE(strsignal(signals[s]));
        int ended = 0;
        for (const Outcome& o : outcomes[s]) {
            EXPECT_TRUE(o.complete || o.ended) << o.what;
            ended += o.ended ? 1 : 0;
        }
        // Most signals come while files are being written: the rule was
        // put to the test, not only met by runs that had finished.
        EXPECT_GE(ended, kRuns / 4);
    }
}

}  // namespace

#endif
