// SPDX-License-Identifier: GPL-3.0-or-later
// The report layer's warning sink and how names from inputs are shown.
#include "warnings.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace vortil;
using namespace std::string_literals;

namespace {

// The cases expect C0 controls (tab, CR and LF included), DEL, and any byte from 0x80 to 0x9F that
// is not inside a valid UTF-8 character, including both bytes of a C1 control written as UTF-8, to
// become \xHH in upper-case hex. Valid UTF-8 stays as it is, and so do Latin-1 bytes from 0xA0 up.
TEST(ControlsEscaped, OnlyWhatATerminalTakesAsAControl) {
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"printable ASCII", "GAME1-2.bin ;\"\\ ok", "GAME1-2.bin ;\"\\ ok"},
        {"empty", "", ""},
        {"tab, CR, LF", "a\tb\rc\nd", "a\\x09b\\x0Dc\\x0Ad"},
        {"an escape sequence", "\x1B[2Jred", "\\x1B[2Jred"},
        {"NUL and BEL", "a\0b\x07"s, "a\\x00b\\x07"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"UTF-8 letters", "M\xC3\xBCsik \xE2\x82\xAC \xF0\x9F\x8E\xB5", "M\xC3\xBCsik \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        // Continuation bytes 0x80 to 0x9F inside UTF-8 characters are theirs.
        {"UTF-8 with low continuation bytes", "\xC4\x9B \xE2\x80\x9C", "\xC4\x9B \xE2\x80\x9C"},
        {"a C1 control as UTF-8", "a\xC2\x9B" "31m", "a\\xC2\\x9B31m"},
        {"a C1 control as a single byte", "a\x9B" "31m", "a\\x9B31m"},
        {"Latin-1 letters stay", "M\xFCsik \xE9t\xE9", "M\xFCsik \xE9t\xE9"},
        {"a stray continuation byte", "\x80x", "\\x80x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controls_escaped(c.in), c.out);
    }
}

// Standard output: the bytes on a pipe, the one escaping on a terminal.
TEST(OnStdout, BytesOnAPipeEscapedOnATerminal) {
    // The name holds a tab, an escape sequence ended by BEL, a C1 control as UTF-8 and a UTF-8
    // letter, so each escaping rule meets a byte.
    const std::string name = "a\tb\x1B]0;t\x07\xC2\x9B\xC3\xBC";
    EXPECT_EQ(on_stdout(name, false), name);
    // On a terminal the result equals controls_escaped with its second argument true; the next
    // line shows this form leaves the tab as it is, where the one-argument form above gives \x09.
    EXPECT_EQ(on_stdout(name, true), controls_escaped(name, true));
    EXPECT_EQ(on_stdout(name, true), "a\tb\\x1B]0;t\\x07\\xC2\\x9B\xC3\xBC");
}

// JSON strings give the bytes back: UTF-8 as it is, each byte of no valid
// UTF-8 as \udcXX (surrogateescape), the rest as JSON escapes it.
TEST(JsonString, Utf8StaysOtherBytesAsSurrogates) {
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"ASCII", "GAME1.ay", "\"GAME1.ay\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"controls and DEL", "a\tb\x1B\x7F\0"s, "\"a\\u0009b\\u001b\\u007f\\u0000\""},
        {"UTF-8 of 2, 3 and 4 bytes", "m\xC3\xBAsica \xE2\x82\xAC \xF0\x9F\x8E\xB5",
         "\"m\xC3\xBAsica \xE2\x82\xAC \xF0\x9F\x8E\xB5\""},
        {"a C1 control as UTF-8 is UTF-8", "\xC2\x9B", "\"\xC2\x9B\""},
        {"Latin-1 bytes", "M\xFCsik", "\"M\\udcfcsik\""},
        {"a stray continuation byte", "\x80x", "\"\\udc80x\""},
        {"a cut sequence, then ASCII", "\xE2\x82" "A", "\"\\udce2\\udc82A\""},
        {"a sequence cut by the end", "a\xF0\x9F\x8E", "\"a\\udcf0\\udc9f\\udc8e\""},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "\"\\udcc0\\udcaf\\udce0\\udc80\\udcaf\""},
        {"a surrogate in UTF-8", "\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
        {"the highest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        {"0xFF and 0xFE", "\xFF\xFE", "\"\\udcff\\udcfe\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_string(c.in), c.out);
    }
}

TEST(WarningsSink, OneCountForLinesAndWholeFiles) {
    const std::string too_many = "more than 100 warnings; the rest are not shown";
    const struct {
        const char* name;
        // All at() warnings come before all about() ones, so in the mixed case the 101st warning
        // is an about() and the closing line takes that form.
        int at_lines, about_file;  // warnings given, in this order
        size_t lines;              // printed
        std::string last;
    } cases[] = {
        {"none", 0, 0, 0, ""},
        {"100 at lines", 100, 0, 100, "D.ini:100: warning: w"},
        {"101 at lines", 101, 0, 101, "D.ini:101: warning: " + too_many},
        {"60 at lines, 60 about the file", 60, 60, 101, "vortil: D.ini: warning: " + too_many},
        {"1000 about the file", 0, 1000, 101, "vortil: D.ini: warning: " + too_many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Warnings warnings("D.ini", support::console());
        const support::Printed p = support::printed_by([&] {
            // Line numbers start at 1, so the 101st at() warning's line number, 101, goes on the
            // closing line.
            for (int i = 1; i <= c.at_lines; ++i) warnings.at(static_cast<unsigned long>(i), "w");
            for (int i = 0; i < c.about_file; ++i) warnings.about("w");
        });
        EXPECT_EQ(p.out, "");
        // count() reports every warning given, including those past the limit that print nothing:
        // 1000 about() calls count 1000 though only 101 lines appear.
        EXPECT_EQ(warnings.count(), c.at_lines + c.about_file);
        size_t lines = 0;
        std::string last;
        // Counts only text ended by a newline and keeps the last such line; empty output leaves
        // lines at 0 and last empty.
        for (size_t start = 0, end; (end = p.err.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
            last = p.err.substr(start, end - start);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(last, c.last);
    }
}

TEST(WarningsSink, NamesAndTextsShowNoControlBytes) {
    Warnings warnings("a\x1B]0;title\x07.ini", support::console());
    const support::Printed p = support::printed_by([&] {
        warnings.at(3, "song \x1B[31m");
        warnings.about("\xC2\x9B");
    });
    // An at() warning prints as name:line: warning: text, and an about() one as vortil: name:
    // warning: text, with the file name and both texts escaped to \xHH as in the ControlsEscaped
    // cases.
    EXPECT_EQ(p.err,
              "a\\x1B]0;title\\x07.ini:3: warning: song \\x1B[31m\n"
              "vortil: a\\x1B]0;title\\x07.ini: warning: \\xC2\\x9B\n");
}

}  // namespace
