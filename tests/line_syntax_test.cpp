// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_syntax.h"

#include <gtest/gtest.h>

using namespace vortil;

namespace {

// A line split as the reader matches it: the key in lowercase (keys match
// keywords in any letter case), the value as written. 1 when the line
// carries a key and a value, else 0.
int split_lowered(std::string& key, std::string& value, std::string_view line) {
    // split_line fills k and v as views into line, so they are copied into owned strings before
    // returning. Any split other than kKeyValue, such as nothing or an unclosed quote, returns 0
    // and leaves key and value as they were.
    std::string_view k, v;
    if (split_line(line, k, v) != LineSplit::kKeyValue) return 0;
    key.assign(k);
    // Only the key is lowered. The value keeps its letter case, as the "key lowercased, value
    // kept" case checks.
    lower_it(key);
    value.assign(v);
    return 1;
}

// One row of the split table: name labels any failure, and result is what split_lowered must
// return.
struct SplitCase {
    const char* name;
    std::string line;
    int result;
    std::string key, value;  // checked only when result is 1
};

TEST(LineSyntax, SplitsLinesIntoKeyAndValue) {
    // A quoted value loses its quotes and whatever follows the closing one, so "\"  Intro  \" ; r"
    // gives "  Intro  ". A plain value keeps its trailing blanks and any remark text, losing only
    // a line end.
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
    // Key and value are compared only for rows expecting 1, since a 0 result leaves them unset.
    for (const SplitCase& c : cases) {
        std::string key, value;
        EXPECT_EQ(split_lowered(key, value, c.line), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(key, c.key) << c.name;
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

// Even when the line carries nothing, split_line still sets the key view; every row checks it.
// Empty quotes followed by more text, or quotes around one blank, still give kKeyValue.
TEST(LineSyntax, QuotesThatCarryNothing) {
    const struct {
        std::string line;
        LineSplit split;
        std::string key;
    } cases[] = {
        {"songname=\"Intro\n", LineSplit::kUnclosedQuote, "songname"},
        {"Misc = \"", LineSplit::kUnclosedQuote, "Misc"},
        {"songname=\"\"\n", LineSplit::kNothing, "songname"},
        {"songname=\"\" \" ok\n", LineSplit::kKeyValue, "songname"},
        {"songname=\" \"", LineSplit::kKeyValue, "songname"},
    };
    // The views point into c.line, which lives for the whole loop body.
    for (const auto& c : cases) {
        std::string_view key, value;
        EXPECT_EQ(split_line(c.line, key, value), c.split) << c.line;
        EXPECT_EQ(key, c.key) << c.line;
    }
}

// A 100000-byte value must come back whole. The remark line then hides "areg=5" behind 402 bytes
// of remark, so the remark must stay a remark across that length.
TEST(LineSyntax, LongLinesSplitWhole) {
    std::string long_value(100000, 'v');
    std::string key, value;
    ASSERT_EQ(split_lowered(key, value, "misc=" + long_value + "\n"), 1);
    EXPECT_EQ(value, long_value);
    // A long remark never turns into a live key.
    std::string remark = "; " + std::string(400, 'x') + " areg=5\n";
    EXPECT_EQ(split_lowered(key, value, remark), 0);
}

// The reader follows a line spread over reads with LineShape, fed in
// pieces; split_line runs it over the whole line. Wherever the line is cut,
// the pieces must give what split_line gives, and a line once dead must
// carry nothing.
TEST(LineSyntax, ShapeInPiecesAgreesWithSplitLine) {
    // These lines cover blank lines, remarks, empty keys and values, quotes that are closed,
    // unclosed, empty or repeated, and the bytes 0x1A and above 0x7F. None ends in LF, so each is
    // the whole text split_line sees.
    const std::string lines[] = {
        "", "   ", "\t", ";", "  ; x=1", "=", "==", " = ", "=5", "a=", "a= ", "a=;", "a = ;5",
        "key=value", " Key \t= \t value \t", "k=a=b", "k=Tune ; old", "k=\"", "k= \"abc",
        "k=\"\"", "k=\"\" ", "k=\"\"\"", "k=\"\" \" ok", "k=\" \"", "k=\"  x  \" ; r", "k=\"a\"b\"",
        "a\"b=\"c", "k;x=1", "#k=1", "k=\x1a", "k=\xC4\xD6", "k=\"v\"\"", "k=;\"x\"",
    };
    for (const std::string& line : lines) {
        std::string_view key, value;
        const LineSplit whole = split_line(line, key, value);
        // cut runs from 0 to the size inclusive, so an empty first piece and an empty last piece
        // are both fed.
        for (size_t cut = 0; cut <= line.size(); ++cut) {
            SCOPED_TRACE("'" + line + "' cut at " + std::to_string(cut));
            LineShape shape;
            shape.feed(line.data(), cut);
            // dead is read after the first piece only. Once dead, the rest of the line may not
            // bring it back, so the whole line must split to kNothing.
            const bool dead = shape.dead();
            shape.feed(line.data() + cut, line.size() - cut);
            EXPECT_EQ(shape.split(), whole);
            // carries() is true for kKeyValue and for kUnclosedQuote, false only for kNothing.
            EXPECT_EQ(shape.carries(), whole != LineSplit::kNothing);
            if (dead) {
                EXPECT_EQ(whole, LineSplit::kNothing);
            }
            if (whole == LineSplit::kKeyValue) {
                // key_start() and equals() are offsets into the whole line, not into the last
                // piece fed, so they index line directly.
                EXPECT_EQ(line.substr(shape.key_start(), key.size()), key);
                EXPECT_EQ(line[shape.equals()], '=');
            }
        }
        // One byte at a time, as the reader may get a line at worst.
        LineShape bytes;
        // c is a fresh one-byte copy each time, so every feed gets a separate one-byte buffer.
        for (char c : line) bytes.feed(&c, 1);
        EXPECT_EQ(bytes.split(), whole) << "'" << line << "' byte by byte";
    }
}

// The offset of the first byte from start that is not a blank or a line end; CR counts among them.
// A ';' there, text that runs out, or a start at the end gives kNothing.
TEST(LineSyntax, NonSpaceOffset) {
    EXPECT_EQ(get_non_space_offset("  a", 0), 2u);
    EXPECT_EQ(get_non_space_offset("a  b", 1), 3u);
    EXPECT_EQ(get_non_space_offset("  ;a", 0), kNothing);
    EXPECT_EQ(get_non_space_offset(" \t\n", 0), kNothing);
    EXPECT_EQ(get_non_space_offset(" \r", 0), kNothing);
    EXPECT_EQ(get_non_space_offset("ab", 2), kNothing);
}

// Only A to Z change. The neighbours '@' and '[' stay, and so do high bytes such as 0xC4.
TEST(LineSyntax, LowerChangesOnlyAtoZ) {
    std::string s = "AZaz@[`{09\xC4\xE4";
    lower_it(s);
    EXPECT_EQ(s, "azaz@[`{09\xC4\xE4");
}

// Values wrap modulo 65536: 65537 and 4294967297 both give 1, and -1 gives 0xFFFF. #A0012 keeps
// its low 16 bits, 0x0012 = 18. Hexadecimal takes #, $ or a lowercase 0x, and a prefix with no
// digits reads as 0. A blank before the text is allowed, but " #10" gives 0.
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
        EXPECT_EQ(read_number_text(c.text).value, c.value) << "'" << c.text << "'";
}

// What a number text holds besides its value: what the reader warns about.
TEST(LineSyntax, NumberTexts) {
    // fold lets 0X count as a hexadecimal prefix. Unfolded, "0X1F" reads as 0 with trailing text
    // and capital_x set; folded, it reads 31 with capital_x clear.
    const struct {
        std::string text;
        bool fold;
        uint16_t value;
        // trailing marks text after the number other than blanks or a ';' remark: "12  " and "12 ;
        // remark" have none, "12 x" has some. "0Xg" has no hex digit, so capital_x stays false.
        bool found, negative, capital_x, trailing;
        // magnitude is the size before wrapping, held at 0xFFFFFFFF: 99999999999 gives value
        // 0xE7FF, its remainder modulo 65536, but magnitude 0xFFFFFFFF. "-0" is not negative.
        uint32_t magnitude;
    } cases[] = {
        // text           fold   value   found  neg    0X     trail  magnitude
        {"12",            false, 12,     true,  false, false, false, 12},
        {"12abc",         false, 12,     true,  false, false, true,  12},
        {"12  ",          false, 12,     true,  false, false, false, 12},
        {"12 ; remark",   false, 12,     true,  false, false, false, 12},
        {"12 x",          false, 12,     true,  false, false, true,  12},
        {"0X1F",          false, 0,      true,  false, true,  true,  0},
        {"0X1F",          true,  31,     true,  false, false, false, 31},
        {"0Xg",           false, 0,      true,  false, false, true,  0},
        {"abc",           false, 0,      false, false, false, false, 0},
        {"#",             false, 0,      false, false, false, false, 0},
        {"0x",            false, 0,      false, false, false, false, 0},
        {"-1",            false, 0xFFFF, true,  true,  false, false, 1},
        {"-0",            false, 0,      true,  false, false, false, 0},
        {"65536",         false, 0,      true,  false, false, false, 65536},
        {"#A0012",        false, 18,     true,  false, false, false, 0xA0012},
        {"99999999999",   false, 0xE7FF, true,  false, false, false, 0xFFFFFFFF},
        {"$ 2a",          false, 42,     true,  false, false, false, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + (c.fold ? "' folded" : "'"));
        NumberText n = read_number_text(c.text, c.fold);
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.found, c.found);
        EXPECT_EQ(n.negative, c.negative);
        EXPECT_EQ(n.capital_x, c.capital_x);
        EXPECT_EQ(n.trailing, c.trailing);
        EXPECT_EQ(n.magnitude, c.magnitude);
    }
}

// pos is where the number starts in the key, 8 being the length of "codename". slot is the block
// number minus 1, and no number or 0 both give slot 0. 257 is refused rather than wrapped to 1,
// #11 is 17 and so refused, and a blank is allowed only before the number.
TEST(LineSyntax, BlockSlots) {
    const struct {
        std::string key;
        size_t pos;
        uint8_t slot;
    } cases[] = {
        // No number and 0 mean block 1; 1 to 16 are the blocks; decimal or hexadecimal.
        {"codename", 8, 0},     {"codename0", 8, 0},    {"codename1", 8, 0},  {"codename4", 8, 3},
        {"codename5", 8, 4},    {"codename16", 8, 15},  {"codename#3", 8, 2}, {"codename$10", 8, 15},
        {"codename0x0c", 8, 11}, {"codename 2", 8, 1},  {"codename007", 8, 6},
        {"CODENAME0X0C", 8, 11},  // keys are read in any letter case
        // Anything else is no block number: the key is no keyword.
        {"codename17", 8, kNoBlock},  {"codename257", 8, kNoBlock}, {"codename260", 8, kNoBlock},
        {"codename2x", 8, kNoBlock},  {"codenamex", 8, kNoBlock},   {"codename-1", 8, kNoBlock},
        {"codename#", 8, kNoBlock},   {"codename#11", 8, kNoBlock}, {"codename1 2", 8, kNoBlock},
    };
    for (const auto& c : cases) EXPECT_EQ(get_num_from_pos(c.key, c.pos), c.slot) << c.key;
}

// Apart from blanks around it, the whole text must be one number within limit. Signs, an uppercase
// 0X, a bare prefix, trailing text and overflow all fail, while leading zeros pass: 0x0000ff is
// 255.
TEST(LineSyntax, StrictNumbers) {
    const struct {
        std::string text;
        uint32_t limit;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"0", 255, true, 0},       {"255", 255, true, 255},  {" 17\t", 255, true, 17},
        {"#ff", 255, true, 255},   {"$0A", 255, true, 10},   {"0x7f", 255, true, 127},
        {"0x0000ff", 255, true, 255}, {"65535", 65535, true, 65535},
        {"256", 255, false, 0},    {"#100", 255, false, 0},  {"12abc", 255, false, 0},
        {"", 255, false, 0},       {"#", 255, false, 0},     {"0x", 255, false, 0},
        {"0X10", 255, false, 0},   {"-1", 255, false, 0},    {"+1", 255, false, 0},
        {"1 2", 255, false, 0},    {"99999999999999999999", 65535, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(read_strict_number(c.text, c.limit, value), c.ok) << "'" << c.text << "'";
        // value is compared only where reading succeeded.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << "'" << c.text << "'";
        }
    }
}

TEST(LineSyntax, Lengths) {
    const struct {
        std::string text;
        Fault result;
        uint16_t frames;
    } cases[] = {
        {"0", Fault::kNone, 0},             {"1000", Fault::kNone, 1000},
        {"#100", Fault::kNone, 256},        {"65535", Fault::kNone, 65535},
        {"3:05", Fault::kNone, 9250},       {"0:20", Fault::kNone, 1000},
        {"0:00.01", Fault::kNone, 1},       {"0:00.02", Fault::kNone, 1},
        {"0:00.03", Fault::kNone, 2},       {"0:00.1", Fault::kNone, 5},
        {"1:02.35", Fault::kNone, 3118},    {" 0:59.99 ", Fault::kNone, 3000},
        {"21:50.70", Fault::kNone, 65535},  {"00:01", Fault::kNone, 50},
        {"65536", Fault::kTooLong, 0},    {"21:50.71", Fault::kTooLong, 0},
        {"99:00", Fault::kTooLong, 0},
        {"3:75", Fault::kRefused, 0},  {"3:5", Fault::kRefused, 0},
        {":05", Fault::kRefused, 0},   {"1:05.", Fault::kRefused, 0},
        {"1:05.123", Fault::kRefused, 0}, {"1:05,5", Fault::kRefused, 0},
        {"1:2:03", Fault::kRefused, 0},  {"abc", Fault::kRefused, 0},
        {"20s", Fault::kRefused, 0},   {"-5", Fault::kRefused, 0},
        {"0x1:00", Fault::kRefused, 0}, {"1:0a", Fault::kRefused, 0},
    };
    for (const auto& c : cases) {
        uint16_t frames = 0;
        EXPECT_EQ(read_length(c.text, frames).fault(), c.result) << "'" << c.text << "'";
        // frames is compared only when no fault is expected.
        if (c.result == Fault::kNone) {
            EXPECT_EQ(frames, c.frames) << "'" << c.text << "'";
        }
    }
}

TEST(LineSyntax, LengthsAreTimesThatReadBackExactly) {
    // frames is unsigned so that frames <= 0xFFFF can end; a uint16_t counter would wrap to 0 and
    // loop for ever.
    for (unsigned frames = 0; frames <= 0xFFFF; ++frames) {
        uint16_t back = 0;
        const std::string text = length_as_time(static_cast<uint16_t>(frames));
        ASSERT_EQ(read_length(text, back).fault(), Fault::kNone) << text;
        ASSERT_EQ(back, frames) << text;
    }
    // Trailing fraction zeros are dropped: 120 frames is 2.4 s, printed "0:02.4", and 1 frame is
    // 0.02 s, printed "0:00.02".
    EXPECT_EQ(length_as_time(1000), "0:20");
    EXPECT_EQ(length_as_time(9250), "3:05");
    EXPECT_EQ(length_as_time(120), "0:02.4");
    EXPECT_EQ(length_as_time(1), "0:00.02");
    EXPECT_EQ(length_as_time(65535), "21:50.7");
}

// 0 prints as "none". Other lengths always show two fraction digits and the frame count, with
// "frame" singular for 1: 9255 frames is 185.1 s, printed "3:05.10".
TEST(LineSyntax, LengthsForPeopleGiveTimeAndFrames) {
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "none"},
        {1, "0:00.02 (1 frame)"},
        {1000, "0:20.00 (1000 frames)"},
        {9255, "3:05.10 (9255 frames)"},
        {65535, "21:50.70 (65535 frames)"},
    };
    for (const auto& [frames, text] : cases) EXPECT_EQ(length_with_frames(frames), text) << frames;
}

// A text as a description can carry it: line breaks become blanks, 0x1A
// bytes go, and the text is cut to 199 bytes after that.
TEST(LineSyntax, TextsChangedToWhatADescriptionCarries) {
    // cut_from is the length after the other changes when it exceeds 199, else 0. In "all three",
    // "line\r\nbreak" becomes "line break" (10 bytes) and the 0x1A goes, leaving 260 bytes cut to
    // 199 = 10 + 189. CR LF is one break, but LF CR is two.
    const std::string long_text(250, 'x');
    const struct {
        const char* name;
        std::string raw;
        std::string text;
        bool line_breaks, eof_bytes;
        size_t cut_from;
    } cases[] = {
        {"as it is", "Game over ; \"=", "Game over ; \"=", false, false, 0},
        {"empty", "", "", false, false, 0},
        {"199 bytes", std::string(199, 'y'), std::string(199, 'y'), false, false, 0},
        {"200 bytes", std::string(200, 'y'), std::string(199, 'y'), false, false, 200},
        {"LF, CR LF, CR, LF CR", "a\nb\r\nc\rd\n\re", "a b c d  e", true, false, 0},
        {"0x1A bytes", "\x1a" "a\x1a\x1a" "b", "ab", false, true, 0},
        {"all three", "line\r\nbreak\x1a" + long_text, "line break" + long_text.substr(0, 189), true, true, 260},
        {"cut after the changes", std::string(199, 'z') + "\x1a\x1a", std::string(199, 'z'), false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Carried carried = carryable(c.raw);
        EXPECT_EQ(carried.text, c.text);
        EXPECT_EQ(carried.line_breaks, c.line_breaks);
        EXPECT_EQ(carried.eof_bytes, c.eof_bytes);
        EXPECT_EQ(carried.cut_from, c.cut_from);
        // changed() must be true exactly when a line break was replaced, a 0x1A byte removed or
        // the text cut.
        EXPECT_EQ(carried.changed(), c.line_breaks || c.eof_bytes || c.cut_from != 0);
    }
}

}  // namespace
