// SPDX-License-Identifier: GPL-3.0-or-later
#include "build.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "auto_length.h"
#include "test_support.h"

using namespace vortil;

namespace {

// Counts the files opened for reading by name, and replaces each with other
// bytes, of another length, as soon as it is closed: a code file that
// changes right after the sizing pass read it.
class SwappingIo : public FileIo {
public:
    std::map<std::string, int> opened;

    int open_read(const char* path) override {
        const int fd = FileIo::open_read(path);
        ++opened[path];
        if (fd >= 0) paths_[fd] = path;
        return fd;
    }
    int close(int fd) override {
        const int result = FileIo::close(fd);
        const int error = errno;
        const auto found = paths_.find(fd);
        if (found != paths_.end()) {
            support::write_file(found->second, std::string(100, '\0'));
            paths_.erase(found);
        }
        errno = error;
        return result;
    }

private:
    std::map<int, std::string> paths_;
};

struct DemoBuild {
    BuildResult result = BuildResult::kFaulty;
    std::string image;    // as assembled in memory
    std::string written;  // as written
    support::Printed printed;
    uint16_t songlen = 0;  // of the first song
};

// Builds the demo in a directory of its own with the lengths line before
// it, through io.
DemoBuild build_demo(const std::string& lengths, FileIo& io) {
    support::TempDir dir;
    support::write_demo(dir.path(), lengths);
    support::InDir in(dir.path());
    BuildSettings settings;
    settings.the_ini_path = "GAME1.ini";
    settings.the_ay_path = "GAME1.ay";
    DemoBuild run;
    BuildStages stages;
    stages.image = &run.image;
    auto model = std::make_unique<Model>();
    run.printed = support::printed_by([&] { run.result = build_ay(*model, settings, support::console(), io, stages); });
    run.written = support::read_file(dir / "GAME1.ay");
    run.songlen = model->SONG[0].songlen;
    return run;
}

// Each code file is opened and read once: the songs run for songlen=auto,
// the image and the written file all carry the bytes the sizing pass read,
// though the files change right after it.
TEST(Build, CodeFilesAreReadOnceAndWrittenAsSized) {
    for (const std::string lengths : {"", "allsonglen=auto\n"}) {
        SCOPED_TRACE(lengths);
        const DemoBuild unchanged = build_demo(lengths, system_io());
        ASSERT_EQ(unchanged.result, BuildResult::kDone) << unchanged.printed.out << unchanged.printed.err;
        SwappingIo io;
        const DemoBuild swapped = build_demo(lengths, io);
        EXPECT_EQ(io.opened, (std::map<std::string, int>{{"player.bin", 1}, {"tunes.bin", 1}}));
        EXPECT_EQ(swapped.result, BuildResult::kDone);
        EXPECT_EQ(swapped.printed.out, unchanged.printed.out);
        EXPECT_EQ(swapped.printed.err, unchanged.printed.err);
        EXPECT_EQ(swapped.songlen, unchanged.songlen);
        EXPECT_EQ(swapped.image, unchanged.image);
        EXPECT_EQ(swapped.written, unchanged.written);
        EXPECT_EQ(swapped.written, swapped.image);
        // Given, or measured: every 120 frames from the first, which is as
        // silent as the 121st (only a silent channel's tone differs).
        EXPECT_EQ(swapped.songlen, 120);
    }
}

// Tells every file one byte longer when it is opened than it is when read:
// a file written to while the sizing pass reads it.
class GrowingIo : public FileIo {
public:
    int64_t regular_size(int fd) override {
        const int64_t size = FileIo::regular_size(fd);
        return size >= 0 ? size + 1 : size;
    }
};

TEST(Build, CodeFileChangingWhileReadStopsTheRun) {
    GrowingIo io;
    const DemoBuild run = build_demo("", io);
    EXPECT_EQ(run.result, BuildResult::kNotWritten);
    EXPECT_EQ(closing_message(run.result), nullptr);
    EXPECT_EQ(run.printed.out, "File player.bin changed while it was read\n");
    EXPECT_EQ(run.image, "");
    EXPECT_EQ(run.written, "");
}

}  // namespace
