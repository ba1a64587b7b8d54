// SPDX-License-Identifier: GPL-3.0-or-later
// vortil /info and several files in one run, end to end: the built program
// lists AY files exactly, goes on past files it cannot read, and unpacks
// several files, leaving nothing of those that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "handmade_ay.h"
#include "test_support.h"
#include "unpack_fixture.h"

namespace {

using Files = std::map<std::string, std::string>;
using support::kSecondExample;
using unpacking::example;
using unpacking::made_by_vortil;

// Short names for the fixture's AY files, used by every test below.
std::string demo() { return unpacking::demo_ay(); }
std::string first_example() { return unpacking::first_example_ay(); }
std::string second_example() { return unpacking::second_example_ay(); }

// Hands the callback a Handmade that holds a copy of bytes, so the damage lands on the given
// file's own layout. A write past its end throws.
std::string damaged(std::string bytes, const std::function<void(Handmade&)>& damage) {
    Handmade h(0);
    h.bytes = std::move(bytes);
    damage(h);
    return h.bytes;
}

// The four lines that follow each demo song's length line. All three songs share stack, entry
// points and blocks; %d is the high register, which is the song's number.
const std::string kDemoSong =
    "    fade: none\n"
    "    registers: high 0x0%d, low 0x00\n"
    "    stack: 0xF000\n"
    "    init: 0x8000\n"
    "    interrupt: 0x8006\n"
    "    block 1: address 0x8000, 108 bytes at byte 196\n"
    "    block 2: address 0xC000, 54 bytes at byte 304\n";

// Only the first "%d" is replaced, and kDemoSong holds just one.
std::string demo_song(int tune) {
    std::string lines = kDemoSong;
    lines.replace(lines.find("%d"), 2, std::to_string(tune));
    return lines;
}

// The /info text for the first worked example. Its one block of 600 bytes at byte 66 ends at byte
// 666, which is the whole file.
const std::string kFirstListing =
    "GAME1.ay\n"
    "  size: 666 bytes\n"
    "  author: \"Me\"\n"
    "  misc: \"Demo\"\n"
    "  file version: 0\n"
    "  player version: 0\n"
    "  songs: 1\n"
    "  start song: 0\n"
    "  song 0: \"Tune\"\n"
    "    length: none\n"
    "    fade: none\n"
    "    registers: high 0x05, low 0x00\n"
    "    stack: 0xF000\n"
    "    init: 0x8000\n"
    "    interrupt: 0x8006\n"
    "    block 1: address 0x8000, 600 bytes at byte 66\n";

// Song 0 of the second example. The damaged copy below keeps it intact, so both listings share
// these lines.
const std::string kSecondSong0 =
    "  song 0: \"Title\"\n"
    "    length: none\n"
    "    fade: none\n"
    "    registers: high 0x01, low 0x00\n"
    "    stack: 0xF000\n"
    "    init: 0x8000\n"
    "    interrupt: 0x001B\n"
    "    block 1: address 0x8000, 600 bytes at byte 120\n";

// The second example's header lines. The size is passed in, and both listings of that example use
// 1720: the 1000-byte block at byte 720 ends exactly there.
std::string second_head(const std::string& size) {
    return "  size: " + size + " bytes\n"
           "  author: \"Me\"\n"
           "  misc: \"Demo disk\"\n"
           "  file version: 0\n"
           "  player version: 0\n"
           "  songs: 2\n"
           "  start song: 1\n";
}

// The demo's listing under any name. credits.ay reuses it with its own size, because the bytes
// appended after the demo change only the size line and add an unreached line.
std::string demo_listing(const std::string& label, const std::string& size) {
    return label + "\n"
           "  size: " + size + " bytes\n"
           "  author: \"VORTIL demo\"\n"
           "  misc: \"Three tunes, one player\"\n"
           "  file version: 0\n"
           "  player version: 0\n"
           "  songs: 3\n"
           "  start song: 0\n"
           "  song 0: \"Fanfare\"\n"
           "    length: 0:02.40 (120 frames)\n" +
           demo_song(0) +
           "  song 1: \"Lullaby\"\n"
           "    length: 0:02.50 (125 frames)\n" +
           demo_song(1) +
           "  song 2: \"Game over\"\n"
           "    length: 0:03.50 (175 frames)\n" +
           demo_song(2);
}

// Each file is listed twice, as text with /info and as JSON with "-JSON" and "-Info" given after
// the file name. The lengths assume 50 frames a second: 120 frames are 2.40 s, 125 are 2.50 s and
// 175 are 3.50 s.
TEST(InfoProgram, ListsTheDemoAndTheWorkedExamples) {
    const struct {
        const char* name;
        std::string ay;
        std::string listing;
        std::string json;
    } cases[] = {
        {"the demo", demo(), demo_listing("GAME1.ay", "358"),
         "{\"format\":1,\"file\":\"GAME1.ay\",\"size\":358,\"author\":\"VORTIL demo\",\"misc\":\"Three tunes, one player\","
         "\"file_version\":0,\"player_version\":0,\"first_song\":0,\"songs\":["
         "{\"song\":0,\"name\":\"Fanfare\",\"dropped\":false,\"length_frames\":120,\"fade_frames\":0,"
         "\"high_register\":0,\"low_register\":0,\"stack\":61440,\"init\":32768,\"interrupt\":32774,"
         "\"more_blocks\":false,\"blocks\":[{\"address\":32768,\"length\":108,\"at\":196,\"loaded\":108},"
         "{\"address\":49152,\"length\":54,\"at\":304,\"loaded\":54}]},"
         "{\"song\":1,\"name\":\"Lullaby\",\"dropped\":false,\"length_frames\":125,\"fade_frames\":0,"
         "\"high_register\":1,\"low_register\":0,\"stack\":61440,\"init\":32768,\"interrupt\":32774,"
         "\"more_blocks\":false,\"blocks\":[{\"address\":32768,\"length\":108,\"at\":196,\"loaded\":108},"
         "{\"address\":49152,\"length\":54,\"at\":304,\"loaded\":54}]},"
         "{\"song\":2,\"name\":\"Game over\",\"dropped\":false,\"length_frames\":175,\"fade_frames\":0,"
         "\"high_register\":2,\"low_register\":0,\"stack\":61440,\"init\":32768,\"interrupt\":32774,"
         "\"more_blocks\":false,\"blocks\":[{\"address\":32768,\"length\":108,\"at\":196,\"loaded\":108},"
         "{\"address\":49152,\"length\":54,\"at\":304,\"loaded\":54}]}],\"unreached\":[],\"warnings\":[]}\n"},
        {"the first worked example", first_example(), kFirstListing,
         "{\"format\":1,\"file\":\"GAME1.ay\",\"size\":666,\"author\":\"Me\",\"misc\":\"Demo\",\"file_version\":0,"
         "\"player_version\":0,\"first_song\":0,\"songs\":[{\"song\":0,\"name\":\"Tune\",\"dropped\":false,"
         "\"length_frames\":0,\"fade_frames\":0,\"high_register\":5,\"low_register\":0,\"stack\":61440,"
         "\"init\":32768,\"interrupt\":32774,\"more_blocks\":false,\"blocks\":[{\"address\":32768,"
         "\"length\":600,\"at\":66,\"loaded\":600}]}],\"unreached\":[],\"warnings\":[]}\n"},
        {"the second worked example", second_example(),
         "GAME1.ay\n" + second_head("1720") + kSecondSong0 +
             "  song 1: \"Game over\"\n"
             "    length: none\n"
             "    fade: none\n"
             "    registers: high 0x00, low 0x00\n"
             "    stack: 0xF000\n"
             "    init: 0x8000\n"
             "    interrupt: 0x001B\n"
             "    block 1: address 0x8000, 600 bytes at byte 120\n"
             "    block 2: address 0xC000, 1000 bytes at byte 720\n",
         "{\"format\":1,\"file\":\"GAME1.ay\",\"size\":1720,\"author\":\"Me\",\"misc\":\"Demo disk\",\"file_version\":0,"
         "\"player_version\":0,\"first_song\":1,\"songs\":[{\"song\":0,\"name\":\"Title\",\"dropped\":false,"
         "\"length_frames\":0,\"fade_frames\":0,\"high_register\":1,\"low_register\":0,\"stack\":61440,"
         "\"init\":32768,\"interrupt\":27,\"more_blocks\":false,\"blocks\":[{\"address\":32768,\"length\":600,"
         "\"at\":120,\"loaded\":600}]},{\"song\":1,\"name\":\"Game over\",\"dropped\":false,\"length_frames\":0,"
         "\"fade_frames\":0,\"high_register\":0,\"low_register\":0,\"stack\":61440,\"init\":32768,"
         "\"interrupt\":27,\"more_blocks\":false,\"blocks\":[{\"address\":32768,\"length\":600,\"at\":120,"
         "\"loaded\":600},{\"address\":49152,\"length\":1000,\"at\":720,\"loaded\":1000}]}],\"unreached\":[],"
         "\"warnings\":[]}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty fixture would make every comparison below fail for the wrong reason, so it is
        // ruled out first.
        ASSERT_FALSE(c.ay.empty());
        support::TempDir dir;
        support::write_file(dir / "GAME1.ay", c.ay);
        const support::Run listed = support::run_vortil(dir.path(), {"/info", "GAME1.ay"});
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.err, "");
        EXPECT_EQ(listed.out, c.listing);
        const support::Run json = support::run_vortil(dir.path(), {"GAME1.ay", "-JSON", "-Info"});
        EXPECT_EQ(json.status, 0);
        EXPECT_EQ(json.err, "");
        EXPECT_EQ(json.out, c.json);
        // Listing must not create anything, so the directory still holds only the file written
        // above.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"GAME1.ay"});  // nothing written
    }
}

// Four files are listed in one run. Unreadable ones are reported on standard error while the
// others are still listed, and any failure gives exit status 2.
TEST(InfoProgram, DamagedFilesSayWhyAndTheOthersGoOn) {
    support::TempDir dir;
    // The first 45 bytes are too few for song 0's data record, which starts at byte 38.
    support::write_file(dir / "cut.ay", first_example().substr(0, 45));
    // Song 1's second block leads outside the file.
    support::write_file(dir / "outside.ay", damaged(second_example(), [](Handmade& h) { h.pointer(116, 1721); }));
    // Credits after the last copy.
    support::write_file(dir / "credits.ay", demo() + "Ripped by me\r\n" + '\0');
    // missing.ay is never written. outside.ay counts as listed, because only its damaged song is
    // dropped, so 2 of the 4 files fail.
    const support::Run run =
        support::run_vortil(dir.path(), {"/info", "cut.ay", "outside.ay", "missing.ay", "credits.ay"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "vortil: cut.ay: not an AY file: the data record of song 0 at byte 38 runs past the end of the file\n"
              "vortil: missing.ay: cannot be read: No such file or directory\n"
              "vortil: 4 files: 2 listed, 2 failed\n");
    const std::string dropped =
        "song 1 \"Game over\" was dropped, as players cannot load it: the pointer at byte 116 to song 1, block 2 "
        "leads outside the file";
    // What only the dropped song held is reached by no pointer of a song
    // players load: its data record (from its first byte that is not
    // zero), its points record and block list as far as they were read,
    // the list's end, and its second block's bytes.
    EXPECT_EQ(run.out,
              "outside.ay\n" + second_head("1720") + kSecondSong0 +
                  "  song 1: \"Game over\"\n"
                  "    dropped: players cannot load it (see the warnings)\n"
                  "  unreached: 13 bytes at byte 73\n"
                  "  unreached: 18 bytes at byte 100\n"
                  "  unreached: 2 bytes at byte 118\n"
                  "  unreached: 1000 bytes at byte 720\n"
                  "  warning: " + dropped + "\n" +
                  demo_listing("credits.ay", "373") + "  unreached: 15 bytes at byte 358: \"Ripped by me\\x0D\\x0A\"\n");

    // The files are given in a different order, and cut.ay, now second, must take the second line
    // of the output.
    const support::Run json = support::run_vortil(dir.path(), {"/info", "/json", "outside.ay", "cut.ay", "credits.ay"});
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.err,
              "vortil: cut.ay: not an AY file: the data record of song 0 at byte 38 runs past the end of the file\n"
              "vortil: 3 files: 2 listed, 1 failed\n");
    // Escapes each quote for JSON. After inserting the backslash before the quote at at, adding 2
    // skips both that backslash and the quote.
    std::string quoted_dropped = dropped;
    for (size_t at = 0; (at = quoted_dropped.find('"', at)) != std::string::npos; at += 2) quoted_dropped.insert(at, "\\");
    EXPECT_NE(json.out.find(",{\"song\":1,\"name\":\"Game over\",\"dropped\":true}],\"unreached\":[{\"at\":73,"
                            "\"length\":13,\"text\":null},{\"at\":100,\"length\":18,\"text\":null},{\"at\":118,"
                            "\"length\":2,\"text\":null},{\"at\":720,"
                            "\"length\":1000,\"text\":null}],\"warnings\":[\"" +
                            quoted_dropped + "\"]}\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"unreached\":[{\"at\":358,\"length\":15,\"text\":\"Ripped by me\\u000d\\u000a\"}],"
                            "\"warnings\":[]}\n"),
              std::string::npos)
        << json.out;
    // One document a file, on one line, in the order of the files; the
    // file that failed has its error record in its place.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 3);
    // The start of the second line, which belongs to cut.ay.
    const size_t cut_at = json.out.find('\n') + 1;
    EXPECT_EQ(json.out.substr(cut_at, json.out.find('\n', cut_at) + 1 - cut_at),
              "{\"format\":1,\"file\":\"cut.ay\",\"error\":\"not an AY file: the data record of song 0 at byte 38 runs "
              "past the end of the file\"}\n");
    // /info with no file name is refused with a usage line on standard error.
    EXPECT_EQ(support::run_vortil(dir.path(), {"/info"}).err,
              "vortil: /info needs the name of an AY file: vortil /info FILE.ay...\n");
}

}  // namespace

// /info NAME reads NAME.ay where nothing is at NAME, as /measure NAME reads
// NAME.ini; a name that is there is read as given, and one with neither is
// said missing under the name given.
TEST(InfoProgram, ANameWithoutItsExtensionMeansTheAyFile) {
    // other exists but is not AY data, so it is read as given and fails. Nothing is called none or
    // none.ay.
    support::TempDir dir;
    support::write_file(dir / "GAME1.ay", demo());
    support::write_file(dir / "other", "not an AY file");
    const struct {
        const char* name;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"GAME1", 0, demo_listing("GAME1.ay", "358"), ""},
        {"GAME1.txt", 0, demo_listing("GAME1.ay", "358"), ""},
        {"other", 2, "", "vortil: other: "},
        {"none", 2, "", "vortil: none: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const support::Run run = support::run_vortil(dir.path(), {"/info", c.name});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // Only the start of standard error is compared, because the reason that follows the name
        // varies with the failure.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
}
