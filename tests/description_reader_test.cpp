// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_reader.h"

#include "code_files.h"
#include "song_warnings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "reader_fixture.h"

using namespace vortil;
using namespace std::string_literals;

namespace {

// Tests that read song descriptions into a Model and check the result code, the model and the
// exact text printed on standard output and standard error. Each case gives text to the Described
// fixture, whose messages name the file GAME1.ini. Result 0 means the description was accepted,
// perhaps with warnings. Result 1 means a fault: it is said once at its line, and reading stops
// there. Checks of whole songs run later, by find_all_lengths and then warn_about_songs inside
// d.run, once the code files the fixture holds have been sized. kWorkedExample is a small
// description with defaults, two songs and quoted values, used by the worked-example and line-end
// tests.
const char* const kWorkedExample =
    "; remark\n"
    "creator=Me\n"
    "misc=\"Demo disk\"\n"
    "allcodename1=PLAYER.BIN\n"
    "allcodestartaddr1=#8000\n"
    "allstack=$F000\n"
    "alljpaddr=0x8000\n"
    "allintaddr=dummy\n"
    "newsong=1\n"
    "songname=Title\n"
    "areg=1\n"
    "newsong=2\n"
    "songname=\"Game over\"\n"
    "codename2=TUNE2.BIN\n"
    "codestartaddr2=0xC000\n"
    "startsong=this\n";

// Compares the first four block slots of a song, both the load address and the index into the file
// list, against the expected values.
void expect_slots(const SONG_struct& s, std::array<uint16_t, 4> addr, std::array<uint16_t, 4> poi) {
    for (int y = 0; y < 4; ++y) {
        // The trace names the slot, so a failing check says which of the four differs.
        EXPECT_EQ(s.addr[y], addr[y]) << "slot " << y;
        EXPECT_EQ(s.code_name_poi[y], poi[y]) << "slot " << y;
    }
}

// The worked example must read with nothing printed at all. The all... lines come before the first
// newsong, so they reach both songs. codename2 and codestartaddr2 follow the second newsong, so
// they reach only song 1.
TEST(DescriptionReader, WorkedExampleGivesItsModel) {
    Described d(kWorkedExample);
    ASSERT_EQ(d.result, 0) << d.printed.err;
    EXPECT_EQ(d.printed.out, "");
    EXPECT_EQ(d.printed.err, "");
    const Model& m = *d.model;
    EXPECT_STREQ(m.AYhead.creator, "Me");
    // The quotes around Demo disk are removed, and the blank inside is kept.
    EXPECT_STREQ(m.AYhead.misc, "Demo disk");
    // no_of_songs holds the index of the last song, not a count: two newsong lines give 1.
    EXPECT_EQ(m.AYhead.no_of_songs, 1);
    // startsong=this among song 1's lines stores that song's index, 1.
    EXPECT_EQ(m.AYhead.first_song, 1);
    EXPECT_EQ(m.AYhead.version | m.AYhead.req_version | m.AYhead.no_player, 0);
    // Two files are registered in the order they are met: PLAYER.BIN from the default and
    // TUNE2.BIN from song 1.
    ASSERT_EQ(m.top_file, 2);
    EXPECT_STREQ(m.filename_list[0], "PLAYER.BIN");
    EXPECT_STREQ(m.filename_list[1], "TUNE2.BIN");
    // Each file sits in a slot that has a load address, so both count as used.
    EXPECT_EQ(m.filename_used[0], 1);
    EXPECT_EQ(m.filename_used[1], 1);
    const char* names[] = {"Title", "Game over"};
    // Song 0 has areg=1. Song 1 has no areg line and keeps 0.
    const uint16_t aregs[] = {1, 0};
    for (int x = 0; x < 2; ++x) {
        const SONG_struct& s = d.song(x);
        EXPECT_STREQ(s.name, names[x]);
        EXPECT_EQ(s.areg, aregs[x]);
        // #8000, $F000 and 0x8000 all read as hexadecimal, and allintaddr=dummy reads as 0x1B for
        // every song.
        EXPECT_EQ(s.sp, 0xF000);
        EXPECT_EQ(s.init, 0x8000);
        EXPECT_EQ(s.inter, 0x1B);
        // No line sets these four fields, so they keep their reset values 0 to 3.
        EXPECT_EQ((std::array<int, 4>{s.C0, s.C1, s.C2, s.C3}), (std::array<int, 4>{0, 1, 2, 3}));
        // Without length lines, both lengths and every block length stay 0.
        EXPECT_EQ(s.songlen | s.fadelen, 0);
        for (uint16_t len : s.len) EXPECT_EQ(len, 0);
    }
    // Song 0 has block 1 at 0x8000 with file 0. Its other slots hold address 0 and kNoFile.
    expect_slots(d.song(0), {0x8000, 0, 0, 0}, {0, kNoFile, kNoFile, kNoFile});
    // Song 1 also has block 2 at 0xC000, holding file 1 from its own codename2 line.
    expect_slots(d.song(1), {0x8000, 0xC000, 0, 0}, {0, 1, kNoFile, kNoFile});
    // Songs past the last keep their reset values.
    EXPECT_EQ(d.song(2).C3, 3);
    EXPECT_EQ(d.song(2).code_name_poi[0], kNoFile);
}

// One reading case: a description that must read with result 0, a check run on its model, and the
// exact warnings expected.
struct KeywordCase {
    const char* name;
    std::string text;
    std::function<void(const Model&)> check;
    std::string err = "";  // the warnings on standard error
};

// Each description reads with just its warnings, and its model passes the check.
template <size_t N>
void expect_read_cases(const KeywordCase (&cases)[N]) {
    // ASSERT_EQ returns from expect_read_cases, so a case that fails to read ends the loop, and
    // later cases are not run.
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.text);
        ASSERT_EQ(d.result, 0) << d.printed.err;
        EXPECT_EQ(d.printed.err, c.err);
        c.check(*d.model);
    }
}

// Keywords match in any letter case. Per-song lines go to the song the last newsong opened. A
// default reaches only the songs opened after it.
TEST(DescriptionReader, Keywords) {
    const KeywordCase cases[] = {
        {"newsong in any case", "NewSong=1\nsongname=A\nNEWSONG=x\n",
         [](const Model& m) { EXPECT_EQ(m.AYhead.no_of_songs, 1); }},
        {"newsong value is no song number", "newsong=7\nnewsong=3\nsongname=B\n",
         [](const Model& m) { EXPECT_STREQ(m.SONG[1].name, "B"); }},
        {"256 songs", [] {
             // 256 newsong lines, the most that are accepted, followed by a name for the last
             // song.
             std::string s;
             for (int i = 0; i < 256; ++i) s += "newsong=1\n";
             return s + "songname=last\n";
         }(),
         [](const Model& m) {
             // 256 songs give last index 255, and the name lands in SONG[255].
             EXPECT_EQ(m.AYhead.no_of_songs, 255);
             EXPECT_STREQ(m.SONG[255].name, "last");
         }},
        {"startsong this", "newsong=1\nnewsong=1\nstartsong=THIS\nnewsong=1\n",
         [](const Model& m) { EXPECT_EQ(m.AYhead.first_song, 1); }},
        {"startsong number", "startsong=2\nnewsong=1\nnewsong=1\nnewsong=1\n",
         [](const Model& m) { EXPECT_EQ(m.AYhead.first_song, 2); }},
        {"jpaddr dummy in any case", "newsong=1\njpaddr=DuMmY\nintaddr=dummy\n",
         [](const Model& m) {
             // dummy is recognised in any letter case, for both addresses, and reads as 0x1B.
             EXPECT_EQ(m.SONG[0].init, 0x1B);
             EXPECT_EQ(m.SONG[0].inter, 0x1B);
         }},
        {"songname dummy is a name", "newsong=1\nsongname=dummy\n",
         [](const Model& m) { EXPECT_STREQ(m.SONG[0].name, "dummy"); }},
        {"capital X only where lowercased", "newsong=1\njpaddr=0X40\nareg=0X40\nstack=$40\n",
         [](const Model& m) {
             // jpaddr reads 0X40 as 64. areg reads the same text as 0 and warns, as the expected
             // text shows. $40 is hexadecimal for stack as well.
             EXPECT_EQ(m.SONG[0].init, 64);
             EXPECT_EQ(m.SONG[0].areg, 0);
             EXPECT_EQ(m.SONG[0].sp, 64);
         },
         "GAME1.ini:3: warning: areg value 0X40 reads as 0: a capital 0X is no hexadecimal prefix "
         "(write 0x)\n"},
        {"indexed key without a block number, or a block number beyond 16",
         "newsong=1\ncodestartaddr=100\ncodestartaddr17=200\ncodestartaddr4=300\n",
         [](const Model& m) {
             // codestartaddr with no digits fills block 1 (addr[0]) without a warning.
             // codestartaddr17 is refused, and block 4 lands in addr[3].
             EXPECT_EQ(m.SONG[0].addr[0], 100);
             EXPECT_EQ(m.SONG[0].addr[3], 300);
         },
         "GAME1.ini:3: warning: codestartaddr17 is no keyword: 17 is no block number (1 to 16); "
         "the line is ignored\n"},
        {"defaults shared and registered once",
         "allcodename1=P.BIN\nallcodestartaddr1=0x8000\nnewsong=1\nnewsong=1\nallcodename2=Q.BIN\n",
         [](const Model& m) {
             // P.BIN is registered once though two songs take it. allcodename2 comes after the
             // last newsong, so no song takes it and it is never registered.
             EXPECT_EQ(m.top_file, 1);
             for (int x = 0; x < 2; ++x) {
                 // Both songs point block 1 at file 0, loaded at 0x8000.
                 EXPECT_EQ(m.SONG[x].code_name_poi[0], 0);
                 EXPECT_EQ(m.SONG[x].addr[0], 0x8000);
             }
         }},
        {"block without address loses its file",
         "allcodename1=P.BIN\nallcodestartaddr1=0x8000\nnewsong=1\ncodestartaddr1=0\n",
         [](const Model& m) {
             // codestartaddr1=0 takes the file out of the song's block 1. The file stays in the
             // list, but no slot uses it.
             EXPECT_EQ(m.SONG[0].code_name_poi[0], kNoFile);
             EXPECT_EQ(m.top_file, 1);
             EXPECT_EQ(m.filename_used[0], 0);
         }},
        {"address without file marks nothing", "newsong=1\ncodestartaddr2=0x9000\n",
         [](const Model& m) {
             // An address with no codename fills addr, but no file is pointed to.
             EXPECT_EQ(m.SONG[0].addr[1], 0x9000);
             EXPECT_EQ(m.SONG[0].code_name_poi[1], kNoFile);
         }},
        {"defaults line changes only later songs",
         "allareg=1\nnewsong=1\nallareg=2\nnewsong=1\n",
         [](const Model& m) {
             // allareg=2 comes after song 0 is opened, so only song 1 gets it.
             EXPECT_EQ(m.SONG[0].areg, 1);
             EXPECT_EQ(m.SONG[1].areg, 2);
         }},
        {"repeated codename registers both, slot keeps last",
         "newsong=1\ncodename1=A\ncodename1=B\ncodestartaddr1=1\n",
         [](const Model& m) {
             // Both codename1 lines register a file, A at 0 and B at 1. The slot keeps B, so only
             // B counts as used.
             EXPECT_EQ(m.top_file, 2);
             EXPECT_EQ(m.SONG[0].code_name_poi[0], 1);
             EXPECT_EQ(m.filename_used[0], 0);
             EXPECT_EQ(m.filename_used[1], 1);
         }},
        {"unknown keys and empty values pass", "colour=red\nnewsong=1\nareg=\nareg=  \nareg=9\n",
         [](const Model& m) { EXPECT_EQ(m.SONG[0].areg, 9); },
         "GAME1.ini:1: warning: unknown keyword colour; the line is ignored\n"
         "GAME1.ini:3: warning: areg has no value; the line is ignored\n"
         "GAME1.ini:4: warning: areg has no value; the line is ignored\n"},
        {"0x1A ends the description", "newsong=1\nareg=3\n\x1a" "areg=4\n",
         [](const Model& m) { EXPECT_EQ(m.SONG[0].areg, 3); }},
        {"NUL ends its line", "newsong=1\nsongname=ab\0cd\nareg=5\n"s,
         [](const Model& m) {
             EXPECT_STREQ(m.SONG[0].name, "ab");
             EXPECT_EQ(m.SONG[0].areg, 5);
         }},
        {"last line without LF keeps its value", "newsong=1\nareg=12",
         [](const Model& m) { EXPECT_EQ(m.SONG[0].areg, 12); }},
        {"long remark line stays a remark",
         "newsong=1\n;" + std::string(298, 'x') + "areg=7\n",
         [](const Model& m) { EXPECT_EQ(m.SONG[0].areg, 0); }},
        {"199-character name fits", "newsong=1\nsongname=" + std::string(199, 'n') + "\n",
         [](const Model& m) { EXPECT_EQ(std::strlen(m.SONG[0].name), 199u); }},
    };
    expect_read_cases(cases);
}

// keepfile registers a file and marks it both used and kept, though no block of any song loads it.
TEST(DescriptionReader, KeepfileCopiesAFileNoSongLoads) {
    // Anywhere, before the first song too; a name registered already, by a
    // block or by keepfile, keeps its place; the file is used from then on.
    Described d("keepfile=K\nnewsong=1\ncodename1=P\ncodestartaddr1=1\nKeepFile=P\ncodename3=Q\n"
                "keepfile=Q\nkeepfile=K\nkeepfile=k \n");
    ASSERT_EQ(d.result, 0) << d.printed.err;
    // The trailing blank stays in the name, so "k " becomes a fourth file, apart from K. The
    // warning only points this out.
    EXPECT_EQ(d.printed.err, "GAME1.ini:9: warning: keepfile value \"k \" ends in blanks, which are part of the file name\n");
    const Model& m = *d.model;
    ASSERT_EQ(m.top_file, 4);
    const char* names[] = {"K", "P", "Q", "k "};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(m.filename_list[i], names[i]);
        EXPECT_EQ(m.filename_used[i], 1);
        EXPECT_EQ(m.filename_kept[i], 1);
    }
    // Only block 1 has an address. It points to P at index 1, because K took index 0 first.
    expect_slots(d.song(0), {1, 0, 0, 0}, {1, kNoFile, kNoFile, kNoFile});
}

// Each case must end in result 1 with its exact error lines. The cases with too many code files
// also print a line on standard output.
TEST(DescriptionReader, FaultyDescriptions) {
    // 200 bytes is one more than the 199 that text fields accept.
    const std::string long_text(200, 'x');
    std::string songs257;
    for (int i = 0; i < 257; ++i) songs257 += "newsong=1\n";
    std::string files129 = "newsong=1\n";
    for (int i = 0; i < 129; ++i) files129 += "codename1=F" + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::string text;
        std::string err;  // the one line on standard error
        std::string out;
    } cases[] = {
        {"per-song keyword first", "creator=x\nsongname=A\nnewsong=1\n",
         "GAME1.ini:2: songname comes before the first newsong\n", ""},
        {"newsong without value opens nothing", "newsong=\ncodename1=A\n",
         "GAME1.ini:1: warning: newsong has no value, so no song begins here; the line is ignored\n"
         "GAME1.ini:2: codename1 comes before the first newsong\n", ""},
        {"257th song", songs257, "GAME1.ini:257: more than 256 songs\n", ""},
        {"no newsong", "creator=x\nmisc=y\n", "GAME1.ini:2: the description has no newsong line\n", ""},
        {"empty description", "", "GAME1.ini:1: the description has no newsong line\n", ""},
        {"startsong beyond the last song", "startsong=5\nnewsong=1\nnewsong=1\nnewsong=1\n",
         "GAME1.ini:1: startsong names song 5, but the last song is 2\n", ""},
        {"startsong this before any song", "startsong=this\nnewsong=1\n",
         "GAME1.ini:1: startsong=this comes before the first newsong\n", ""},
        {"creator too long", "creator=" + long_text + "\nnewsong=1\n",
         "GAME1.ini:1: creator value is longer than 199 bytes\n", ""},
        {"misc too long", "misc=" + long_text + "\nnewsong=1\n",
         "GAME1.ini:1: misc value is longer than 199 bytes\n", ""},
        {"songname too long", "newsong=1\nsongname=" + long_text + "\n",
         "GAME1.ini:2: songname value is longer than 199 bytes\n", ""},
        {"allsongname too long", "allsongname=\"" + long_text + "\"\nnewsong=1\n",
         "GAME1.ini:1: allsongname value is longer than 199 bytes\n", ""},
        {"allcodename too long", "allcodename3=" + long_text + "\nnewsong=1\n",
         "GAME1.ini:1: allcodename3 value is longer than 199 bytes\n", ""},
        {"codename too long", "newsong=1\ncodename2=" + long_text + "\n",
         "GAME1.ini:2: codename2 value is longer than 199 bytes\n", ""},
        {"129 code files", files129, "GAME1.ini:130: more than 128 different code files\n",
         "EXTREMELY SERIOUS ERROR!!!!  Too many filenames!\n"},
        {"keepfile too long", "keepfile=" + long_text + "\nnewsong=1\n",
         "GAME1.ini:1: keepfile value is longer than 199 bytes\n", ""},
        {"a 129th code file kept", files129.substr(0, files129.rfind("codename1")) + "keepfile=F128\n",
         "GAME1.ini:130: more than 128 different code files\n", "EXTREMELY SERIOUS ERROR!!!!  Too many filenames!\n"},
        // Song numbers are bytes in the file: 256 must not wrap to song 0.
        {"startsong 256", "newsong=1\nstartsong=256\n",
         "GAME1.ini:2: startsong names song 256, but the last song is 0\n", ""},
        {"startsong 65536", "newsong=1\nstartsong= 65536 \n",
         "GAME1.ini:2: startsong names song 65536, but the last song is 0\n", ""},
        {"startsong quoted with blanks", "newsong=1\nstartsong=\"\t 9 \t\"\n",
         "GAME1.ini:2: startsong names song 9, but the last song is 0\n", ""},
        {"startsong #101", "startsong=#101\nnewsong=1\nnewsong=1\n",
         "GAME1.ini:1: startsong names song #101, but the last song is 1\n", ""},
        {"startsong -1", "startsong=-1\nnewsong=1\n",
         "GAME1.ini:1: startsong names song -1, but the last song is 0\n", ""},
        {"the last startsong counts", "startsong=1\nnewsong=1\nstartsong=this\nstartsong=3\n",
         "GAME1.ini:4: startsong names song 3, but the last song is 0\n", ""},
    };
    // EXPECT_EQ rather than ASSERT, so every case runs even when one of them fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.text);
        EXPECT_EQ(d.result, 1);
        EXPECT_EQ(d.printed.err, c.err);
        EXPECT_EQ(d.printed.out, c.out);
    }
}

TEST(DescriptionReader, FaultStopsReadingAfterItsLine) {
    // A 300-byte songname is a fault, and the areg line after it must not be applied.
    Described d("newsong=1\nsongname=" + std::string(300, 'x') + "\nareg=9\n");
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.song(0).areg, 0);
    EXPECT_STREQ(d.song(0).name, "");  // refused, never cut
}

// After the 257th newsong is refused, the test expects no_of_songs to be 0, not the 255 that 256
// accepted songs give.
TEST(DescriptionReader, RefusedSongLeavesLastSongIndexZero) {
    std::string text;
    for (int i = 0; i < 257; ++i) text += "newsong=1\n";
    Described d(text);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.model->AYhead.no_of_songs, 0);
}

// Each LF becomes CR LF, and two trailing CRs add empty lines. The model must come out byte for
// byte the same as from plain LF.
TEST(DescriptionReader, CrLfReadsLikeLf) {
    std::string lf = kWorkedExample, crlf;
    for (char c : lf) {
        // The CR goes in before each LF, so every line ends in CR LF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Described a(lf), b(crlf + "\r\r");
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(b.result, 0);
    // memcmp compares every byte of each structure, padding included.
    EXPECT_EQ(std::memcmp(&a.model->AYhead, &b.model->AYhead, sizeof(AY_head)), 0);
    EXPECT_EQ(std::memcmp(a.model->SONG, b.model->SONG, sizeof a.model->SONG), 0);
    EXPECT_EQ(std::memcmp(a.model->filename_list, b.model->filename_list, sizeof a.model->filename_list), 0);
}

// startsong=this before any newsong is refused in a one-song description. Before 256 songs, the
// test expects success with first_song 255.
TEST(DescriptionReader, StartsongThisBeforeTheFirstSongOfTwoHundredFiftySix) {
    std::string text = "startsong=this\n";
    for (int i = 0; i < 256; ++i) text += "newsong=1\n";
    Described d(text);
    EXPECT_EQ(d.result, 0) << d.printed.err;
    EXPECT_EQ(d.model->AYhead.first_song, 255);
}

// The line number in the sogname warning shows where lines end. Where reading succeeds, song 0
// must have the name First and areg 2.
TEST(DescriptionReader, LineEndsAndEncodings) {
    const struct {
        const char* name;
        std::string text;
        int result;
        std::string err;
        std::string song_name = "First";  // checked when the result is 0
    } cases[] = {
        {"CR alone ends a line", "newsong=1\rsongname=First\rareg=2\rsogname=x\r", 0,
         "GAME1.ini:4: warning: unknown keyword sogname; did you mean songname?\n"},
        {"mixed line ends", "newsong=1\r\nsongname=First\nareg=2\rsogname=x", 0,
         "GAME1.ini:4: warning: unknown keyword sogname; did you mean songname?\n"},
        {"CR CR LF ends two lines", "newsong=1\r\r\nsongname=First\r\nareg=2\nsogname=x\n", 0,
         "GAME1.ini:5: warning: unknown keyword sogname; did you mean songname?\n"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFsongname=First\n", 1,
         "GAME1.ini:1: songname comes before the first newsong\n"},
        {"UTF-8 byte order mark before newsong", "\xEF\xBB\xBFnewsong=1\nsongname=First\nareg=2\n", 0, ""},
        {"a byte order mark later is part of a key",
         "newsong=1\n\xEF\xBB\xBFsongname=x\nsongname=First\nareg=2\n", 0,
         "GAME1.ini:2: warning: unknown keyword \\xEF\\xBB\\xBFsongname; the line is ignored\n"},
        {"a description of only a byte order mark", "\xEF\xBB\xBF", 1,
         "GAME1.ini:1: the description has no newsong line\n"},
        {"UTF-16 little-endian", "\xFF\xFEn\0e\0w\0"s, 1,
         "GAME1.ini:1: the description is UTF-16 text; save it as ASCII or UTF-8\n"},
        {"UTF-16 big-endian", "\xFE\xFF\0n\0e"s, 1,
         "GAME1.ini:1: the description is UTF-16 text; save it as ASCII or UTF-8\n"},
        {"UTF-32 little-endian", "\xFF\xFE\0\0n\0\0\0"s, 1,
         "GAME1.ini:1: the description is UTF-32 text; save it as ASCII or UTF-8\n"},
        {"UTF-32 big-endian", "\0\0\xFE\xFF\0\0\0n"s, 1,
         "GAME1.ini:1: the description is UTF-32 text; save it as ASCII or UTF-8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.text);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.printed.err, c.err);
        // Only an accepted description has a song 0 whose name and areg can be checked.
        if (c.result == 0) {
            EXPECT_STREQ(d.song(0).name, c.song_name.c_str());
            EXPECT_EQ(d.song(0).areg, 2);
        }
    }
}

// The reader takes the description in reads of 64 KiB: a line, or a CR LF,
// split between two reads must read as if it were not.
TEST(DescriptionReader, LinesSplitBetweenReads) {
    for (size_t cr_at : {65533u, 65534u, 65535u, 65536u, 65537u}) {
        for (const char* end : {"\r\n", "\r", "\n"}) {
            // Labels the trace with the offset and whether the line ends in CR LF, CR alone or LF
            // alone.
            SCOPED_TRACE(std::to_string(cr_at) + (end[0] == '\r' && end[1] ? " CR LF" : end[0] == '\r' ? " CR" : " LF"));
            std::string text = "x=" + std::string(cr_at - 2, 'v') + end + "newsong=1\nsogname=y\nareg=3";
            Described d(text);
            // ASSERT returns from the test, so a failed read skips the remaining offsets and line
            // ends.
            ASSERT_EQ(d.result, 0);
            EXPECT_EQ(d.printed.err,
                      "GAME1.ini:1: warning: unknown keyword x; the line is ignored\n"
                      "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n");
            EXPECT_EQ(d.song(0).areg, 3);
        }
    }
}

TEST(DescriptionReader, LongLines) {
    // 1 MiB, 1048576 bytes, is the longest line accepted. "misc=" plus mib-5 bytes is exactly that
    // long before its LF and reads whole. With mib-4 bytes it is 1048577 bytes and is refused.
    const size_t mib = size_t{1} << 20;
    // Two MiB of key, of leading blanks or of quoted text run past the limit. The same bulk in a
    // remark, a blank line, a line without "=", or after empty quotes or a NUL is skipped without
    // a fault.
    const std::string big(2 * mib, 'x'), blanks(2 * mib, ' ');
    const struct {
        const char* name;
        std::string text;
        int result;
        std::string err;
    } cases[] = {
        // A line of 1 MiB is read whole: its value is refused as too long for its field.
        {"a line of 1 MiB", "newsong=1\nmisc=" + std::string(mib - 5, 'm') + "\n", 1,
         "GAME1.ini:2: misc value is longer than 199 bytes\n"},
        {"a line of 1 MiB and one byte", "newsong=1\nmisc=" + std::string(mib - 4, 'm') + "\r\n", 1,
         "GAME1.ini:2: line is longer than 1048576 bytes\n"},
        {"a long key", "newsong=1\n" + big + "=1\n", 1, "GAME1.ini:2: line is longer than 1048576 bytes\n"},
        {"blanks before a key", "newsong=1\n" + blanks + "areg=1\n", 1,
         "GAME1.ini:2: line is longer than 1048576 bytes\n"},
        {"a value whose quote closes late", "newsong=1\nmisc=\"" + big + "\"\n", 1,
         "GAME1.ini:2: line is longer than 1048576 bytes\n"},
        {"a value whose quote never closes", "newsong=1\nmisc=\"" + big + "\n", 1,
         "GAME1.ini:2: line is longer than 1048576 bytes\n"},
        // Lines that carry nothing are passed over, however long.
        {"a long remark", "newsong=1\n;" + big + "\nsogname=x\n", 0,
         "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n"},
        {"a long blank line", "newsong=1\r" + blanks + "\rsogname=x\r", 0,
         "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n"},
        {"a long line without =", "newsong=1\n" + big + "\nsogname=x\n", 0,
         "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n"},
        {"a key with nothing but blanks and a remark", "newsong=1\nareg=" + blanks + ";" + big + "\nsogname=x\n",
         0, "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n"},
        {"empty quotes and a long rest", "newsong=1\nmisc=\"\"" + big + "\nsogname=x\n", 0,
         "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n"},
        {"a NUL ends the text before a long rest", "newsong=1\nareg=5\0"s + big + "\nsogname=x\n", 0,
         "GAME1.ini:3: warning: unknown keyword sogname; did you mean songname?\n"},
    };
    // Every case runs, and each must match both its result and its exact standard error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.text);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.printed.err, c.err);
    }
}

// Unknown keywords are shown lowercased, with the nearest keyword as a suggestion when one is
// close. A keyword longer than 60 characters is cut to 60 followed by "...". Control and high
// bytes show as \xNN with capital hex digits.
TEST(DescriptionReader, Warnings) {
    // Numbers that do not fit keep their low bits: areg 256 keeps 0, stack 65536 keeps 0, jpaddr
    // -1 keeps 65535, #A0012 keeps 0x0012 = 18, 0x1ff keeps 255, and 99999 keeps 99999-65536 =
    // 34463.
    const struct {
        const char* name;
        std::string text;
        std::string err;
    } cases[] = {
        {"the nearest keyword",
         "newsong=1\nsogname=x\nCreater=y\nstak=1\ncodname2=P\nallareg2=1\nsong name=z\narg=1\n",
         "GAME1.ini:2: warning: unknown keyword sogname; did you mean songname?\n"
         "GAME1.ini:3: warning: unknown keyword creater; did you mean creator?\n"
         "GAME1.ini:4: warning: unknown keyword stak; did you mean stack?\n"
         "GAME1.ini:5: warning: unknown keyword codname2; did you mean codename2?\n"
         "GAME1.ini:6: warning: unknown keyword allareg2; did you mean allareg?\n"
         "GAME1.ini:7: warning: unknown keyword song name; did you mean songname?\n"
         "GAME1.ini:8: warning: unknown keyword arg; did you mean areg?\n"},
        {"no keyword near", "newsong=1\ncolour=red\n=5\nsong=1\n" + std::string(70, 'k') + "=1\n\x01\x9b=2\n",
         "GAME1.ini:2: warning: unknown keyword colour; the line is ignored\n"
         "GAME1.ini:3: warning: unknown keyword \"\"; the line is ignored\n"
         "GAME1.ini:4: warning: unknown keyword song; the line is ignored\n"
         "GAME1.ini:5: warning: unknown keyword " + std::string(60, 'k') + "...; the line is ignored\n"
         "GAME1.ini:6: warning: unknown keyword \\x01\\x9B; the line is ignored\n"},
        {"no block number", "newsong=1\nCodeName1X=P\nallcodestartaddr#11=1\n",
         "GAME1.ini:2: warning: codename1x is no keyword: 1x is no block number (1 to 16); the line is ignored\n"
         "GAME1.ini:3: warning: allcodestartaddr#11 is no keyword: #11 is no block number (1 to 16); the line is "
         "ignored\n"},
        {"a quote never closed", "newsong=1\nsongname=\"Intro\nsongname=\"\" ; empty quotes carry nothing\n",
         "GAME1.ini:2: warning: songname value opens a quote that is never closed; the line is ignored\n"},
        {"numbers",
         "newsong=1\ncodestartaddr1=0X8000\nareg=12abc\nareg=256\nstack=65536\njpaddr=-1\nintaddr=abc\n"
         "areg=5 ; a remark\nstack=#A0012\nallareg=0x1ff\njpaddr=0X8000\nstack=\" 12\"\nstack=99999zz\n"
         "allcodestartaddr2=$\n",
         "GAME1.ini:2: warning: codestartaddr1 value 0X8000 reads as 0: a capital 0X is no hexadecimal prefix "
         "(write 0x)\n"
         "GAME1.ini:3: warning: areg value 12abc reads as 12: the text after the number is ignored\n"
         "GAME1.ini:4: warning: areg value 256 does not fit in a byte (0 to 255); 0 is kept\n"
         "GAME1.ini:5: warning: stack value 65536 does not fit in 16 bits (0 to 65535); 0 is kept\n"
         "GAME1.ini:6: warning: jpaddr value -1 does not fit in 16 bits (0 to 65535); 65535 is kept\n"
         "GAME1.ini:7: warning: intaddr value abc is not a number; it reads as 0\n"
         "GAME1.ini:9: warning: stack value #A0012 does not fit in 16 bits (0 to 65535); 18 is kept\n"
         "GAME1.ini:10: warning: allareg value 0x1ff does not fit in a byte (0 to 255); 255 is kept\n"
         "GAME1.ini:13: warning: stack value 99999zz reads as 99999: the text after the number is ignored\n"
         "GAME1.ini:13: warning: stack value 99999zz does not fit in 16 bits (0 to 65535); 34463 is kept\n"
         "GAME1.ini:14: warning: allcodestartaddr2 value $ is not a number; it reads as 0\n"},
        {"code file names that end in blanks",
         "allcodename1=P.BIN \nnewsong=1\ncodename2=\"Q.BIN\t\"\ncodename3= R.BIN\n",
         "GAME1.ini:1: warning: allcodename1 value \"P.BIN \" ends in blanks, which are part of the file name\n"
         "GAME1.ini:3: warning: codename2 value \"Q.BIN\\x09\" ends in blanks, which are part of the file name\n"},
        {"startsong reads its number leniently", "newsong=1\nnewsong=1\nstartsong=1x\n",
         "GAME1.ini:3: warning: startsong value 1x reads as 1: the text after the number is ignored\n"},
        // The number as the warning shows it: without the white space before a
        // decimal, with the blanks after a prefix.
        {"the text of the number", "newsong=1\nareg=\" \t\v\f7x\"\nstack=$ 2a zz\nstack=\"  -3x\"\n",
         "GAME1.ini:2: warning: areg value  \\x09\\x0B\\x0C7x reads as 7: the text after the number is ignored\n"
         "GAME1.ini:3: warning: stack value $ 2a zz reads as $ 2a: the text after the number is ignored\n"
         "GAME1.ini:4: warning: stack value   -3x reads as -3: the text after the number is ignored\n"
         "GAME1.ini:4: warning: stack value   -3x does not fit in 16 bits (0 to 65535); 65533 is kept\n"},
        {"normal use", "; remark\n\n   \t\nnewsong=1\njpaddr=DUMMY\nstartsong=This\nallareg=3\nareg=#ff\n"
                       "stack=0xFFFF\nsongname=Tune ; old\nmisc=\"\"\nMe and my tunes\n", ""},
        {"a keyword without \"=\"", "newsong=1\ncreator Me\n",
         "GAME1.ini:2: warning: creator has no \"=\" after it, so the line is ignored (write creator=..., or begin "
         "a remark with \";\")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.text);
        // Warnings never fail a read, so every case here ends with result 0.
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.printed.err, c.err);
    }
}

TEST(DescriptionReader, AHundredWarningsAtMost) {
    std::string text = "newsong=1\n";
    for (int i = 0; i < 150; ++i) text += "x=1\n";
    Described d(text);
    EXPECT_EQ(d.result, 0);
    std::string expected;
    for (int line = 2; line <= 101; ++line)
        expected += "GAME1.ini:" + std::to_string(line) + ": warning: unknown keyword x; the line is ignored\n";
    expected += "GAME1.ini:102: warning: more than 100 warnings; the rest are not shown\n";
    EXPECT_EQ(d.printed.err, expected);
}

TEST(DescriptionReader, SongWarningsOnceTheCodeFilesAreSized) {
    // P is 600 bytes (0x258) and T is 16. Song 0 loads P at 0x8000 to 0x8257, clear of a stack at
    // 0. Song 4 puts T at 0x8100, inside P. Song 5 puts T at 64920 to 64935, just before P at
    // 64936, which ends at 64936+599 = 65535.
    Described d("allcodename1=P\nallcodestartaddr1=0x8000\n"
                "newsong=1\n"                                            // 3: sound
                "newsong=1\ncodestartaddr1=0X8000\n"                      // 4: no block
                "newsong=1\ncodename3=T\ncodestartaddr3=0x9000\n"         // 6: block behind a gap
                "newsong=1\ncodestartaddr1=0xFF00\n"                      // 9: past 65535
                "newsong=1\ncodename2=T\ncodestartaddr2=0x8100\n"         // 11: overlap
                "newsong=1\ncodestartaddr1=64936\ncodename2=T\ncodestartaddr2=64920\n",  // 14: end to end
                {{"P", std::string(600, 'p')}, {"T", std::string(16, 't')}});
    // Songs 3 and 5 load up to 0xFFFF, which the stack's first push (from 0) writes.
    ASSERT_EQ(d.result, 0);
    // Song checks need the sizes of the code files, so find_all_lengths runs on the held files
    // first. d.run keeps what both calls print in d.printed.
    d.run([&] {
        ASSERT_EQ(find_all_lengths(*d.model, d.held, support::console()), Sizing::kOk);
        warn_about_songs(*d.model, d.lines, d.warnings);
    });
    EXPECT_EQ(d.printed.err,
              "GAME1.ini:5: warning: codestartaddr1 value 0X8000 reads as 0: a capital 0X is no hexadecimal "
              "prefix (write 0x)\n"
              "GAME1.ini:4: warning: song 1 loads no block: block 1 has no load address\n"
              "GAME1.ini:6: warning: song 2: block 3 is never loaded, as block 2 before it has no load address\n"
              "GAME1.ini:9: warning: song 3: block 1 (600 bytes at 65280) runs past address 65535; players cut it\n"
              "GAME1.ini:9: warning: song 3: the stack (0x0000) grows down into block 1 (at 0xFF00): the player's "
              "first push overwrites its bytes\n"
              "GAME1.ini:11: warning: song 4: blocks 1 and 2 overlap in memory\n"
              "GAME1.ini:14: warning: song 5: the stack (0x0000) grows down into block 1 (at 0xFDA8): the player's "
              "first push overwrites its bytes\n");
}

// A missing path, a directory and a device each give result 1, with a message on standard error.
TEST(DescriptionReader, MissingDescriptionLeavesModelUntouched) {
    support::TempDir dir;
    auto model = std::make_unique<Model>();
    DescriptionLines lines{};
    std::string ini_path = dir / "nosuch.ini";
    // The value 77 marks the model, so the test can see that a failed open leaves it alone.
    model->SONG[0].C0 = 77;
    int result = -1;
    Warnings warnings(ini_path, support::console());
    // printed_by captures what the call writes to standard output and standard error.
    support::Printed p = support::printed_by([&] { result = read_ini_file(*model, lines, ini_path, warnings); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p.err, "vortil: " + ini_path + ": no such file\n");
    EXPECT_EQ(p.out, "\nFile " + ini_path + " not present\n");
    EXPECT_EQ(model->SONG[0].C0, 77);

    // A directory exists, but it is still refused. Its standard output is not checked.
    ini_path = dir.path();  // a directory is no description
    p = support::printed_by([&] { result = read_ini_file(*model, lines, ini_path, warnings); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p.err, "vortil: " + ini_path + ": Is a directory\n");

    ini_path = "/dev/zero";  // nor is a device: it is not even opened
    p = support::printed_by([&] { result = read_ini_file(*model, lines, ini_path, warnings); });
    EXPECT_EQ(result, 1);
    // A device gets its own message, and the same "not present" line as a missing file.
    EXPECT_EQ(p.err, "vortil: /dev/zero: is a device or a socket, not a file\n");
    EXPECT_EQ(p.out, "\nFile /dev/zero not present\n");
    EXPECT_EQ(model->SONG[0].C0, 77);
}

// The file exists only as sub/GAME1.ini. Reading it through the name sub\GAME1.ini, relative to
// dir, must succeed.
TEST(DescriptionReader, BackslashPathsOpen) {
    support::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    support::write_file(dir / "sub/GAME1.ini", "newsong=1\n");
    auto model = std::make_unique<Model>();
    DescriptionLines lines{};
    support::InDir in(dir.path());
    Warnings warnings("sub\\GAME1.ini", support::console());
    EXPECT_EQ(read_ini_file(*model, lines, "sub\\GAME1.ini", warnings), 0);
}

TEST(DescriptionReader, RemarksEndAtTheirLineEndOrAt0x1A) {
    const std::string beyond_buffer(70000, 'r');  // longer than one read of the description
    const struct {
        const char* name;
        std::string text;
        // The areg song 0 must end with: 0 where a remark, a CR-split remark or 0x1A keeps every
        // areg line from being read.
        int areg;
    } cases[] = {
        {"blanks before the semicolon", "newsong=1\n \t;areg=7\nareg=8\n", 8},
        {"CR before the semicolon", "newsong=1\n\r;areg=7\n", 0},
        {"remark longer than a read", "newsong=1\n;" + beyond_buffer + "\nareg=6\n", 6},
        {"0x1A inside a remark ends the input", "newsong=1\n; x\x1a\nareg=4\n", 0},
        {"0x1A far inside a long remark", "newsong=1\n;" + beyond_buffer + "\x1a\nareg=4\n", 0},
        {"0x1A after a remark's line end", "newsong=1\n;x\nareg=3\n\x1a" "areg=4\n", 3},
        {"remark at the end without LF", "newsong=1\nareg=2\n;" + beyond_buffer, 2},
        {"NUL before the semicolon cuts the line first", "newsong=1\n\0;x\nareg=5\n"s, 5},
    };
    // A failed read stops the loop, because ASSERT returns from the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.text);
        ASSERT_EQ(d.result, 0) << d.printed.err;
        EXPECT_EQ(d.model->SONG[0].areg, c.areg);
    }
    // Skipped remarks still count as lines.
    Described d("; a\n;" + beyond_buffer + "\n\t; b\nsongname=x\n");
    EXPECT_EQ(d.printed.err, "GAME1.ini:4: songname comes before the first newsong\n");
}

// Reading a description of more than ten million bytes must finish within a time limit.
TEST(DescriptionReader, TenMegabytesReadQuickly) {
    std::string text;
    const std::string remark = "; " + std::string(1000, 'r') + "\n";
    // Each song adds three lines, then 1003-byte remark lines until the text reaches
    // (song+1)*40000 bytes: 10,240,000 bytes for 256 songs.
    for (int song = 0; song < 256; ++song) {
        text += "newsong=1\nsongname=Song " + std::to_string(song) + "\nareg=" + std::to_string(song) + "\n";
        while (text.size() < (song + 1) * 40000u) text += remark;
    }
    ASSERT_GT(text.size(), 10'000'000u);
    support::TempDir dir;
    support::write_file(dir / "big.ini", text);
    auto model = std::make_unique<Model>();
    DescriptionLines lines{};
    // The time measured covers building Warnings and the whole read, but not writing the file.
    auto start = std::chrono::steady_clock::now();
    Warnings warnings(dir / "big.ini", support::console());
    ASSERT_EQ(read_ini_file(*model, lines, dir / "big.ini", warnings), 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 256 songs give last index 255, and that song's areg equals its number.
    EXPECT_EQ(model->AYhead.no_of_songs, 255);
    EXPECT_EQ(model->SONG[255].areg, 255);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(seconds, 5.0);  // instrumented build
#else
    EXPECT_LT(seconds, 1.0);
#endif
}

}  // namespace

namespace {

// Lengths read as frames, or as M:SS or M:SS.CC at 50 frames a second. 3:05 is 185 seconds, or
// 9250 frames. 0:20 is 1000 frames, 0:01 is 50 and 0:02 is 100. 1:00.5 is 60.5 seconds, or 3025
// frames.
TEST(DescriptionReader, LengthsRegistersVersionsAndSixteenBlocks) {
    const KeywordCase cases[] = {
        {"song values, any key case",
         "FileVersion=3\nPLAYERVERSION=#10\nnewsong=1\nSongLen=3:05\nfadelen=150\nLoReg=$ab\n",
         [](const Model& m) {
             // Version keys are matched in any letter case, and #10 reads as hexadecimal: 16.
             EXPECT_EQ(m.AYhead.version, 3);
             EXPECT_EQ(m.AYhead.req_version, 16);
             EXPECT_EQ(m.SONG[0].songlen, 9250);
             EXPECT_EQ(m.SONG[0].fadelen, 150);
             EXPECT_EQ(m.SONG[0].loreg, 0xAB);
         }},
        {"defaults reach later songs only, a song's own line wins",
         "allsonglen=0:20\nallfadelen=0:01\nallloreg=7\nnewsong=1\nnewsong=1\nsonglen=0\n"
         "allloreg=9\nnewsong=1\n",
         [](const Model& m) {
             // Song 1's own songlen=0 wins over the default 1000. allloreg=9 comes after song 1,
             // so only song 2 gets it.
             EXPECT_EQ(m.SONG[0].songlen, 1000);
             EXPECT_EQ(m.SONG[1].songlen, 0);
             EXPECT_EQ(m.SONG[0].fadelen, 50);
             EXPECT_EQ(m.SONG[1].loreg, 7);
             EXPECT_EQ(m.SONG[2].loreg, 9);
         }},
        {"auto leaves the length to the build, in any case; a length after it wins",
         "allsonglen=AUTO \nnewsong=1\nnewsong=1\nsonglen=0:02\nnewsong=1\nsonglen=10\nsonglen=auto\n"
         "allsonglen=5\nnewsong=1\n",
         [](const Model& m) {
             // auto sets songlen_auto and leaves songlen 0. A length after it clears the flag, and
             // auto after a length resets songlen to 0. allsonglen=5 comes after song 2, so only
             // song 3 gets it.
             EXPECT_EQ(m.SONG[0].songlen_auto, 1);
             EXPECT_EQ(m.SONG[0].songlen, 0);
             EXPECT_EQ(m.SONG[1].songlen_auto, 0);
             EXPECT_EQ(m.SONG[1].songlen, 100);
             EXPECT_EQ(m.SONG[2].songlen_auto, 1);
             EXPECT_EQ(m.SONG[2].songlen, 0);
             EXPECT_EQ(m.SONG[3].songlen_auto, 0);
             EXPECT_EQ(m.SONG[3].songlen, 5);
         }},
        {"blanks around a strict value and a quoted one",
         "newsong=1\nsonglen=  1:00.5  \nloreg=\" 12 \"\n",
         [](const Model& m) {
             // Blanks around an unquoted length and inside quotes are both dropped: 1:00.5 gives
             // 3025 and " 12 " gives 12.
             EXPECT_EQ(m.SONG[0].songlen, 3025);
             EXPECT_EQ(m.SONG[0].loreg, 12);
         }},
        {"blocks 5 to 16, decimal and hexadecimal numbers",
         "newsong=1\ncodename16=P\ncodestartaddr16=0x100\ncodename#5=Q\ncodestartaddr0x5=0x200\n"
         "codestartaddr0=0x300\n",
         [](const Model& m) {
             // Block numbers read as decimal or hexadecimal, so #5 and 0x5 both name block 5. 0
             // names block 1, as no digits do. P is registered first, at block 16, then Q.
             EXPECT_EQ(m.SONG[0].addr[15], 0x100);
             EXPECT_EQ(m.SONG[0].addr[4], 0x200);
             EXPECT_EQ(m.SONG[0].addr[0], 0x300);
             EXPECT_EQ(m.SONG[0].code_name_poi[15], 0);
             EXPECT_EQ(m.SONG[0].code_name_poi[4], 1);
             EXPECT_EQ(m.filename_used[0] + m.filename_used[1], 2);
         }},
        {"a key with no block number is no keyword and moves nothing",
         "newsong=1\ncodestartaddr1=0x100\ncodestartaddr17=0x200\ncodename1x=Z\n"
         "codestartaddress2=0x300\nallcodename99=Y\n",
         [](const Model& m) {
             // Only block 1 is set. None of the refused keys moves an address or registers a file.
             // The "ess2" warning shows the text read as the block number.
             EXPECT_EQ(m.SONG[0].addr[0], 0x100);
             for (int y = 1; y < kSlots; ++y) EXPECT_EQ(m.SONG[0].addr[y], 0) << y;
             EXPECT_EQ(m.top_file, 0);
         },
         "GAME1.ini:3: warning: codestartaddr17 is no keyword: 17 is no block number (1 to 16); the line is ignored\n"
         "GAME1.ini:4: warning: codename1x is no keyword: 1x is no block number (1 to 16); the line is ignored\n"
         "GAME1.ini:5: warning: codestartaddress2 is no keyword: ess2 is no block number (1 to 16); the line is ignored\n"
         "GAME1.ini:6: warning: allcodename99 is no keyword: 99 is no block number (1 to 16); the line is ignored\n"},
        {"default code files of blocks 1 to 16 registered in block order",
         "allcodename12=L\nallcodename3=C\nallcodename16=P\nallcodestartaddr16=1\nnewsong=1\n",
         [](const Model& m) {
             // Default files are registered at newsong in block order, not line order: C (block
             // 3), L (block 12), P (block 16). Only block 16 has an address, so it points to P.
             ASSERT_EQ(m.top_file, 3);
             EXPECT_STREQ(m.filename_list[0], "C");
             EXPECT_STREQ(m.filename_list[1], "L");
             EXPECT_STREQ(m.filename_list[2], "P");
             EXPECT_EQ(m.SONG[0].code_name_poi[15], 2);
             EXPECT_EQ(m.filename_used[2], 1);
             EXPECT_EQ(m.SONG[0].code_name_poi[2], kNoFile);  // no address: no file
         }},
    };
    expect_read_cases(cases);
}

// Lengths, loreg and the version numbers are read strictly: a value that does not read is a fault,
// not a warning. 21:50.70 is 1310.7 seconds, 65535 frames, the longest length accepted. loreg 256
// is refused, where areg would keep a wrapped value.
TEST(DescriptionReader, StrictValuesThatAreFaulty) {
    const struct {
        std::string text;
        std::string err;
    } cases[] = {
        {"newsong=1\nsonglen=3:75\n", "GAME1.ini:2: songlen value 3:75 is not a length (frames, or M:SS or M:SS.CC)\n"},
        {"newsong=1\nfadelen=12abc\n", "GAME1.ini:2: fadelen value 12abc is not a length (frames, or M:SS or M:SS.CC)\n"},
        {"allsonglen=21:50.71\nnewsong=1\n", "GAME1.ini:1: allsonglen value 21:50.71 is longer than 65535 frames (21:50.70)\n"},
        {"newsong=1\nsonglen=65536\n", "GAME1.ini:2: songlen value 65536 is longer than 65535 frames (21:50.70)\n"},
        {"newsong=1\nloreg=256\n", "GAME1.ini:2: loreg value 256 is not a number from 0 to 255\n"},
        {"allloreg=0X10\nnewsong=1\n", "GAME1.ini:1: allloreg value 0X10 is not a number from 0 to 255\n"},
        {"fileversion=-1\nnewsong=1\n", "GAME1.ini:1: fileversion value -1 is not a number from 0 to 255\n"},
        {"playerversion=1 ; old\nnewsong=1\n", "GAME1.ini:1: playerversion value 1 ; old is not a number from 0 to 255\n"},
        {"songlen=1:00\nnewsong=1\n", "GAME1.ini:1: songlen comes before the first newsong\n"},
        {"loreg=1\nnewsong=1\n", "GAME1.ini:1: loreg comes before the first newsong\n"},
        {"fadelen=1\nnewsong=1\n", "GAME1.ini:1: fadelen comes before the first newsong\n"},
        {"codename16=x\nnewsong=1\n", "GAME1.ini:1: codename16 comes before the first newsong\n"},
    };
    // Each case must fail at its line and print nothing on standard output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Described d(c.text);
        EXPECT_EQ(d.result, 1);
        EXPECT_EQ(d.printed.err, c.err);
        EXPECT_EQ(d.printed.out, "");
    }
}

}  // namespace

namespace {

// The mistakes people make in descriptions, each said at its line.
TEST(DescriptionReader, MistakesSaidWhereTheyAreMade) {
    // Common mistakes, each with its warnings and with what it does or does not change in the
    // model.
    const KeywordCase cases[] = {
        // A keyword with nothing after "=" changes nothing: said so, and for
        // newsong what that does to the songs.
        {"newsong with no value", "newsong=1\nsongname=A\nnewsong=\nsongname=B\nnewsong= ; two\n",
         [](const Model& m) {
             // newsong= opens nothing, so songname=B still goes to song 0 and overrides A. The
             // last index stays 0.
             EXPECT_EQ(m.AYhead.no_of_songs, 0);
             EXPECT_STREQ(m.SONG[0].name, "B");
         },
         "GAME1.ini:3: warning: newsong has no value, so no song begins here; the line is ignored\n"
         "GAME1.ini:5: warning: newsong has no value, so no song begins here; the line is ignored\n"},
        {"any keyword with no value", "allsongname=T\nnewsong=1\nSongName=\t\ncodename3=\nallcodestartaddr12= ;x\n",
         [](const Model& m) { EXPECT_STREQ(m.SONG[0].name, "T"); },
         "GAME1.ini:3: warning: songname has no value; the line is ignored\n"
         "GAME1.ini:4: warning: codename3 has no value; the line is ignored\n"
         "GAME1.ini:5: warning: allcodestartaddr12 has no value; the line is ignored\n"},
        {"a key with no value that is no keyword", "newsong=1\nsogname=\ncolour=\n=\n",
         [](const Model&) {},
         "GAME1.ini:2: warning: unknown keyword sogname; did you mean songname?\n"
         "GAME1.ini:3: warning: unknown keyword colour; the line is ignored\n"
         "GAME1.ini:4: warning: unknown keyword \"\"; the line is ignored\n"},
        {"empty quotes are an empty value on purpose", "newsong=1\nsongname=\"\"\nmisc= \"\" ; none\n",
         [](const Model&) {}, ""},
        // A keyword line without "=", whatever follows the keyword; other
        // lines without "=" are prose.
        {"keywords without =",
         "newsong=1\nnewsong\nsongname Fanfare\n  areg 3\nCodeName2:tune.bin\nnewsong 2\nallstack\t#F000\n",
         [](const Model& m) {
             // None of the lines without "=" takes effect: no second song, no name, no file. The
             // warning is given where a keyword is followed by blanks, a colon or the line end.
             EXPECT_EQ(m.AYhead.no_of_songs, 0);
             EXPECT_STREQ(m.SONG[0].name, "");
             EXPECT_EQ(m.top_file, 0);
         },
         "GAME1.ini:2: warning: newsong has no \"=\" after it, so the line is ignored (write newsong=..., or begin "
         "a remark with \";\")\n"
         "GAME1.ini:3: warning: songname has no \"=\" after it, so the line is ignored (write songname=..., or begin "
         "a remark with \";\")\n"
         "GAME1.ini:4: warning: areg has no \"=\" after it, so the line is ignored (write areg=..., or begin a "
         "remark with \";\")\n"
         "GAME1.ini:5: warning: codename2 has no \"=\" after it, so the line is ignored (write codename2=..., or "
         "begin a remark with \";\")\n"
         "GAME1.ini:6: warning: newsong has no \"=\" after it, so the line is ignored (write newsong=..., or begin "
         "a remark with \";\")\n"
         "GAME1.ini:7: warning: allstack has no \"=\" after it, so the line is ignored (write allstack=..., or "
         "begin a remark with \";\")\n"},
        {"prose without =", "newsong=1\nSongs by Me\nnewsongs follow\ncodename17 x\nareg-3\n\n# stack\n",
         [](const Model&) {}, ""},
        // Words read the same with blanks around them, as numbers do.
        {"dummy and this with blanks",
         "alljpaddr=dummy \nnewsong=1\nintaddr=\"\tDummy \"\nnewsong=1\nstartsong=this \t\n",
         [](const Model& m) {
             // dummy and this are recognised with blanks around them, whether unquoted or inside
             // quotes.
             EXPECT_EQ(m.SONG[0].init, 0x1B);
             EXPECT_EQ(m.SONG[0].inter, 0x1B);
             EXPECT_EQ(m.SONG[1].init, 0x1B);
             EXPECT_EQ(m.AYhead.first_song, 1);
         },
         ""},
        {"auto with blanks", "newsong=1\nsonglen=\" auto \"\n",
         [](const Model& m) { EXPECT_EQ(m.SONG[0].songlen_auto, 1); }, ""},
        {"a word with more after it is still no word", "newsong=1\njpaddr=dummy x\n",
         [](const Model& m) { EXPECT_EQ(m.SONG[0].init, 0); },
         "GAME1.ini:2: warning: jpaddr value dummy x is not a number; it reads as 0\n"},
    };
    expect_read_cases(cases);
}

// The same lines spread over two reads of the description, or cut by a
// NUL, are said the same.
TEST(DescriptionReader, MistakesInLinesSplitBetweenReads) {
    // Four lines that each end up ignored: an empty newsong, a newsong whose value is only a
    // remark longer than a read, a keyword without "=", and a newsong whose value a NUL cuts off.
    for (const std::string& line : {"newsong="s, "newsong= ;" + std::string(70000, 'r'), "songname Fanfare"s,
                                   "newsong=\0junk"s}) {
        for (size_t at : {65530u, 65536u}) {
            SCOPED_TRACE(line.substr(0, 16) + " at " + std::to_string(at));
            // "newsong=1\n" and ";" take 11 bytes, so the remark's LF sits at offset at and the
            // tested line starts at at+1. With 65530, that line's first eight bytes cross the
            // 65536-byte read boundary. With 65536, the LF itself opens the second read.
            std::string text = "newsong=1\n;" + std::string(at - 11, 'r') + "\n" + line + "\nareg=3\n";
            Described d(text);
            ASSERT_EQ(d.result, 0);
            // The first eight bytes pick the expected warning: "newsong=" for three of the lines,
            // "songname" for the other.
            const std::string key = line.substr(0, 8);
            EXPECT_EQ(d.printed.err,
                      key == "newsong="
                          ? "GAME1.ini:3: warning: newsong has no value, so no song begins here; the line is ignored\n"
                          : "GAME1.ini:3: warning: songname has no \"=\" after it, so the line is ignored (write "
                            "songname=..., or begin a remark with \";\")\n");
            EXPECT_EQ(d.song(0).areg, 3);
        }
    }
}

// Which songs cannot start as their writer meant: said at the song's
// newsong line, with the song and the address; an address written as 0
// is said at its line.
TEST(DescriptionReader, SongChecksOfAddresses) {
    const std::string player(0x200, 'p');  // at 0x8000: up to 0x81FF
    // Stack cases: at 0x8202, the first push writes 0x8200 and 0x8201, past the block's last byte
    // 0x81FF. At 0x8201, it writes 0x81FF.
    const struct {
        const char* name;
        std::string song;  // after newsong=1 (line 6), with the player in block 1
        // A block at address 0 with no later block is quiet. Blocks after it are said at the
        // song's newsong line, and the written 0 at its own line.
        std::string err;
    } cases[] = {
        {"all in place", "", ""},
        {"init 0 is block 1; interrupt 0 a routine the song installs", "jpaddr=0\nintaddr=0\n", ""},
        {"the players' RET below 0x100", "jpaddr=0xFF\nintaddr=dummy\n", ""},
        {"the last byte of a block", "jpaddr=0x81FF\n", ""},
        // Init is said at the line that set it.
        {"init after the block", "jpaddr=0x8200\n",
         "GAME1.ini:7: warning: song 0: init (0x8200) lies where no block of the song loads: the player's call of "
         "init runs none of its code\n"},
        {"init in a block that is not loaded", "codename3=P.BIN\ncodestartaddr3=0x9000\njpaddr=0x9000\n",
         "GAME1.ini:6: warning: song 0: block 3 is never loaded, as block 2 before it has no load address\n"
         "GAME1.ini:9: warning: song 0: init (0x9000) lies where no block of the song loads: the player's call of "
         "init runs none of its code\n"},
        {"interrupt in the ROM", "intaddr=0x0D6B\n",
         "GAME1.ini:6: warning: song 0: the interrupt routine (0x0D6B) lies where no block of the song loads: "
         "unless init puts code there, the player calls none of the song's code each frame\n"},
        {"interrupt in a second block", "codename2=P.BIN\ncodestartaddr2=0xC000\nintaddr=0xC010\n", ""},
        // The first push writes the two bytes below the stack pointer.
        {"stack two bytes past the block", "stack=0x8202\n", ""},
        {"stack one byte past the block", "stack=0x8201\n",
         "GAME1.ini:6: warning: song 0: the stack (0x8201) grows down into block 1 (at 0x8000): the player's first "
         "push overwrites its bytes\n"},
        {"stack inside it", "stack=0x8100\n",
         "GAME1.ini:6: warning: song 0: the stack (0x8100) grows down into block 1 (at 0x8000): the player's first "
         "push overwrites its bytes\n"},
        {"stack 0 below a block that ends at 0xFFFF", "codename2=P.BIN\ncodestartaddr2=0xFE00\nstack=0\n",
         "GAME1.ini:6: warning: song 0: the stack (0x0000) grows down into block 2 (at 0xFE00): the player's first "
         "push overwrites its bytes\n"},
        // Address 0 means "not loaded", also when written.
        {"block 1 at address 0", "codestartaddr1=#0000\n",
         "GAME1.ini:6: warning: song 0 loads no block: block 1 has no load address\n"
         "GAME1.ini:7: warning: block 1 of song 0 has address 0, written here, and address 0 means \"not "
         "loaded\"\n"},
        {"a block behind one at address 0",
         "codename2=P.BIN\ncodestartaddr2=0\ncodename3=P.BIN\ncodestartaddr3=0x9000\ncodename4=P.BIN\n"
         "codestartaddr4=0xA000\n",
         "GAME1.ini:6: warning: song 0: block 3 is never loaded, as block 2 before it has no load address\n"
         "GAME1.ini:8: warning: block 2 of song 0 has address 0, written here, and address 0 means \"not "
         "loaded\"\n"
         "GAME1.ini:6: warning: song 0: block 4 is never loaded, as block 2 before it has no load address\n"},
        {"the last block dropped by address 0, on purpose", "codename2=P.BIN\ncodestartaddr2=0\n", ""},
        {"address 0 then an address", "codestartaddr1=0\ncodestartaddr1=0x8000\n", ""},
        {"a capital 0X is said at its line only", "codestartaddr1=0X8000\n",
         "GAME1.ini:7: warning: codestartaddr1 value 0X8000 reads as 0: a capital 0X is no hexadecimal prefix "
         "(write 0x)\n"
         "GAME1.ini:6: warning: song 0 loads no block: block 1 has no load address\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Described d("allcodename1=P.BIN\nallcodestartaddr1=0x8000\nallstack=0xF000\nalljpaddr=0x8000\n"
                    "allintaddr=0x8100\nnewsong=1\n" + c.song,
                    {{"P.BIN", player}});
        ASSERT_EQ(d.result, 0) << d.printed.err;
        // The code files are sized before the song checks, which need each block's end.
        d.run([&] {
            ASSERT_EQ(find_all_lengths(*d.model, d.held, support::console()), Sizing::kOk);
            warn_about_songs(*d.model, d.lines, d.warnings);
        });
        EXPECT_EQ(d.printed.err, c.err);
    }
    // A default address written as 0 is said at the default's line, for
    // each song that keeps it.
    Described d("allcodestartaddr1=0\nnewsong=1\nnewsong=1\ncodestartaddr1=0x8000\ncodename1=P.BIN\n",
                {{"P.BIN", player}});
    d.run([&] {
        ASSERT_EQ(find_all_lengths(*d.model, d.held, support::console()), Sizing::kOk);
        warn_about_songs(*d.model, d.lines, d.warnings);
    });
    EXPECT_EQ(d.printed.err,
              "GAME1.ini:2: warning: song 0 loads no block: block 1 has no load address\n"
              "GAME1.ini:1: warning: block 1 of song 0 has address 0, written here, and address 0 means \"not "
              "loaded\"\n");
}

// Init where no block loads is one mistake per line that set it: said
// there once, for every song it gave, by what becomes of the call (it
// slides through the 0x00 players give into code, or runs none of it).
TEST(DescriptionReader, InitSaidOnceAtTheLineThatSetIt) {
    const std::string player(0x200, 'p');  // at 0x9000: up to 0x91FF
    Described d("allcodename1=P.BIN\nallcodestartaddr1=0x9000\nallstack=0xF000\nalljpaddr=0x8000\n"
                "allintaddr=0x9100\nnewsong=1\nnewsong=1\njpaddr=0x9000\nnewsong=1\nnewsong=1\njpaddr=0x3000\n"
                "newsong=1\nintaddr=0x9000\n",
                {{"P.BIN", player}});
    ASSERT_EQ(d.result, 0) << d.printed.err;
    d.run([&] {
        ASSERT_EQ(find_all_lengths(*d.model, d.held, support::console()), Sizing::kOk);
        warn_about_songs(*d.model, d.lines, d.warnings);
    });
    EXPECT_EQ(d.printed.err,
              "GAME1.ini:4: warning: songs 0 and 2: init (0x8000) lies where no block loads: the player's call runs "
              "on through the 0x00 (NOP) players give there into the song's code at 0x9000\n"
              // 0xFF where the ROM would be: no slide.
              "GAME1.ini:11: warning: song 3: init (0x3000) lies where no block of the song loads: the player's "
              "call of init runs none of its code\n"
              // Into the interrupt routine, which as init plays no song.
              "GAME1.ini:4: warning: song 4: init (0x8000) lies where no block of the song loads: the player's "
              "call of init runs none of its code\n");
}

// The registry knows the line that first named each code file: a
// codename line, or the line of the default a newsong registered.
TEST(DescriptionReader, LinesThatNameCodeFiles) {
    Described d("allcodename2=B\n; remark\nallcodename1=A\nnewsong=1\ncodename1=C\ncodename3=A\nnewsong=1\n"
                "codename4=D\n");
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.model->top_file, 4);
    const char* names[] = {"A", "B", "C", "D"};
    const uint32_t lines[] = {3, 1, 5, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(d.model->filename_list[i], names[i]);
        // d.lines.file[i] must hold the line that first named file i.
        EXPECT_EQ(d.lines.file[i], lines[i]) << names[i];
    }
}

}  // namespace
