// SPDX-License-Identifier: GPL-3.0-or-later
#include "temp_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "built_fixture.h"
#include "file_io.h"
#include "song_runs.h"
#include "test_support.h"

using namespace vortil;

namespace {

// Makes a temporary for target, writes text into it and finishes it.
bool prepared(TempFile& temp, const std::string& target, Commit how, const std::string& text) {
    // Each step runs only if the one before it succeeded, so a false result may come from create,
    // write_all or finish. The commit is left to the caller, so a test can change the directory
    // between finish and commit.
    return temp.create(target, how) && write_all(system_io(), temp.fd(), text.data(), text.size()) &&
           temp.finish();
}

// A kNoReplace commit puts a file in only where no entry exists. It is refused with EEXIST both
// when the target exists before the temporary is made and when the target appears while the
// temporary is being written.
TEST(FileReplace, NewFileGoesOnlyWhereNothingIs) {
    support::TempDir dir;
    const std::string target = dir / "NAME.ini";
    {
        // The block ends the TempFile's life before the directory is listed, so any temporary it
        // left behind would show up in entries.
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, target, Commit::kNoReplace, "new"));
        ASSERT_TRUE(temp.commit());
    }
    EXPECT_EQ(support::read_file(target), "new");
    // Only the target is left after the commit: the temporary's name is gone.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"NAME.ini"});

    // Already there when the temporary is to be made: nothing is made.
    TempFile again(system_io());
    // The refusal comes at create time, before any temporary exists, which is why the listing
    // below is unchanged.
    EXPECT_FALSE(again.create(target, Commit::kNoReplace));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"NAME.ini"});

    // Made by someone else while the temporary was written: theirs stays.
    const std::string raced = dir / "RACED.bin";
    {
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, raced, Commit::kNoReplace, "ours"));
        // The other writer's file lands after finish but before commit, which is the window the
        // no-replace commit has to detect.
        support::write_file(raced, "theirs");
        EXPECT_FALSE(temp.commit());
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(support::read_file(raced), "theirs");
    // No leftover temporary is listed after the failed commit once its TempFile has been
    // destroyed.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"NAME.ini", "RACED.bin"}));

#ifndef _WIN32
    // A dangling symbolic link counts as something.
    symlink("nowhere", (dir / "LINK").c_str());
    TempFile linked(system_io());
    // The link points at nothing, yet create still treats the name as taken and fails with EEXIST.
    EXPECT_FALSE(linked.create(dir / "LINK", Commit::kNoReplace));
    EXPECT_EQ(errno, EEXIST);
#endif
}

TEST(FileReplace, CommittedFilesCanBeTakenBack) {
    // All or nothing: the second file cannot go in, so the first is removed.
    support::TempDir dir;
    support::write_file(dir / "B.bin", "was here");
    TempFile first(system_io());
    ASSERT_TRUE(prepared(first, dir / "A.bin", Commit::kNoReplace, "a"));
    ASSERT_TRUE(first.commit());
    TempFile second(system_io());
    // B.bin already exists, so the second file of the pair cannot be made, and the first has to be
    // taken back by hand.
    EXPECT_FALSE(second.create(dir / "B.bin", Commit::kNoReplace));
    EXPECT_TRUE(remove_file(system_io(), dir / "A.bin"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"B.bin"});
    // A second removal of the same name returns false and leaves ENOENT in errno, so callers can
    // tell that nothing was there.
    EXPECT_FALSE(remove_file(system_io(), dir / "A.bin"));
    EXPECT_EQ(errno, ENOENT);
}

// Files committed into a rollback stay only when kept; a failed run takes
// them back, newest first, and the destructor does so too.
TEST(FileReplace, RollbackKeepsAllOrNothing) {
    support::TempDir dir;
    // Each file holds its own name as text, and commit(&made) records it in the rollback.
    const auto make = [&](Rollback& made, const std::string& name) {
        TempFile temp(system_io());
        return prepared(temp, dir / name, Commit::kNoReplace, name) && temp.commit(&made);
    };
    {
        Rollback made(system_io());
        ASSERT_TRUE(make(made, "A.bin"));
        ASSERT_TRUE(make(made, "B.bin"));
        EXPECT_EQ(made.size(), 2u);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"A.bin", "B.bin"}));
        // roll_back removes every recorded file and empties the list, yet the same rollback still
        // accepts C.bin afterwards.
        made.roll_back();
        EXPECT_EQ(dir.entries(), std::vector<std::string>{});
        ASSERT_TRUE(make(made, "C.bin"));
    }  // not kept
    // C.bin was never kept, so the rollback's destructor removed it when the block ended.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
    {
        Rollback made(system_io());
        ASSERT_TRUE(make(made, "A.bin"));
        ASSERT_TRUE(make(made, "B.bin"));
        // keep empties the list (size 0), so the destructor removes nothing and both files stay.
        made.keep();
        EXPECT_EQ(made.size(), 0u);
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"A.bin", "B.bin"}));
    // The file's content matches its name, which shows the committed bytes are the ones prepared.
    EXPECT_EQ(support::read_file(dir / "B.bin"), "B.bin");
}

#ifndef _WIN32
// A signal between two files, when no temporary exists, still removes
// every file the rollback holds and ends the process by that signal; once
// kept, the files are no longer the guard's, and once kept to the end the
// signal waits for the process to end by itself.
TEST(FileReplace, SignalTakesBackWhatARollbackHolds) {
    enum class Then { kNothing, kKeep, kKeepToTheEnd };
    const struct {
        const char* name;
        Then then;
        bool signaled;  // else exit status 4
        std::vector<std::string> left;
    } cases[] = {
        {"not kept", Then::kNothing, true, {}},
        {"kept", Then::kKeep, true, {"A.bin", "B.bin", "C.bin"}},
        {"kept to the end", Then::kKeepToTheEnd, false, {"A.bin", "B.bin", "C.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        // Stdio buffers are flushed before the fork so the parent and the child do not both write
        // the same pending output.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child starts from the default action for SIGTERM, whatever the test runner set,
            // so how it ends depends on the rollback's guard.
            signal(SIGTERM, SIG_DFL);
            Rollback made(system_io());
            for (const char* name : {"A.bin", "B.bin", "C.bin"}) {
                TempFile temp(system_io());
                // Exit status 3 marks a failure of setup, which is distinct from the 4 that
                // follows the signal.
                if (!prepared(temp, dir / name, Commit::kNoReplace, name) || !temp.commit(&made)) _exit(3);
            }
            if (c.then == Then::kKeep) made.keep();
            if (c.then == Then::kKeepToTheEnd) made.keep_to_the_end();
            // In the two signaled cases, SIGTERM ends the child here, after the guard has removed
            // whatever it still holds.
            raise(SIGTERM);
            // This line is reached only when the signal did not end the process. The kKeepToTheEnd
            // case expects exactly this status, with the signal left waiting.
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (c.signaled) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGTERM);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 4);
        }
        // Not kept leaves an empty directory. Both kept cases leave all three files.
        EXPECT_EQ(dir.entries(), c.left);
    }
}
#endif

// link_new gives the file a new name only if that name is free. On EEXIST it leaves the taken
// file's bytes alone.
TEST(FileReplace, LinkFallbackNeverReplaces) {
    support::TempDir dir;
    support::write_file(dir / "from", "1");
    support::write_file(dir / "taken", "2");
    EXPECT_EQ(link_new((dir / "from").c_str(), (dir / "taken").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(support::read_file(dir / "taken"), "2");
    EXPECT_EQ(link_new((dir / "from").c_str(), (dir / "free").c_str()), 0);
    // After the success, "from" is no longer listed, so the file has moved to "free" rather than
    // gaining a second name.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"free", "taken"}));
    EXPECT_EQ(support::read_file(dir / "free"), "1");
}

#ifdef _WIN32

TEST(FileReplace, TemporaryIsNotInheritedAndCanGoWhileOpen) {
    support::TempDir dir;
    TempFile temp(system_io());
    ASSERT_TRUE(temp.create(dir / "OUT.ay", Commit::kReplace));
    DWORD flags = 0;
    // The CRT descriptor is mapped to its Windows handle so its inherit flag can be read.
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(temp.fd())), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    std::vector<std::string> names = dir.entries();
    ASSERT_EQ(names.size(), 1u);
    // An rfind at position 0 that returns 0 checks that the name starts with "OUT.ay.tmp".
    EXPECT_EQ(names[0].rfind("OUT.ay.tmp", 0), 0u) << names[0];
    // What the console guard does while the writer still holds the file.
    EXPECT_TRUE(remove_file(system_io(), dir / names[0]));
    temp.discard();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST(FileReplace, ReadOnlyTargetIsReplacedAndStaysReadOnly) {
    support::TempDir dir;
    const std::string target = dir / "OUT.ay";
    support::write_file(target, "old");
    // Removing owner_write sets the Windows read-only attribute that the replacement has to keep.
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    {
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, target, Commit::kReplace, "new"));
        ASSERT_TRUE(temp.commit()) << std::strerror(errno);
    }
    EXPECT_EQ(support::read_file(target), "new");
    EXPECT_NE(GetFileAttributesW(std::filesystem::u8path(target).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
    // Write permission is restored so that TempDir can delete the file when it cleans up.
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// Another program holds the target open for a moment, without letting it be
// replaced: the rename waits for it.
TEST(FileReplace, ReplacingWaitsForAReaderToLetGo) {
    support::TempDir dir;
    const std::string target = dir / "OUT.ay";
    support::write_file(target, "old");
    // Sharing only reads, and not deletion, blocks any rename over the target until this handle is
    // closed.
    HANDLE reader = CreateFileW(std::filesystem::u8path(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The thread closes the reader after 300 ms, so the commit below only succeeds if it keeps
    // waiting rather than failing at once.
    HANDLE closer = CreateThread(
        nullptr, 0, [](void* handle) -> DWORD {
            Sleep(300);
            CloseHandle(static_cast<HANDLE>(handle));
            return 0;
        },
        reader, 0, nullptr);
    ASSERT_NE(closer, nullptr);
    {
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, target, Commit::kReplace, "new"));
        EXPECT_TRUE(temp.commit()) << std::strerror(errno);
    }
    // The closer thread is joined so that its handle use ends before the test checks the target.
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
    EXPECT_EQ(support::read_file(target), "new");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
}

TEST(FileReplace, LongPathsAndNonAsciiNames) {
    support::TempDir dir;
    std::string deep = dir.path();
    // There are four levels of 80 characters; together with the 240-character file name below, the
    // path runs well beyond 260 characters.
    for (int i = 0; i < 4; ++i) deep += "/" + std::string(80, static_cast<char>('a' + i));
    std::filesystem::create_directories(std::filesystem::u8path(deep));
    // Beyond the 260 characters of a plain Windows path.
    for (const std::string& target : {dir / "Mélodie ✓.ay", deep + "/" + std::string(240, 'n') + ".ay"}) {
        SCOPED_TRACE(target);
        TempFile temp(system_io());
        ASSERT_TRUE(prepared(temp, target, Commit::kReplace, "new")) << std::strerror(errno);
        ASSERT_TRUE(temp.commit()) << std::strerror(errno);
        EXPECT_EQ(support::read_file(target), "new");
    }
    // Only the top level is listed: the non-ASCII file and the first 80-character directory.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"Mélodie ✓.ay", "a" + std::string(79, 'a')}));
}

#else

TEST(FileReplace, TemporaryIsAsPrivateAsItsTargetAndNotInherited) {
    support::TempDir dir;
    support::write_file(dir / "OUT.ay", "private");
    // The target is made private so the test can check that the temporary copies the 0600 mode
    // rather than getting one from the umask.
    chmod((dir / "OUT.ay").c_str(), 0600);
    TempFile temp(system_io());
    ASSERT_TRUE(temp.create(dir / "OUT.ay", Commit::kReplace));
    // The temporary carries FD_CLOEXEC, so a program started meanwhile does not inherit it.
    EXPECT_NE(fcntl(temp.fd(), F_GETFD) & FD_CLOEXEC, 0);
    struct stat st {};
    ASSERT_EQ(fstat(temp.fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777u, 0600u);  // before a byte is written
    std::vector<std::string> names = dir.entries();
    // The listing is sorted, so the temporary, whose name extends "OUT.ay", comes second.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("OUT.ay.tmp", 0), 0u) << names[1];

    TempFile second(system_io());  // the signal guard knows one temporary
    EXPECT_FALSE(second.create(dir / "OTHER.ay", Commit::kReplace));
    // A second temporary is refused with EBUSY while the first one lives. Once the first is
    // discarded, the same create succeeds.
    EXPECT_EQ(errno, EBUSY);
    temp.discard();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
    EXPECT_TRUE(second.create(dir / "OTHER.ay", Commit::kReplace));
}

#endif

// The first `taken` names asked for exist already, as another run's would.
class TakenNamesIo : public FileIo {
public:
    explicit TakenNamesIo(size_t taken) : taken_(taken) {}
    std::vector<std::string> asked;
    // Every path asked for is recorded. The first taken_ calls fail with EEXIST without touching
    // the disk.
    int create_exclusive(const char* path) override {
        asked.push_back(path);
        if (asked.size() <= taken_) {
            errno = EEXIST;
            return -1;
        }
        return FileIo::create_exclusive(path);
    }

private:
    size_t taken_;
};

TEST(FileReplace, TakenTemporaryNameIsTriedAgainUnderAnother) {
    support::TempDir dir;
    const std::string target = dir / "OUT.ay";
    // Two taken names force exactly two retries, so the third name asked for is the one created.
    TakenNamesIo io(2);
    {
        TempFile temp(io);
        ASSERT_TRUE(prepared(temp, target, Commit::kReplace, "new")) << std::strerror(errno);
        ASSERT_TRUE(temp.commit());
    }
    EXPECT_EQ(support::read_file(target), "new");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
    ASSERT_EQ(io.asked.size(), 3u);
    for (const std::string& name : io.asked) {
        // Each name is the target plus ".tmp" plus six characters: 4 + 6 = 10 extra.
        ASSERT_EQ(name.size(), target.size() + 10) << name;
        EXPECT_EQ(name.substr(0, target.size() + 4), target + ".tmp");
        // The six characters after ".tmp" are all lowercase hex digits.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", target.size() + 4), std::string::npos) << name;
    }
    // Each retry draws a different name, not the same taken one again.
    EXPECT_NE(io.asked[0], io.asked[1]);
    EXPECT_NE(io.asked[1], io.asked[2]);

    // Every name taken: it gives up, with nothing made.
    TakenNamesIo all(1000);
    TempFile temp(all);
    EXPECT_FALSE(temp.create(target, Commit::kReplace));
    EXPECT_EQ(errno, EEXIST);
    // It gives up after 100 attempts and leaves EEXIST in errno.
    EXPECT_EQ(all.asked.size(), 100u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
}

TEST(FileReplace, DirectoryTargetIsRefusedBeforeAnythingIsMade) {
    support::TempDir dir;
    std::filesystem::create_directory(dir / "OUT.ay");
    TempFile temp(system_io());
    EXPECT_FALSE(temp.create(dir / "OUT.ay", Commit::kReplace));
    // A directory at the target is refused with EISDIR before any temporary is created.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"OUT.ay"});
}

// ---- the AY file replaced --------------------------------------------------

using support::kFirstExample;
const std::string& kPlayer = support::first_player();
const std::string& kOld = support::earlier_ay();

// This matches ".tmp" anywhere in a name, so any leftover temporary in the directory is caught.
std::vector<std::string> temporaries_in(const std::string& dir) {
    std::vector<std::string> found;
    for (const std::string& name : support::TempDir::entries_of(dir))
        if (name.find(".tmp") != std::string::npos) found.push_back(name);
    return found;
}

#ifndef _WIN32
// POSIX only: permission bits, symbolic links and an unprivileged user.

std::string link_target(const std::string& path) {
    char text[4096];
    // readlink adds no terminating NUL, so the text is built from n bytes. "(no link)" makes a
    // failed read compare unequal.
    ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? "(no link)" : std::string(text, static_cast<size_t>(n));
}

unsigned mode_of(const std::string& path) {
    struct stat st {};
    // stat follows links, so this gives the mode of the final file. 07777 keeps the setuid, setgid
    // and sticky bits as well. The result is 0 when stat fails.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777u) : 0u;
}

// For each case, the new file must land at the path a link resolves to, with the old file's mode
// (0644 from umask 022 when there was none), and every link must stay as it was.
TEST(AyWriterReplacing, ProtectionAndLinksKept) {
    auto old_file = [&](const std::string& path, unsigned mode) {
        support::write_file(path, kOld);
        chmod(path.c_str(), mode);
    };
    const struct {
        const char* name;
        std::function<void()> prepare;  // in the run's directory
        std::string written;            // where the new file must be
        unsigned mode;
        std::vector<std::pair<std::string, std::string>> links;  // still there: link, target
    } cases[] = {
        {"no file yet", [] {}, "GAME1.ay", 0644, {}},
        {"private", [&] { old_file("GAME1.ay", 0600); }, "GAME1.ay", 0600, {}},
        {"read-only", [&] { old_file("GAME1.ay", 0444); }, "GAME1.ay", 0444, {}},
        {"open to all", [&] { old_file("GAME1.ay", 0666); }, "GAME1.ay", 0666, {}},  // wider than the umask
        {"symbolic link", [&] { mkdir("sub", 0755), old_file("sub/real.ay", 0640), symlink("sub/real.ay", "GAME1.ay"); },
         "sub/real.ay", 0640, {{"GAME1.ay", "sub/real.ay"}}},
        {"chain of links, relative to each link",
         [&] { mkdir("sub", 0755), old_file("sub/real.ay", 0604), symlink("real.ay", "sub/hop"),
               symlink("sub/hop", "GAME1.ay"); },
         "sub/real.ay", 0604, {{"GAME1.ay", "sub/hop"}, {"sub/hop", "real.ay"}}},
        {"link to a file not made yet", [&] { symlink("made.ay", "GAME1.ay"); }, "made.ay", 0644,
         {{"GAME1.ay", "made.ay"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}});
        int written = -1;
        d.run([&] {
            c.prepare();
            // The run's directory and everything in it are handed to the unprivileged user, so
            // that user can create the temporary beside the target.
            chmod(".", 0755);
            for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
                support::give_to_unprivileged(entry.path());
            support::give_to_unprivileged(".");
            // Running without privilege keeps permission checks in force, so a 0444 file cannot
            // simply be opened for writing as it could be by root.
            written = support::as_unprivileged([&] {
                // With umask 022, a new file gets 0644, while the 0666 case shows that an old
                // file's wider mode is copied rather than masked.
                umask(022);
                find_all_lengths(*d.model, d.held, support::console());
                return construct_ay_file(*d.model, d.held, d.ay_path, support::console());
            });
        });
        ASSERT_EQ(written, 0) << d.printed.out << d.printed.err;
        // 666 bytes is the size of the AY file that kFirstExample builds, in this and the later
        // tests.
        EXPECT_EQ(support::read_file(d.dir / c.written).size(), 666u);
        EXPECT_EQ(mode_of(d.dir / c.written), c.mode) << std::oct << mode_of(d.dir / c.written);
        for (const auto& [link, target] : c.links) EXPECT_EQ(link_target(d.dir / link), target) << link;
        EXPECT_EQ(temporaries_in(d.dir.path()), std::vector<std::string>{});
        // sub exists only in the link cases, and it must hold no temporary either.
        if (support::exists(d.dir / "sub")) {
            EXPECT_EQ(temporaries_in(d.dir / "sub"), std::vector<std::string>{});
        }
    }
}

#endif

TEST(AyWriterReplacing, HardLinksAreSplit) {
    // GAME1.ay and OTHER.ay start as one file under two names before the build.
    Built b(kFirstExample, {{"PLAYER.BIN", kPlayer}, {"OTHER.ay", kOld}}, system_io(), [](const std::string& dir) {
        std::filesystem::create_hard_link(dir + "/OTHER.ay", dir + "/GAME1.ay");
    });
    ASSERT_EQ(b.written, 0);
    EXPECT_EQ(b.ay.size(), 666u);
    // The written GAME1.ay is a new file, so OTHER.ay keeps the old bytes.
    EXPECT_EQ(support::read_file(b.dir / "OTHER.ay"), kOld);  // the other name keeps the old file
}

TEST(AyWriterReplacing, NamesUpToTheFileNameLimit) {
    const struct {
        size_t name_length;  // NAME without ".ay"
        int written;
    } cases[] = {{240, 0}, {243, 0}, {250, 0}, {252, 0}, {253, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name_length);
        Described d(kFirstExample, {{"PLAYER.BIN", kPlayer}});
        const std::string ay = std::string(c.name_length, 'n') + ".ay";
        d.ay_path = ay;
        // An old file exists only in the succeeding cases, so those cases cover replacing too.
        if (c.written == 0) support::write_file(d.dir / ay, kOld);  // replaced, too
        int written = -1;
        d.run([&] {
            find_all_lengths(*d.model, d.held, support::console());
            written = construct_ay_file(*d.model, d.held, d.ay_path, support::console());
        });
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(temporaries_in(d.dir.path()), std::vector<std::string>{});
        if (c.written == 0) {
            EXPECT_EQ(support::read_file(d.dir / ay).size(), 666u);
        } else {
            // The failure is reported on both streams: a short line on standard output, and the
            // path with strerror(ENAMETOOLONG) on standard error.
            EXPECT_EQ(d.printed.out, "Can't create file " + ay + "\n");
            EXPECT_EQ(d.printed.err, "vortil: " + ay + ": " + std::strerror(ENAMETOOLONG) + "\n");
        }
    }
}

#ifndef _WIN32
// /fill writes a file on the thread that runs the files while songs run on
// worker threads. A hold of the guard holds signals back in its own thread
// only: a SIGTERM sent to the process during the hold must not be taken
// by a worker (it would find the temporary made but not yet guarded, and
// leave it). So the workers hold back what the process is sent, and keep
// their own faults.
class MaskSeen : public vortil::FileRun {
public:
    explicit MaskSeen(std::vector<sigset_t>& masks) : masks_(masks) {}
    // One run_song call is made per mask slot, and each call records into its own slot.
    size_t songs() const override { return masks_.size(); }
    // A null set changes nothing: the call only reads the worker thread's current mask into the
    // slot.
    void run_song(size_t song) override { pthread_sigmask(SIG_BLOCK, nullptr, &masks_[song]); }
    void finish() override {}

private:
    std::vector<sigset_t>& masks_;
};

TEST(FileReplace, SongWorkersLeaveTheProcesssSignalsToTheWritingThread) {
    std::vector<sigset_t> masks(6);
    // The factory hands every file a MaskSeen over the same vector, so the slots hold what the
    // last run of each song saw.
    vortil::run_files_in_order(support::console(), 1, 3, [&](size_t) { return std::make_unique<MaskSeen>(masks); });
    for (const sigset_t& mask : masks) {
        // Signals sent to the process are blocked in every worker, while faults raised by a
        // worker's own code stay unblocked.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) EXPECT_EQ(sigismember(&mask, sig), 1) << sig;
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) EXPECT_EQ(sigismember(&mask, sig), 0) << sig;
    }
    sigset_t own;
    pthread_sigmask(SIG_BLOCK, nullptr, &own);
    // The calling thread does not block SIGTERM, so the process's signals can only be taken there.
    EXPECT_EQ(sigismember(&own, SIGTERM), 0) << "the thread that writes takes them";
}
#endif

}  // namespace
