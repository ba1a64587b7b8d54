// SPDX-License-Identifier: GPL-3.0-or-later
// The description writer: every kind of value unpack writes, written and
// read back by the reader itself (read_ini_file: the line source,
// split_line and the value rule of each keyword), gives back the value,
// with no warning.
#include "description_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "line_syntax.h"
#include "reader_fixture.h"

using namespace vortil;

namespace {

// The expected text shows the quoting rule: a value gets quotes only when it starts or ends with a
// blank or tab, or starts with ";" or a quote, so "a \"b\" ; c=d" is written bare while ";x" and
// "\"x\"" are wrapped. Remarks get "; " in front, and an empty value writes no line at all.
TEST(DescriptionWriter, WritesRemarksBlankLinesAndKeyValueLines) {
    DescriptionWriter w;
    w.remark("Unpacked; \"really\"");
    w.line("creator", "Me");
    w.line("misc", "");  // no line: "misc=" would carry nothing
    w.blank();
    w.line("songname", " Intro");
    w.line("songname", "Outro\t");
    w.line("songname", ";x");
    w.line("songname", "\"x\"");
    w.line("songname", "a \"b\" ; c=d");
    w.line("stack", hex_word(0xF000));
    w.line("areg", decimal(255));
    // 120 frames come out as 0:02.4, that is 2.4 seconds, which means 50 frames to the second.
    w.line("songlen", length_as_time(120));
    EXPECT_EQ(w.text(),
              "; Unpacked; \"really\"\n"
              "creator=Me\n"
              "\n"
              "songname=\" Intro\"\n"
              "songname=\"Outro\t\"\n"
              "songname=\";x\"\n"
              "songname=\"\"x\"\"\n"
              "songname=a \"b\" ; c=d\n"
              "stack=0xF000\n"
              "areg=255\n"
              "songlen=0:02.4\n");
}

// hex_word always gives "0x" and four upper-case digits, padding small words with zeros. decimal
// pads nothing and is not limited to 16 bits, as 65536 shows.
TEST(DescriptionWriter, NumbersAsWritten) {
    EXPECT_EQ(hex_word(0), "0x0000");
    EXPECT_EQ(hex_word(0x1B), "0x001B");
    EXPECT_EQ(hex_word(0xABCD), "0xABCD");
    EXPECT_EQ(decimal(0), "0");
    EXPECT_EQ(decimal(255), "255");
    EXPECT_EQ(decimal(65536), "65536");
}

// Reads a description the writer made; it must read without a fault or a
// warning.
void read_back(const DescriptionWriter& w, const std::function<void(const Model&)>& check) {
    // On any failure below, this prints the whole written description, so the line that failed to
    // read back can be seen.
    SCOPED_TRACE(w.text());
    Described d(w.text());
    // A fault stops the test here, before check would use the model the read left behind.
    ASSERT_EQ(d.result, 0) << d.printed.err;
    EXPECT_EQ(d.printed.err, "");
    check(*d.model);
}

// The texts cover edge blanks and tabs, remark and quote marks, "=", non-ASCII bytes and the empty
// text. Three of them are 199 bytes long, which is the largest value the reader accepts; the one
// starting with a blank is only that long without its quotes.
TEST(DescriptionWriter, TextsReadBack) {
    const std::string texts[] = {
        "Title", "Game over", "  two blanks first", "two blanks last  ", "\tTab", "Tab\t", " ",
        ";remark mark first", "\"quoted\"", "\"", "\"\"", "a\"b", "Tune ; old", "x=y", "=",
        "\xC4\xD6 UTF-8 \xE2\x99\xAA", std::string(199, 'n'), " " + std::string(198, 'n'),
        std::string(198, 'n') + ";", "",
    };
    for (const std::string& text : texts) {
        DescriptionWriter w;
        w.line("creator", text);
        w.line("misc", text);
        w.line("allsongname", text);
        // Song lines must follow a newsong, or the reader reports a fault, so one song is opened
        // before songname.
        w.line("newsong", decimal(0));
        w.line("songname", text);
        read_back(w, [&text](const Model& m) {
            EXPECT_EQ(m.AYhead.creator, text);
            EXPECT_EQ(m.AYhead.misc, text);
            EXPECT_EQ(m.ALL_SONG.name, text);
            EXPECT_EQ(m.SONG[0].name, text);
        });
    }
}

// Code file names are BASE-N.bin, BASE as the command line gave it.
TEST(DescriptionWriter, CodeFileNamesReadBack) {
    // The names include directory separators, a leading blank or tab, quote and remark marks, and
    // one of 198 bytes.
    const std::string names[] = {
        "GAME1-1.bin", "OUT/GAME1-128.bin", "music\\GAME1-2.bin", " lead-1.bin", "\tlead-1.bin",
        ";x-1.bin", "\"q-1.bin", "a \"b\" = c ; d-1.bin", std::string(190, 'n') + "-128.bin",
    };
    for (const std::string& name : names) {
        DescriptionWriter w;
        w.line("allcodename1", name);
        w.line("allcodestartaddr1", hex_word(0x8000));
        w.line("newsong", decimal(0));
        w.line("codename2", name);
        w.line("codestartaddr2", hex_word(0xC000));
        read_back(w, [&name](const Model& m) {
            // kNoFile is checked first so that a missing file never becomes an index into
            // filename_list.
            ASSERT_NE(m.SONG[0].code_name_poi[0], kNoFile);
            EXPECT_EQ(m.filename_list[m.SONG[0].code_name_poi[0]], name);
            EXPECT_EQ(m.SONG[0].code_name_poi[1], m.SONG[0].code_name_poi[0]);
            EXPECT_EQ(m.ALL_SONG.code_name[0], name);
        });
    }
}

TEST(DescriptionWriter, HexWordsReadBack) {
    // The words sit at the edges of a byte, of the sign bit and of 16 bits.
    for (const unsigned word : {0u, 1u, 0x1Bu, 0xFFu, 0x100u, 0x7FFFu, 0x8000u, 0xFFFEu, 0xFFFFu}) {
        const auto value = static_cast<uint16_t>(word);
        DescriptionWriter w;
        // Block keywords count from 1 and addr from 0, so allcodestartaddr16 lands in addr[15] and
        // codestartaddr4 in addr[3].
        for (const char* key : {"allstack", "alljpaddr", "allintaddr", "allcodestartaddr16"})
            w.line(key, hex_word(value));
        w.line("newsong", decimal(0));
        for (const char* key : {"stack", "jpaddr", "intaddr", "codestartaddr4"}) w.line(key, hex_word(value));
        read_back(w, [value](const Model& m) {
            EXPECT_EQ(m.ALL_SONG.sp, value);
            EXPECT_EQ(m.ALL_SONG.init, value);
            EXPECT_EQ(m.ALL_SONG.inter, value);
            EXPECT_EQ(m.ALL_SONG.addr[15], value);
            EXPECT_EQ(m.SONG[0].sp, value);
            EXPECT_EQ(m.SONG[0].init, value);
            EXPECT_EQ(m.SONG[0].inter, value);
            EXPECT_EQ(m.SONG[0].addr[3], value);
        });
    }
}

// Registers and versions are bytes, read leniently (areg) or strictly
// (loreg, the versions).
TEST(DescriptionWriter, DecimalsReadBack) {
    // The values have one, two and three digits, up to the largest byte.
    for (const unsigned byte : {0u, 1u, 9u, 10u, 99u, 100u, 254u, 255u}) {
        DescriptionWriter w;
        // fileversion fills version and playerversion fills req_version.
        for (const char* key : {"fileversion", "playerversion", "allareg", "allloreg"}) w.line(key, decimal(byte));
        w.line("newsong", decimal(0));
        for (const char* key : {"areg", "loreg"}) w.line(key, decimal(byte));
        read_back(w, [byte](const Model& m) {
            EXPECT_EQ(m.AYhead.version, byte);
            EXPECT_EQ(m.AYhead.req_version, byte);
            EXPECT_EQ(m.ALL_SONG.areg, byte);
            EXPECT_EQ(m.ALL_SONG.loreg, byte);
            EXPECT_EQ(m.SONG[0].areg, byte);
            EXPECT_EQ(m.SONG[0].loreg, byte);
        });
    }
    // Song numbers: newsong's value is not read, startsong's is.
    for (const unsigned song : {0u, 1u, 10u, 254u, 255u}) {
        DescriptionWriter w;
        // The 256 newsong lines open songs 0 to 255, and no_of_songs holds the number of the last
        // song, 255, rather than the count.
        for (unsigned s = 0; s < 256; ++s) w.line("newsong", decimal(s));
        w.line("startsong", decimal(song));
        read_back(w, [song](const Model& m) {
            EXPECT_EQ(m.AYhead.no_of_songs, 255);
            EXPECT_EQ(m.AYhead.first_song, song);
        });
    }
}

TEST(DescriptionWriter, LengthsReadBack) {
    // The frame counts run around one second (49, 50, 51), one minute (3000), and up to the
    // largest 16-bit count.
    for (const unsigned frames : {0u, 1u, 2u, 3u, 5u, 49u, 50u, 51u, 120u, 3000u, 9250u, 65534u, 65535u}) {
        const auto value = static_cast<uint16_t>(frames);
        DescriptionWriter w;
        w.line("allsonglen", length_as_time(value));
        w.line("allfadelen", length_as_time(value));
        w.line("newsong", decimal(0));
        w.line("songlen", length_as_time(value));
        w.line("fadelen", length_as_time(value));
        read_back(w, [value](const Model& m) {
            EXPECT_EQ(m.ALL_SONG.songlen, value);
            EXPECT_EQ(m.ALL_SONG.fadelen, value);
            EXPECT_EQ(m.SONG[0].songlen, value);
            EXPECT_EQ(m.SONG[0].fadelen, value);
        });
    }
}

}  // namespace
