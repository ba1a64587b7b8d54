// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection_report.h"

#include <cstdlib>

#include "escaping.h"
#include "format.h"
#include "length_text.h"
#include "messages.h"
#include "song_picture.h"

namespace vortil {

using msg::format;

namespace {

// Two lengths whose difference is at most kNear frames count as agreeing: they are "near" in
// difference() and not counted by lengths_differ.
constexpr int32_t kNear = emu::kFramesPerSecond;  // lengths this close agree

const char* const kStyle =
    "body{font:14px/1.4 sans-serif;margin:1em;color:#222}"
    "h1{font-size:1.4em}"
    "section.file{content-visibility:auto;contain-intrinsic-size:auto 900px;border-top:2px solid #889;"
    "margin-top:1.2em;padding-top:.4em}"
    "section.file h2{font-size:1.1em;margin:.2em 0}"
    ".texts{color:#555}"
    "pre{background:#f4f4f4;padding:.5em;overflow-x:auto;font-size:12px}"
    "table{border-collapse:collapse;margin:.4em 0}"
    "th,td{border:1px solid #ccd;padding:2px 6px;text-align:left;vertical-align:top}"
    "th{background:#eef}"
    "td.none{background:#fff3c4}td.near{background:#ddf5dd}td.far{background:#ffd2d2;font-weight:bold}"
    ".error{color:#b00}.warning{color:#a60}.note{color:#666}"
    "tr.picture td{border:0;padding:0 0 .6em 0}"
    "svg.picture{max-width:100%;height:auto}"
    ".unread{color:#b00}";


// The stored length against the suggested one: the class of its cell and
// its text.
struct Difference {
    const char* css;
    std::string text;
};
// Example: stored 3000, suggested 2900 gives d = -100, so the text is "-" followed by
// time_of(100), and the class is "far" when 100 > kNear. Equal lengths give "+" with time_of(0)
// and the class "near". With nothing suggested, the cell gets no class and the text "-".
Difference difference(uint16_t stored, const emu::SongLength& l) {
    if (l.suggested == emu::kNotFound) return {"", "-"};
    if (stored == 0) return {"none", msg::kReportNoneStored};
    const int32_t d = l.suggested - stored;
    const std::string text = (d < 0 ? "-" : "+") + time_of(std::abs(d));
    return {std::abs(d) > kNear ? "far" : "near", text};
}

}  // namespace

// The same rule as difference(): this is true exactly when that function would give the class
// "none" or "far", so the counts agree with the cell colours.
bool lengths_differ(uint16_t stored, const emu::SongLength& l) {
    return l.suggested != emu::kNotFound && (stored == 0 || std::abs(l.suggested - stored) > kNear);
}

// The title is escaped and used twice, for the title element and for the h1. The script listens in
// the capture phase (the final true), so failed loads of resources, whose error events do not
// bubble, are counted in data-errors too.
std::string report_head(const std::string& title) {
    return format("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width\">\n<title>%s</title>\n"
                  "<script>addEventListener('error',function(){var r=document.documentElement;"
                  "r.dataset.errors=(+r.dataset.errors||0)+1},true)</script>\n"
                  "<style>%s</style></head><body>\n<h1>%s</h1>\n",
                  xml_text(title).c_str(), kStyle, xml_text(title).c_str());
}

// Songs are numbered from 0, by their place in file.songs. Each song takes two rows: its data row,
// then a row holding its picture.
std::string report_file(const ReportFile& file, const emu::Caps& caps) {
    std::string out = "<section class=\"file\">\n<h2>" + xml_text(file.label) + "</h2>\n";
    out += format("<div class=\"texts\">%s %s &middot; %s %s</div>\n", msg::kReportAuthor, xml_text(file.author).c_str(),
                  msg::kReportMisc, xml_text(file.misc).c_str());
    out += format("<details><summary>%s</summary><pre>%s</pre></details>\n", msg::kReportListing,
                  xml_text(file.listing, true).c_str());
    out += "<table>\n<tr>";
    // The row built below has six cells, which must match these headings and the picture row's
    // colspan of 6.
    for (const char* heading : msg::kReportColumns) out += format("<th>%s</th>", heading);
    out += "</tr>\n";
    for (size_t s = 0; s < file.songs.size(); ++s) {
        const ReportSong& song = file.songs[s];
        const Difference diff = difference(song.stored, song.length);
        out += format("<tr class=\"song\"><td>%d</td><td>%s</td><td>%s</td>", static_cast<int>(s),
                      xml_text(song.name).c_str(),
                      song.stored == 0 ? msg::kReportNoneStored : time_of(song.stored).c_str());
        const std::string suggested =
            song.length.suggested == emu::kNotFound ? std::string("-") : time_of(song.length.suggested);
        out += format("<td>%s<br><small>%s</small></td>", suggested.c_str(),
                      xml_text(heard_text(song.length, caps)).c_str());
        out += format("<td class=\"%s\">%s</td><td>", diff.css, diff.text.c_str());
        // level_word serves both as the class, which picks the .error, .warning or .note colour,
        // and as the visible label.
        for (const Finding& f : song.findings)
            out += format("<div class=\"%s\">%s: %s</div>", level_word(f.level), level_word(f.level),
                          xml_text(f.text).c_str());
        out += "</td></tr>\n";
        // The class attribute is inserted only when the SVG starts exactly with "<svg ", so that
        // svg.picture scales it. Any other text, including an empty one, is placed unchanged.
        std::string svg = song.svg;
        const std::string open = "<svg ";
        if (svg.compare(0, open.size(), open) == 0) svg.insert(open.size(), "class=\"picture\" ");
        out += "<tr class=\"picture\"><td colspan=\"6\">" + svg + "</td></tr>\n";
    }
    return out + "</table>\n</section>\n";
}

std::string report_unread(const std::string& label) {
    return "<section class=\"file\">\n<h2>" + xml_text(label) + "</h2>\n<p class=\"unread\">" + msg::kReportUnread +
           "</p>\n</section>\n";
}

// The totals sentence is formatted first and then placed inside the closing markup. Differing
// songs are counted with the same noun as songs.
std::string report_tail(size_t files, size_t songs, size_t differing) {
    return format("<p id=\"totals\">%s</p>\n</body></html>\n",
                  format(msg::kReportTotals, msg::counted(files, msg::kFiles).c_str(),
                         msg::counted(songs, msg::kSongs).c_str(), msg::counted(differing, msg::kSongs).c_str())
                      .c_str());
}

}  // namespace vortil
