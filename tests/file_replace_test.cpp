#include "file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "test_support.h"

using namespace vortil;

namespace {

// Makes a temporary for target, writes text into it and finishes it.
bool prepared(TempFile& temp, const std::string& target, Commit how, const std::string& text) {
    return temp.create(target, how) && write_all(system_io(), temp.fd(), text.data(), text.size()) &&
           temp.finish();
}

TEST(FileReplace, NewFileGoesOnlyWhereNothingIs) {
    support::TempDir dir;
    const std::string target = dir / "NAME.ini";
    {
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, target, Commit::kNoReplace, "new"));
        ASSERT_TRUE(temp.commit());
    }
    EXPECT_EQ(support::read_file(target), "new");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"NAME.ini"});

    // Already there when the temporary is to be made: nothing is made.
    TempFile again(system_io());
    EXPECT_FALSE(again.create(target, Commit::kNoReplace));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"NAME.ini"});

    // Made by someone else while the temporary was written: theirs stays.
    const std::string raced = dir / "RACED.bin";
    {
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, raced, Commit::kNoReplace, "ours"));
        support::write_file(raced, "theirs");
        EXPECT_FALSE(temp.commit());
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(support::read_file(raced), "theirs");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"NAME.ini", "RACED.bin"}));

    // A dangling symbolic link counts as something.
    symlink("nowhere", (dir / "LINK").c_str());
    TempFile linked(system_io());
    EXPECT_FALSE(linked.create(dir / "LINK", Commit::kNoReplace));
    EXPECT_EQ(errno, EEXIST);
}

TEST(FileReplace, CommittedFilesCanBeTakenBack) {
    // All or nothing: the second file cannot go in, so the first is removed.
    support::TempDir dir;
    support::write_file(dir / "B.bin", "was here");
    TempFile first(system_io());
    ASSERT_TRUE(prepared(first, dir / "A.bin", Commit::kNoReplace, "a"));
    ASSERT_TRUE(first.commit());
    TempFile second(system_io());
    EXPECT_FALSE(second.create(dir / "B.bin", Commit::kNoReplace));
    EXPECT_TRUE(remove_file(system_io(), dir / "A.bin"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"B.bin"});
    EXPECT_FALSE(remove_file(system_io(), dir / "A.bin"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileReplace, LinkFallbackNeverReplaces) {
    support::TempDir dir;
    support::write_file(dir / "from", "1");
    support::write_file(dir / "taken", "2");
    EXPECT_EQ(link_new((dir / "from").c_str(), (dir / "taken").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(support::read_file(dir / "taken"), "2");
    EXPECT_EQ(link_new((dir / "from").c_str(), (dir / "free").c_str()), 0);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"free", "taken"}));
    EXPECT_EQ(support::read_file(dir / "free"), "1");
}

TEST(FileReplace, TemporaryIsAsPrivateAsItsTargetAndNotInherited) {
    support::TempDir dir;
    support::write_file(dir / "OUT.ay", "private");
    chmod((dir / "OUT.ay").c_str(), 0600);
    TempFile temp(system_io());
    ASSERT_TRUE(temp.create(dir / "OUT.ay", Commit::kReplace));
    EXPECT_NE(fcntl(temp.fd(), F_GETFD) & FD_CLOEXEC, 0);
    struct stat st {};
    ASSERT_EQ(fstat(temp.fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777u, 0600u);  // before a byte is written
    std::vector<std::string> names = dir.entries();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("OUT.ay.tmp", 0), 0u) << names[1];

    TempFile second(system_io());  // the signal guard knows one temporary
    EXPECT_FALSE(second.create(dir / "OTHER.ay", Commit::kReplace));
    EXPECT_EQ(errno, EBUSY);
    temp.discard();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
    EXPECT_TRUE(second.create(dir / "OTHER.ay", Commit::kReplace));
}

TEST(FileReplace, DirectoryTargetIsRefusedBeforeAnythingIsMade) {
    support::TempDir dir;
    mkdir((dir / "OUT.ay").c_str(), 0755);
    TempFile temp(system_io());
    EXPECT_FALSE(temp.create(dir / "OUT.ay", Commit::kReplace));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
}

}  // namespace
