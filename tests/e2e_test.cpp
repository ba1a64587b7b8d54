// End-to-end: the built vortil run in a fresh directory, its standard
// output compared byte for byte, its standard error, exit status and
// output file checked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <utility>

#include "ay_reader.h"
#include "test_support.h"


namespace {

const std::string kUsage =
    "VORTIL V0.0 By Tarrowby\n\nUsage:\nVORTIL GAME1\nWould read in GAME1.INI and make GAME1.AY\n"
    "\nOptions:\n/?     - This help.\n/debug - Debug Output to stdout.\n";

const std::string kGame1 = support::kFirstExample;
const std::string& kPlayer = support::first_player();
const std::string& kOld = support::earlier_ay();

const std::string kGame1Listing =
    "Song 000:32768,00600 : 00000,00000 : 00000,00000 : 00000,00000\n"
    "Name    :Tune (STARTSONG)\n"
    "A=005 : SP=61440 : INIT=32768 : INTER=32774\n"
    "000: 000 -> PLAYER.BIN\n001: NONE\n002: NONE\n003: NONE\n\n"
    "000:PLAYER.BIN - USED\n";

const std::string kGame1ListingMissing =  // lengths as the reader left them
    "Song 000:32768,00000 : 00000,00000 : 00000,00000 : 00000,00000\n"
    "Name    :Tune (STARTSONG)\n"
    "A=005 : SP=61440 : INIT=32768 : INTER=32774\n"
    "000: 000 -> PLAYER.BIN\n001: NONE\n002: NONE\n003: NONE\n\n"
    "000:PLAYER.BIN - USED\n";

enum class Ay { kAbsent, kUnchanged, kWritten };

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::string out;
    std::string err;  // "" means standard error must be empty; else a part of it
    int status;
    Ay ay;
    size_t ay_size = 0;  // for kWritten
    std::string ay_path = "GAME1.ay";
};

const Case kCases[] = {
    {"no arguments", {}, {}, kUsage, "", 1, Ay::kAbsent},
    {"/?", {"/?"}, {}, kUsage, "", 1, Ay::kAbsent},
    {"-? after the file", {"GAME1", "-?"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, kUsage, "", 1,
     Ay::kAbsent},
    {"no description", {"nosuchfile"}, {},
     "\nFile nosuchfile.ini not present\nINI file error.\n", "Error:: No such file or directory\n", 2,
     Ay::kAbsent, 0, "nosuchfile.ay"},
    {"options only", {"/debug"}, {}, "\nFile  not present\nINI file error.\n",
     "Error:: No such file or directory\n", 2, Ay::kAbsent, 0, ".ay"},
    {"the first example", {"GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, "", "", 0, Ay::kWritten,
     666},
    {"extension given and replaced", {"GAME1.INI"},
     {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}, {"GAME1.ay", kOld}}, "", "", 0, Ay::kWritten, 666},
    {"with the listing", {"/DEBUG", "GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, kGame1Listing,
     "", 0, Ay::kWritten, 666},
    {"unknown options ignored", {"GAME1", "--debug", "/x", "-"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}},
     "", "", 0, Ay::kWritten, 666},
    {"last file argument decides", {"NONE", "GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}}, "", "", 0,
     Ay::kWritten, 666},
    {"faulty description", {"GAME1"}, {{"GAME1.ini", "songname=x\n"}, {"GAME1.ay", kOld}}, "INI file error.\n",
     "GAME1.ini:1: songname comes before the first newsong\n", 2, Ay::kUnchanged},
    {"faulty description, no listing", {"GAME1", "/debug"}, {{"GAME1.ini", "creator=x\n"}}, "INI file error.\n",
     "GAME1.ini:1: the description has no newsong line\n", 2, Ay::kAbsent},
    {"missing code file", {"GAME1"}, {{"GAME1.ini", kGame1}, {"GAME1.ay", kOld}},
     "File PLAYER.BIN not present\nCould not find one of the code files.\n", "PLAYER.BIN", 2, Ay::kUnchanged},
    {"missing code file with the listing", {"GAME1", "/debug"}, {{"GAME1.ini", kGame1}},
     "File PLAYER.BIN not present\n" + kGame1ListingMissing + "Could not find one of the code files.\n",
     "PLAYER.BIN", 2, Ay::kAbsent},
    {"code file too long", {"GAME1"},
     {{"GAME1.ini", kGame1}, {"PLAYER.BIN", std::string(65536, 'x')}, {"GAME1.ay", kOld}},
     "File PLAYER.BIN is longer than 65535 bytes\n", "", 2, Ay::kUnchanged},
    {"backslash directories", {"sub\\GAME1"},
     {{"sub/GAME1.ini", "newsong=1\ncodename1=sub\\P.BIN\ncodestartaddr1=0x8000\n"}, {"sub/P.BIN", "pp"}}, "", "",
     0, Ay::kWritten, 58, "sub/GAME1.ay"},
    {"CR LF description", {"GAME1"},
     {{"GAME1.ini", "newsong=1\r\ncodename1=P.BIN\r\ncodestartaddr1=0x8000\r\n"}, {"P.BIN", "pp"}}, "", "", 0,
     Ay::kWritten, 58},
    {"overstretched pointer", {"GAME1"},
     {{"GAME1.ini", "newsong=1\ncodename1=A\ncodestartaddr1=1\ncodename2=B\ncodestartaddr2=2\n"},
      {"A", std::string(40000, 'a')}, {"B", "b"}, {"GAME1.ay", kOld}},
     "VERY SERIOUS WARNING.\nRelative Pointer Overstretched\n", "not written", 2, Ay::kUnchanged},
    {"output is a directory", {"GAME1"}, {{"GAME1.ini", kGame1}, {"PLAYER.BIN", kPlayer}, {"GAME1.ay/x", ""}},
     "Can't create file GAME1.ay\n", "GAME1.ay", 2, Ay::kAbsent, 0, "GAME1.ay/GAME1.ay"},
};

TEST(EndToEnd, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
            support::write_file(dir / name, bytes);
        }
        auto before = dir.entries();
        support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.out, c.out);
        if (c.err.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.status, c.status);
        std::string ay = dir / c.ay_path;
        switch (c.ay) {
        case Ay::kAbsent:
            EXPECT_FALSE(support::exists(ay));
            EXPECT_EQ(dir.entries(), before);
            break;
        case Ay::kUnchanged:
            EXPECT_EQ(support::read_file(ay), kOld);
            EXPECT_EQ(dir.entries(), before);
            break;
        case Ay::kWritten: {
            std::string bytes = support::read_file(ay);
            EXPECT_EQ(bytes.size(), c.ay_size);
            ayread::AyFile parsed = ayread::parse(bytes);
            EXPECT_TRUE(parsed.problems.empty());
            break;
        }
        }
    }
}

TEST(EndToEnd, CrLfAndLfGiveTheSameFile) {
    support::TempDir lf, crlf;
    std::string text = kGame1;
    std::string crlf_text;
    for (char ch : text) crlf_text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    support::write_file(lf / "GAME1.ini", text);
    support::write_file(crlf / "GAME1.ini", crlf_text);
    support::write_file(lf / "PLAYER.BIN", kPlayer);
    support::write_file(crlf / "PLAYER.BIN", kPlayer);
    ASSERT_EQ(support::run_vortil(lf.path(), {"GAME1"}).status, 0);
    ASSERT_EQ(support::run_vortil(crlf.path(), {"GAME1"}).status, 0);
    EXPECT_EQ(support::read_file(lf / "GAME1.ay"), support::read_file(crlf / "GAME1.ay"));
}

#ifdef _WIN32

// What a Windows user expects of vortil.exe: letter case of file names does
// not count, device names are no code files, and names in any script work
// on the command line (the manifest's UTF-8 code page) and in descriptions.
TEST(EndToEnd, WindowsConventions) {
    const std::string one_block = "newsong=1\ncodestartaddr1=0x8000\ncodename1=";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> files;
        std::string out;
        int status;
        std::string ay;  // read back under this name; "" : none may exist
        size_t ay_size;
    } cases[] = {
        {"letter case", {"game1"}, {{"GAME1.INI", one_block + "player.bin\n"}, {"PLAYER.BIN", "pp"}, {"GAME1.AY", kOld}},
         "", 0, "Game1.Ay", 58},
        {"device name", {"GAME1"}, {{"GAME1.ini", one_block + "nul.bin\n"}},
         "File nul.bin not present\nCould not find one of the code files.\n", 2, "", 0},
        {"names in other scripts", {"Mélodie ✓"}, {{"Mélodie ✓.ini", one_block + "Lécteur♪/曲.bin\n"}, {"Lécteur♪/曲.bin", "pp"}},
         "", 0, "Mélodie ✓.ay", 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            std::filesystem::create_directories(std::filesystem::u8path(dir / name).parent_path());
            support::write_file(dir / name, bytes);
        }
        size_t entries = dir.entries().size() + (c.ay.empty() || c.files.count("GAME1.AY") > 0 ? 0 : 1);
        support::Run run = support::run_vortil(dir.path(), c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(dir.entries().size(), entries);  // no temporary, nothing else
        if (!c.ay.empty()) {
            std::string bytes = support::read_file(dir / c.ay);
            EXPECT_EQ(bytes.size(), c.ay_size);
            EXPECT_TRUE(ayread::parse(bytes).problems.empty());
        }
    }
}

#else
// POSIX only: a shell's file-size limit, the umask and /dev/full have no
// counterpart on Windows.

TEST(EndToEnd, FileSizeLimitIsAFailedWrite) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", kGame1);
    support::write_file(dir / "PLAYER.BIN", kPlayer);
    support::write_file(dir / "GAME1.ay", kOld);
    // 1 block of 512 bytes: the 666-byte file cannot be written.
    support::Run run = support::run_program(
        dir.path(), {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" GAME1", support::vortil_binary()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "Can't write file GAME1.ay\n");
    EXPECT_EQ(support::read_file(dir / "GAME1.ay"), kOld);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GAME1.ay", "GAME1.ini", "PLAYER.BIN"}));
}

TEST(EndToEnd, NewFileModeFollowsTheUmask) {
    for (const auto& [umask, mode] : {std::pair{"022", 0644u}, std::pair{"027", 0640u}, std::pair{"002", 0664u}}) {
        support::TempDir dir;
        support::write_file(dir / "GAME1.ini", kGame1);
        support::write_file(dir / "PLAYER.BIN", kPlayer);
        support::Run run = support::run_program(
            dir.path(), {"/bin/sh", "-c", std::string("umask ") + umask + " && exec \"$0\" GAME1",
                         support::vortil_binary()});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        struct stat st;
        ASSERT_EQ(stat((dir / "GAME1.ay").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777u, mode) << "umask " << umask;
    }
}

TEST(EndToEnd, StandardOutputThatCannotBeWritten) {
    support::TempDir dir;
    support::write_file(dir / "GAME1.ini", kGame1);
    support::write_file(dir / "PLAYER.BIN", kPlayer);
    support::Run run = support::run_vortil(dir.path(), {"GAME1", "/debug"}, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vortil: cannot write standard output: No space left on device\n");
    EXPECT_FALSE(support::exists(dir / "GAME1.ay"));  // the listing was lost: nothing written
    run = support::run_vortil(dir.path(), {}, "/dev/full");
    EXPECT_EQ(run.status, 2);
}

#endif

}  // namespace
