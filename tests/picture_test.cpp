// SPDX-License-Identifier: GPL-3.0-or-later
// Song pictures and the collection report: /measure /svg=DIR against golden
// SVGs (the demo's songs, a crafted looping tune), every SVG well-formed
// XML (xmllint), and /report's page opened in headless Chromium: its
// rendered DOM and a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "song_picture.h"
#include "test_support.h"

namespace {

// A program on PATH, or "" when there is none.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && support::exists(dir + "/" + name)) return dir + "/" + name;
    return "";
}

// A tool a test needs: missing, the test fails under CI (which must have
// it) and is skipped elsewhere, saying why in both cases.
#define NEED_TOOL(variable, name, package)                                                              \
    const std::string variable = on_path(name);                                                         \
    if (variable.empty()) {                                                                             \
        const std::string why = std::string(name) + " is missing: run scripts/deps test (package " +    \
                                package + ")";                                                          \
        if (std::getenv("CI") != nullptr) FAIL() << why;                                                \
        GTEST_SKIP() << why;                                                                            \
    }

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The demo built as GAME1.ay, and the picture tune described as
// picture.ini with a stored length far from its loop (0:05 against
// 0:01.22) and a name that needs escaping (markup, a Latin-1 byte).
struct Songs {
    Songs() {
        support::write_demo(dir.path(), "");
        EXPECT_EQ(support::run_vortil(dir.path(), {"GAME1"}).status, 0);
        const std::string pasmo = PASMO_PROGRAM;
        EXPECT_EQ(pasmo.find("NOTFOUND"), std::string::npos) << "pasmo is needed: run scripts/deps test";
        const std::string fixtures = support::source_dir() + "/tests/fixtures/emu/";
        for (const char* name : {"picture.asm", "tone_player.inc"})
            support::write_file(dir / name, support::read_file(fixtures + name));
        const support::Run run = support::run_program(dir.path(), {pasmo, "--bin", "picture.asm", "picture.bin"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        support::write_file(dir / "picture.ini",
                            "creator=Tests\nnewsong=1\nsongname=pic <&> \xE9\ncodename1=picture.bin\n"
                            "codestartaddr1=0x8000\nstack=0xF000\njpaddr=0x8000\nintaddr=0x8003\nsonglen=0:05\n");
    }
    support::TempDir dir;
};

const char* const kPictures[] = {"GAME1-0.svg", "GAME1-1.svg", "GAME1-2.svg", "picture-0.svg"};

TEST(SongPictures, MatchTheGoldenFilesAndParse) {
    Songs songs;
    support::TempDir pictures;
    const support::Run run =
        support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + pictures.path(), "GAME1.ay", "picture.ini"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pictures.entries(), std::vector<std::string>(std::begin(kPictures), std::end(kPictures)));
    const std::string golden = support::source_dir() + "/tests/golden/pictures/";
    const bool update = std::getenv("VORTIL_UPDATE_GOLDEN") != nullptr;
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const std::string svg = support::read_file(pictures / name);
        EXPECT_LT(svg.size(), 40000u);
        if (update) support::write_file(golden + name, svg);
        EXPECT_EQ(svg, support::read_file(golden + name)) << "VORTIL_UPDATE_GOLDEN=1 rewrites the golden files";
    }
    // What the crafted tune's picture must show: its loop from 0:00.42
    // with each repetition, the stored length, noise, an envelope and the
    // beeper, and its name escaped.
    const std::string tune = support::read_file(pictures / "picture-0.svg");
    for (const char* part : {"loop from 0:00.42, every 0:00.8", "stored length 0:05", ">beep<", "fill=\"#e07b00\" d=\"M",
                             "fill=\"#8e44ad\" d=\"M", "pic &lt;&amp;&gt; \xC3\xA9"})
        EXPECT_NE(tune.find(part), std::string::npos) << part;
    const size_t repeats = tune.find("stroke-dasharray=\"3,3\"");
    ASSERT_NE(repeats, std::string::npos);
    // 0:00.42 + k * 0:00.8 up to 0:06.3, the picture's end: 7 marks.
    EXPECT_EQ(count_of(tune.substr(repeats, tune.find('\n', repeats) - repeats), "M"), 7)
        << "each repetition of the period";

    NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    for (const char* name : kPictures) {
        const support::Run parsed = support::run_program(pictures.path(), {xmllint, "--noout", name});
        EXPECT_EQ(parsed.status, 0) << name << ": " << parsed.err;
        EXPECT_EQ(parsed.err, "");
    }
}

// A picture never replaces a file: the second run says so, fails, and
// leaves what was there.
TEST(SongPictures, NeverOverwritten) {
    Songs songs;
    support::TempDir pictures;
    support::write_file(pictures / "GAME1-1.svg", "mine");
    const support::Run run =
        support::run_vortil(songs.dir.path(), {"/measure", "/svg=" + pictures.path(), "GAME1.ay"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("GAME1-1.svg: picture not written: "), std::string::npos) << run.err;
    EXPECT_EQ(support::read_file(pictures / "GAME1-1.svg"), "mine");
    EXPECT_TRUE(support::exists(pictures / "GAME1-0.svg"));
    EXPECT_TRUE(support::exists(pictures / "GAME1-2.svg"));
    EXPECT_EQ(count_of(run.out, "loops from"), 3) << "the lengths are still told";
}

// Texts from files become well-formed XML whatever their bytes.
TEST(SongPictures, XmlText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
        {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
        {"\xC3\xA9", "\xC3\xA9"},        // UTF-8 kept
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // Latin-1 made UTF-8
        {"\x85", "\\x85"},                // a C1 control
        {"\xC2\x85", "\xC3\x82\\x85"},  // not UTF-8 as XML takes it: Latin-1, its control escaped
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\\x80"},  // a surrogate is no UTF-8
        {"\xEF\xBF\xBF", "\xC3\xAF\xC2\xBF\xC2\xBF"},  // nor U+FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(vortil::xml_text(c.in), c.out) << c.in;
}

// song_svg alone, on timelines made up: the marks it chooses and its size.
TEST(SongPictures, DrawnFromATimeline) {
    using vortil::emu::FrameSound;
    auto timeline = [](int32_t frames, bool busy) {
        vortil::emu::SongTimeline t;
        for (int32_t f = 0; f < frames; ++f) {
            FrameSound s;
            for (size_t c = 0; c < 3; ++c) {
                // Busy: every frame another level, pitch and kind, on every channel.
                s.level[c] = static_cast<uint8_t>(busy ? (f * 7 + static_cast<int32_t>(c) * 5) % 16 : 15);
                s.flags[c] = static_cast<uint8_t>(busy ? 1 + (f + static_cast<int32_t>(c)) % 15 : 1);
                s.tone[c] = static_cast<uint16_t>(busy ? 8 + (f * 97) % 4000 : 200);
            }
            s.beeper_changes = static_cast<uint16_t>(busy ? f % 300 : 0);
            t.frames.push_back(s);
        }
        return t;
    };
    vortil::PictureOf what;
    what.label = "x.ay";
    what.name = "x";

    // A period of one frame over minutes: a band, not a mark per period.
    what.length.heard = vortil::emu::Heard::kLoop;
    what.length.loop_start = 50;
    what.length.loop_frames = 1;
    what.stored = 0;
    what.frames = 3000;
    std::string svg = vortil::song_svg(what, timeline(3000, false));
    EXPECT_NE(svg.find("fill-opacity=\"0.15\""), std::string::npos);
    EXPECT_EQ(svg.find("stroke-dasharray=\"3,3\""), std::string::npos);
    EXPECT_NE(svg.find("no stored length"), std::string::npos);
    EXPECT_EQ(svg.find("#c2009a"), std::string::npos) << "no stored length mark";
    EXPECT_EQ(svg.find(">beep<"), std::string::npos) << "no beeper lane without the beeper";

    // A run the CPU time cut: what was not run is greyed, and said.
    what.length = {};
    what.length.heard = vortil::emu::Heard::kBudget;
    what.stored = 500;
    what.frames = 500;
    vortil::emu::SongTimeline cut = timeline(100, false);
    cut.cut = true;
    svg = vortil::song_svg(what, cut);
    EXPECT_NE(svg.find("stopped at 0:02 (CPU time)"), std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"192\" y=\"70\" width=\"592\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("stored length 0:10"), std::string::npos);

    // The longest song, its every frame unlike the one before, drawn whole:
    // still tens of KB (about 17 KB).
    what.length = {};
    what.length.heard = vortil::emu::Heard::kEnd;
    what.length.end_frame = 0xFFFF - 100;
    what.frames = 0xFFFF;
    svg = vortil::song_svg(what, timeline(0xFFFF, true));
    EXPECT_LT(svg.size(), 64000u) << svg.size();
    EXPECT_NE(svg.find(">20:00<"), std::string::npos) << "the axis in minutes";
    EXPECT_NE(svg.find(">beep<"), std::string::npos);
}

// The page is named first and must be one: an AY file named first by
// mistake is left as it was.
TEST(ReportProgram, RefusesAFirstNameThatIsNoPage) {
    Songs songs;
    const std::string before = support::read_file(songs.dir / "GAME1.ay");
    const support::Run run = support::run_vortil(songs.dir.path(), {"/report", "GAME1.ay", "picture.ini"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "vortil: /report writes an HTML page first: vortil /report OUT.html NAME... (GAME1.ay does not end in "
              ".html or .htm)\n");
    EXPECT_EQ(support::read_file(songs.dir / "GAME1.ay"), before);
}

#ifndef _WIN32
// The page of the demo and the picture tune in a real browser: one row and
// one picture per song, no error, and a screenshot with something on it.
TEST(ReportProgram, OpensInABrowser) {
    Songs songs;
    const support::Run run = support::run_vortil(songs.dir.path(), {"/report", "page.html", "GAME1.ay", "picture.ini"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "vortil: page.html: 2 files, 4 songs\n");
    const std::string page = support::read_file(songs.dir / "page.html");
    EXPECT_NE(page.find("<pre>GAME1.ay\n  size: "), std::string::npos) << "what /info lists, line by line";
    EXPECT_EQ(page.find("http://", page.find("<body>")), page.find("http://www.w3.org/2000/svg"))
        << "nothing from elsewhere";
    EXPECT_EQ(count_of(page, "<td class=\"far\">"), 1) << "the picture tune's stored 0:05 against 0:01.22";

    NEED_TOOL(chromium, "chromium", "chromium");
    const std::vector<std::string> browser = {chromium,      "--headless",          "--no-sandbox",
                                              "--disable-gpu", "--window-size=1000,900", "--virtual-time-budget=3000",
                                              "--enable-logging=stderr", "--v=0",
                                              "--user-data-dir=" + songs.dir.path() + "/profile"};
    std::vector<std::string> dump = browser;
    dump.push_back("--dump-dom");
    dump.push_back("file://" + songs.dir.path() + "/page.html");
    const support::Run dom = support::run_program(songs.dir.path(), dump);
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(count_of(dom.out, "<tr class=\"song\">"), 4);
    EXPECT_EQ(count_of(dom.out, "<svg class=\"picture\""), 4);
    EXPECT_EQ(count_of(dom.out, "</svg>"), 4);
    EXPECT_NE(dom.out.find("id=\"totals\""), std::string::npos) << "the page was read to its end";
    EXPECT_EQ(dom.out.find("data-errors"), std::string::npos) << "errors in the page";
    EXPECT_EQ(dom.err.find(":CONSOLE"), std::string::npos) << dom.err;

    std::vector<std::string> shot = browser;
    shot.push_back("--screenshot=" + songs.dir.path() + "/page.png");
    shot.push_back("file://" + songs.dir.path() + "/page.html");
    ASSERT_EQ(support::run_program(songs.dir.path(), shot).status, 0);
    NEED_TOOL(pngtopnm, "pngtopnm", "netpbm");
    const support::Run pixels = support::run_program(songs.dir.path(), {pngtopnm, "page.png"});
    ASSERT_EQ(pixels.status, 0) << pixels.err;
    // A binary PPM: "P6", width, height, 255, then RGB bytes.
    std::istringstream header(pixels.out);
    std::string magic;
    int width = 0, height = 0, most = 0;
    header >> magic >> width >> height >> most;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 1000);
    const size_t data = static_cast<size_t>(header.tellg()) + 1;
    ASSERT_EQ(pixels.out.size(), data + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::set<std::string> colours;
    size_t dark = 0;
    for (size_t at = data; at < pixels.out.size(); at += 3) {
        const std::string rgb = pixels.out.substr(at, 3);
        colours.insert(rgb);
        const auto r = static_cast<unsigned char>(rgb[0]);
        if (r < 128) ++dark;
    }
    EXPECT_GT(colours.size(), 20u) << "text and pictures";
    EXPECT_GT(dark, static_cast<size_t>(width * height / 50)) << "ink on at least 2% of the screen";
}
#endif

}  // namespace
