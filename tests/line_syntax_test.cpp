#include "line_syntax.h"

#include <gtest/gtest.h>

using namespace vortil;

namespace {

struct SplitCase {
    const char* name;
    std::string line;
    int result;
    std::string key, value;  // checked only when result is 1
};

TEST(LineSyntax, SplitsLinesIntoKeyAndValue) {
    const SplitCase cases[] = {
        {"blanks around key and value", " AReg = 5\n", 1, "areg", "5"},
        {"inner blank stays in key", "all areg=5\n", 1, "all areg", "5"},
        {"tab is blank", "\tareg\t=\t7\n", 1, "areg", "7"},
        {"empty key", "  =5\n", 1, "", "5"},
        {"empty line", "\n", 0, "", ""},
        {"blank line", "   \t \n", 0, "", ""},
        {"remark line", "; creator=x\n", 0, "", ""},
        {"remark after blanks", "   ;x=1\n", 0, "", ""},
        {"hash is no remark", "#key=1\n", 1, "#key", "1"},
        {"no equals", "creator Me\n", 0, "", ""},
        {"semicolon inside key", "abc ; x=1\n", 1, "abc ; x", "1"},
        {"nothing after equals", "areg=\n", 0, "", ""},
        {"blanks after equals", "areg=   \n", 0, "", ""},
        {"remark as value", "areg= ;5\n", 0, "", ""},
        {"second equals in value", "misc=a=b\n", 1, "misc", "a=b"},
        {"trailing blanks stay", "songname=Intro   \n", 1, "songname", "Intro   "},
        {"remark joins plain value", "songname=Tune ; old\n", 1, "songname", "Tune ; old"},
        {"quoted keeps blanks, drops remark", "songname=\"  Intro  \" ; r\n", 1, "songname", "  Intro  "},
        {"empty quotes", "songname=\"\"\n", 0, "", ""},
        {"lone quote", "songname=\"abc\n", 0, "", ""},
        {"three quotes", "misc=\"a\"b\"\n", 1, "misc", "a\"b"},
        {"quoted without line end", "misc=\"x y\"", 1, "misc", "x y"},
        // Only a line end is ever removed from a plain value.
        {"last line without LF", "areg=12", 1, "areg", "12"},
        {"last line, trailing blanks", "areg=12  ", 1, "areg", "12  "},
        {"last line, one character", "areg=7", 1, "areg", "7"},
        {"key lowercased, value kept", "SongName=MiXeD\n", 1, "songname", "MiXeD"},
        {"high bytes kept", "misc=\xC4\xD6\n", 1, "misc", "\xC4\xD6"},
    };
    for (const SplitCase& c : cases) {
        std::string key, value;
        EXPECT_EQ(get_useful_strings(key, value, c.line), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(key, c.key) << c.name;
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST(LineSyntax, LongLinesSplitWhole) {
    std::string long_value(100000, 'v');
    std::string key, value;
    ASSERT_EQ(get_useful_strings(key, value, "misc=" + long_value + "\n"), 1);
    EXPECT_EQ(value, long_value);
    // A long remark never turns into a live key.
    std::string remark = "; " + std::string(400, 'x') + " areg=5\n";
    EXPECT_EQ(get_useful_strings(key, value, remark), 0);
}

TEST(LineSyntax, NonSpaceOffset) {
    EXPECT_EQ(get_non_space_offset("  a", 0), 2u);
    EXPECT_EQ(get_non_space_offset("a  b", 1), 3u);
    EXPECT_EQ(get_non_space_offset("  ;a", 0), kNothing);
    EXPECT_EQ(get_non_space_offset(" \t\n", 0), kNothing);
    EXPECT_EQ(get_non_space_offset(" \r", 0), kNothing);
    EXPECT_EQ(get_non_space_offset("ab", 2), kNothing);
}

TEST(LineSyntax, LowerChangesOnlyAtoZ) {
    std::string s = "AZaz@[`{09\xC4\xE4";
    lower_it(s);
    EXPECT_EQ(s, "azaz@[`{09\xC4\xE4");
}

TEST(LineSyntax, Numbers) {
    const struct {
        std::string text;
        uint16_t value;
    } cases[] = {
        {"", 0},        {"12abc", 12},   {"abc", 0},        {"-1", 0xFFFF},    {"65536", 0},
        {"65537", 1},   {"  +42", 42},   {"\t\n7", 7},      {"4294967297", 1}, {"#1F", 31},
        {"$1f", 31},    {"0x1F", 31},    {"0x1f", 31},      {"0X1F", 0},       {"#", 0},
        {"$", 0},       {"0x", 0},       {"0", 0},          {"#A0012", 18},    {"$-1", 0xFFFF},
        {" #10", 0},    {"#0x10", 16},   {"$ 2a", 42},      {"#g", 0},         {"#   ", 0},
        {"0x8000", 0x8000}, {"#123456789ABCDEF", 0xCDEF}, {"$+ff", 255}, {"0xx", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint16_t>(atoi_plus(c.text)), c.value) << "'" << c.text << "'";
}

TEST(LineSyntax, BlockSlots) {
    const struct {
        std::string key;
        size_t pos;
        uint8_t slot;
    } cases[] = {
        {"codename", 8, 0},   {"codename1", 8, 0},  {"codename4", 8, 3}, {"codename0", 8, 0},
        {"codename5", 8, 0},  {"codename#3", 8, 2}, {"codename257", 8, 0}, {"codename260", 8, 3},
        {"codename2x", 8, 1}, {"codenamex", 8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(get_num_from_pos(c.key, c.pos), c.slot) << c.key;
}

}  // namespace
