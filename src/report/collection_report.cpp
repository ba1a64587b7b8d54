// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection_report.h"

#include <algorithm>
#include <cstdlib>

#include "escaping.h"
#include "format.h"
#include "length_agreement.h"
#include "length_text.h"
#include "messages.h"
#include "song_picture.h"

namespace vortil {

using msg::format;

namespace {

// A difference of exactly kNear still counts as near: both difference() and lengths_differ() test
// with a strict greater-than.
constexpr int32_t kNear = emu::kFramesPerSecond;  // lengths this close agree

// The body is a flex column so that `order` can move things. The h1 and #origin (order -2) and the
// #top summary (order -1), which report_tail writes after every file section, are shown above the
// sections. content-visibility:auto on each section lets the browser skip rendering sections that
// are off screen in a long report.
const char* const kStyle =
    "body{font:14px/1.4 sans-serif;margin:1em;color:#222;display:flex;flex-direction:column}"
    "h1{font-size:1.4em;order:-2}"
    "#top{order:-1}"
    "section.file{content-visibility:auto;contain-intrinsic-size:auto 900px;border-top:2px solid #889;"
    "margin-top:1.2em;padding-top:.4em}"
    "section.file h2{font-size:1.1em;margin:.2em 0}"
    ".texts{color:#555}"
    "pre{background:#f4f4f4;padding:.5em;overflow-x:auto;font-size:12px}"
    "table{border-collapse:collapse;margin:.4em 0;table-layout:fixed;width:100%}"
    "th,td{border:1px solid #ccd;padding:2px 6px;text-align:left;vertical-align:top;overflow-wrap:anywhere}"
    "th{background:#eef}"
    "col.number{width:4.5em}col.name{width:17%}col.stored{width:14%}col.measured{width:27%}col.difference{width:8em}"
    "col.songs,col.count{width:7em}"
    "td.none,td.near{font-weight:normal}td.far{font-weight:bold}"
    "td.agrees{background:#d4f2d4}td.missing{background:#fff0b8}td.short{background:#ffc4c4;font-weight:bold}"
    "td.far.length{background:#ffdcb0;font-weight:bold}td.unsure{background:#dde6f5;color:#345}"
    "td.length small{display:block;font-weight:normal}"
    "ul.warnings{margin:.3em 0;padding-left:1.4em;color:#a60}"
    "tr.look td:first-child{border-left:4px solid #c33}"
    ".error{color:#b00}.warning{color:#a60}.note{color:#666}"
    "tr.picture td{border:0;padding:0 0 .6em 0}"
    "svg.picture{width:100%;height:auto}"
    ".unread{color:#b00}"
    "#origin{order:-2;color:#345}#interrupted{color:#b00;font-weight:bold}ul#problems,ul.records{color:#b00}"
    "td.unknown{color:#666;font-style:italic}"
    "#index tr.group th{background:#dde3f0;font-weight:bold;padding-top:.5em}"
    "#index td.off{text-align:right}"
    "#controls{margin:.4em 0}#controls label{margin-right:1em;white-space:nowrap}";

// The stored length against the suggested one: the class of its cell and
// its text.
struct Difference {
    const char* css;
    std::string text;
};
// Three cases, tested in order. No suggestion gives an empty class and "-". No stored length (0)
// gives "none". Otherwise d is suggested minus stored, so a stored length longer than the
// suggestion prints with a minus sign. For example, suggested 10 frames under stored gives d =
// -10, text "-" plus time_of(10), and class "near" unless 10 exceeds kNear.
Difference difference(uint16_t stored, const emu::SongLength& l) {
    if (l.suggested == emu::kNotFound) return {"", "-"};
    if (stored == 0) return {"none", msg::kReportNoneStored};
    const int32_t d = l.suggested - stored;
    const std::string text = (d < 0 ? "-" : "+") + time_of(std::abs(d));
    return {std::abs(d) > kNear ? "far" : "near", text};
}

}  // namespace

// True exactly when difference() would give the class "none" or "far", so the index counts agree
// with the cells that report_file marks.
bool lengths_differ(uint16_t stored, const emu::SongLength& l) {
    return l.suggested != emu::kNotFound && (stored == 0 || std::abs(l.suggested - stored) > kNear);
}

// The inline script counts every error event on the page into data-errors on the root element. It
// listens in the capture phase, so failed resource loads, which do not bubble, are counted too.
// The title is escaped once for <title> and once for <h1>; an empty origin leaves out the #origin
// paragraph.
std::string report_head(const std::string& title, const std::string& origin) {
    std::string out = format("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width\">\n<title>%s</title>\n"
                  "<script>addEventListener('error',function(){var r=document.documentElement;"
                  "r.dataset.errors=(+r.dataset.errors||0)+1},true)</script>\n"
                  "<style>%s</style></head><body>\n<h1>%s</h1>\n",
                  xml_text(title).c_str(), kStyle, xml_text(title).c_str());
    if (!origin.empty()) out += "<p id=\"origin\">" + xml_text(origin) + "</p>\n";
    return out;
}

namespace {

// The id "file-N" is the anchor that each index row in report_tail links to, so both must use the
// same number.
std::string section_start(size_t number, const std::string& label) {
    return format("<section class=\"file\" id=\"file-%zu\">\n<h2>", number) + xml_text(label) + "</h2>\n";
}

}  // namespace

// Builds one file's section. It holds the author/misc line, any warnings and record problems, the
// listing folded in <details>, then a six-column song table. Each song row may be followed by a
// picture row spanning all six columns.
std::string report_file(const ReportFile& file, const emu::Caps& caps) {
    std::string out = section_start(file.number, file.label);
    out += format("<div class=\"texts\">%s %s &middot; %s %s</div>\n", msg::kReportAuthor, xml_text(file.author).c_str(),
                  msg::kReportMisc, xml_text(file.misc).c_str());
    if (!file.warnings.empty()) {
        out += format("<ul class=\"warnings\"><li>%s</li>", msg::kReportWarnings);
        for (const std::string& w : file.warnings) out += "<li>" + xml_text(w) + "</li>";
        out += "</ul>\n";
    }
    if (!file.record_problems.empty()) {
        out += "<ul class=\"records\">";
        for (const std::string& p : file.record_problems) out += "<li>" + xml_text(p) + "</li>";
        out += "</ul>\n";
    }
    out += format("<details><summary>%s</summary><pre>%s</pre></details>\n", msg::kReportListing,
                  xml_text(file.listing, true).c_str());
    // The six <col> entries must match the headings in msg::kReportColumns and the six cells
    // written per song row.
    out += "<table class=\"songs\">\n<colgroup><col class=\"number\"><col class=\"name\"><col class=\"stored\">"
           "<col class=\"measured\"><col class=\"difference\"><col></colgroup>\n<tr>";
    for (const char* heading : msg::kReportColumns) out += format("<th>%s</th>", heading);
    out += "</tr>\n";
    bool pictures_missing = false;
    for (size_t s = 0; s < file.songs.size(); ++s) {
        const ReportSong& song = file.songs[s];
        const std::string stored = song.stored == 0 ? msg::kReportNoneStored : time_of(song.stored);
        // The first cell is the song's index in file.songs, counted from 0.
        out += format("<tr class=\"song\"><td>%d</td><td>%s</td>", static_cast<int>(s), xml_text(song.name).c_str());
        // An unmeasured song still shows its stored length but has no agreement class, no
        // suggestion and "-" as its difference.
        if (!song.measured) {
            out += format("<td class=\"length\">%s</td><td class=\"unknown\">%s</td><td>-</td>", stored.c_str(),
                          msg::kReportNotMeasured);
        } else {
            const Difference diff = difference(song.stored, song.length);
            const Agreement agreement = agreement_of(song.stored, song.length);
            // kMissing gets no <small> text; every other agreement indexes kReportAgreements by
            // its enum value, so that table must follow the enum's order.
            out += format("<td class=\"length %s\">%s<small>%s</small></td>", agreement_word(agreement), stored.c_str(),
                          agreement == Agreement::kMissing ? "" : msg::kReportAgreements[static_cast<size_t>(agreement)]);
            const std::string suggested =
                song.length.suggested == emu::kNotFound ? std::string("-") : time_of(song.length.suggested);
            // A text already set on the song takes precedence over one worked out from the length
            // and caps.
            const std::string heard = song.heard.empty() ? heard_text(song.length, caps) : song.heard;
            out += format("<td>%s<br><small>%s</small></td>", suggested.c_str(), xml_text(heard).c_str());
            out += format("<td class=\"%s\">%s</td>", diff.css, diff.text.c_str());
        }
        // An unchecked song gets one "not checked" cell. A checked song with no findings gets an
        // empty cell.
        if (!song.checked) {
            out += format("<td class=\"unknown\">%s</td></tr>\n", msg::kReportNotChecked);
        } else {
            out += "<td>";
            for (const Finding& f : song.findings)
                out += format("<div class=\"%s\">%s: %s</div>", level_word(f.level), level_word(f.level),
                              xml_text(f.text).c_str());
            out += "</td></tr>\n";
        }
        // A song without a picture adds no row; the note after the table is written once for the
        // whole file.
        if (song.svg.empty()) {
            pictures_missing = true;
            continue;
        }
        std::string svg = song.svg;
        const std::string open = "<svg ";
        // The class is added only when the markup starts with exactly "<svg "; any other picture
        // is inserted unchanged.
        if (svg.compare(0, open.size(), open) == 0) svg.insert(open.size(), "class=\"picture\" ");
        out += "<tr class=\"picture\"><td colspan=\"6\">" + svg + "</td></tr>\n";
    }
    out += "</table>\n";
    if (pictures_missing) out += format("<p class=\"nopicture\">%s</p>\n", msg::kReportNoPictures);
    return out + "</section>\n";
}

ReportEntry report_entry(const ReportFile& file) {
    ReportEntry e;
    e.number = file.number;
    e.label = file.label;
    e.songs = file.songs.size();
    // Findings beyond the cut are not counted. std::min keeps the unsigned subtraction from
    // wrapping: 3 warnings with warnings_cut 5 gives 3 - 3 = 0.
    e.warnings = file.warnings.size() - std::min(file.warnings_cut, file.warnings.size());
    e.incomplete = !file.record_problems.empty();
    for (const ReportSong& song : file.songs) {
        // Unmeasured songs count toward songs but toward no agreement tally or furthest-off value.
        if (!song.measured) continue;
        const Agreement a = agreement_of(song.stored, song.length);
        const int32_t off = frames_off(song.stored, song.length);
        if (needs_a_look(a)) ++e.looks;
        if (a == Agreement::kMissing) ++e.missing;
        if (a == Agreement::kCutShort) {
            ++e.cut_short;
            e.off_short = std::max(e.off_short, off);
        }
        if (a == Agreement::kFar) {
            ++e.far;
            e.off_far = std::max(e.off_far, off);
        }
        if (a == Agreement::kUnsure) {
            ++e.unsure;
            e.off_unsure = std::max(e.off_unsure, off);
        }
        if (lengths_differ(song.stored, song.length)) ++e.differing;
    }
    return e;
}

// An unreadable file still gets a section under the same id, so its index link has a target.
std::string report_unread(size_t number, const std::string& label) {
    return section_start(number, label) + "<p class=\"unread\">" + msg::kReportUnread + "</p>\n</section>\n";
}

namespace {

// The index's groups, in the order they are shown (kReportGroups names
// them): a file is in the first that it belongs to.
enum class Group : uint8_t { kShort, kFar, kUnsure, kTrouble, kFine };
// Must list one word per Group in the enum's order. kGroups is taken from this array and used both
// to size report_tail's buckets and to cast indexes back to Group.
constexpr const char* kGroupWords[] = {"short", "far", "unsure", "trouble", "fine"};
constexpr size_t kGroups = sizeof kGroupWords / sizeof kGroupWords[0];

// The tests run in the display order, so a file with both cut-short and far songs lands only in
// kShort.
Group group_of(const ReportEntry& e) {
    if (e.cut_short > 0) return Group::kShort;
    if (e.far > 0) return Group::kFar;
    if (e.unsure > 0) return Group::kUnsure;
    if (e.unread || e.incomplete || e.warnings > 0) return Group::kTrouble;
    return Group::kFine;
}

// Trouble and fine files have no distance, so they all give 0 and the stable sort keeps them in
// the run's order.
int32_t off_in(const ReportEntry& e, Group g) {
    switch (g) {
        case Group::kShort: return e.off_short;
        case Group::kFar: return e.off_far;
        case Group::kUnsure: return e.off_unsure;
        case Group::kTrouble:
        case Group::kFine: break;
    }
    return 0;
}

// Zero leaves the cell empty, so only real counts stand out in the index.
std::string count_cell(size_t n) { return n == 0 ? "<td></td>" : format("<td>%zu</td>", n); }

// The controls of the index: made by the script, so that a page read
// without it shows none that do nothing. Sorting keeps each row's group
// on it; by name or in the run's order the groups' rows are not shown.
const char* const kIndexScript =
    "<script>(function(){var d=document,t=d.getElementById('index'),b=t.tBodies[0],c=d.getElementById('controls');"
    "if(!b||!c)return;var rows=[].slice.call(b.rows),heads=rows.filter(function(r){return r.className=='group'});"
    "var sort=d.createElement('select');sort.id='sort';"
    "[['rank','%s'],['name','%s'],['order','%s']].forEach(function(o){var e=d.createElement('option');"
    "e.value=o[0];e.textContent=o[1];sort.appendChild(e)});"
    "var l=d.createElement('label');l.textContent='%s ';l.appendChild(sort);c.appendChild(l);"
    "c.appendChild(d.createTextNode('%s '));"
    "var boxes=heads.map(function(h){var x=d.createElement('input'),l=d.createElement('label');x.type='checkbox';"
    "x.checked=true;x.value=h.dataset.group;x.name='show';l.appendChild(x);"
    "l.appendChild(d.createTextNode(' '+h.dataset.label));c.appendChild(l);return x});"
    "function key(r){return sort.value=='name'?r.dataset.name:+r.dataset.number}"
    "function apply(){var show={};boxes.forEach(function(x){show[x.value]=x.checked});"
    "var list=rows.slice();if(sort.value!='rank')list.sort(function(a,b){var x=key(a),y=key(b);"
    "return x<y?-1:x>y?1:0});"
    "list.forEach(function(r){b.appendChild(r);r.hidden=!show[r.dataset.group]||"
    "(r.className=='group'&&sort.value!='rank')})}"
    "sort.addEventListener('change',apply);boxes.forEach(function(x){x.addEventListener('change',apply)})})()"
    "</script>\n";

}  // namespace

// Writes the #top block, which the stylesheet shows above the sections. It holds the interruption
// notice, record problems, totals and the grouped index table, followed by the script that adds
// sorting and group checkboxes.
std::string report_tail(const std::vector<ReportEntry>& entries, const ReportNotes& notes) {
    size_t songs = 0, differing = 0, looks = 0, missing = 0, unsure = 0;
    for (const ReportEntry& e : entries) {
        songs += e.songs;
        differing += e.differing;
        looks += e.looks;
        missing += e.missing;
        unsure += e.unsure;
    }
    std::string out = "<div id=\"top\">\n";
    // The notice gives how many files were reported (entries.size()) against notes.files.
    if (notes.interrupted)
        out += format("<p id=\"interrupted\">%s</p>\n",
                      format(msg::kReportInterrupted, msg::counted(entries.size(), msg::kFiles).c_str(), notes.files)
                          .c_str());
    if (!notes.problems.empty()) {
        out += format("<p>%s</p>\n<ul id=\"problems\">", msg::kReportRecordProblems);
        for (const std::string& p : notes.problems) out += "<li>" + xml_text(p) + "</li>";
        out += "</ul>\n";
    }
    out += format("<p id=\"totals\">%s %s</p>\n",
                  format(msg::kReportTotals, msg::counted(entries.size(), msg::kFiles).c_str(),
                         msg::counted(songs, msg::kSongs).c_str(), msg::counted(differing, msg::kSongs).c_str())
                      .c_str(),
                  format(msg::kReportLooks, msg::counted(looks, msg::kSongs).c_str(),
                         msg::counted(missing, msg::kSongs).c_str(), msg::counted(unsure, msg::kSongs).c_str())
                      .c_str());
    // #controls is left empty here; kIndexScript fills it, so a page read without scripts shows no
    // dead controls.
    out += format("<p>%s</p>\n<div id=\"controls\"></div>\n<table id=\"index\">\n<colgroup><col><col class=\"songs\">"
                  "<col class=\"count\"><col class=\"count\"><col class=\"count\"><col class=\"count\">"
                  "<col class=\"count\"><col class=\"count\"></colgroup>\n<thead><tr>",
                  msg::kReportIndexNote);
    for (const char* heading : msg::kReportIndexColumns) out += format("<th>%s</th>", heading);
    out += "</tr></thead>\n<tbody>\n";
    // Each group: its files, the furthest off first, then in the run's order.
    std::vector<std::vector<const ReportEntry*>> groups(kGroups);
    for (const ReportEntry& e : entries) groups[static_cast<size_t>(group_of(e))].push_back(&e);
    for (size_t g = 0; g < kGroups; ++g) {
        std::vector<const ReportEntry*>& in = groups[g];
        if (in.empty()) continue;
        const Group group = static_cast<Group>(g);
        // Within a group, the furthest off come first. Being stable, the sort keeps ties in the
        // order entries came in.
        std::stable_sort(in.begin(), in.end(), [group](const ReportEntry* a, const ReportEntry* b) {
            return off_in(*a, group) > off_in(*b, group);
        });
        const std::string label = format(msg::kReportGroup, msg::kReportGroups[g], msg::counted(in.size(), msg::kFiles).c_str());
        // data-group and data-label are what the script reads to build one checkbox per group and
        // to hide that group's rows.
        out += format("<tr class=\"group\" data-group=\"%s\" data-label=\"%s\"><th colspan=\"8\">%s</th></tr>\n",
                      kGroupWords[g], xml_text(label).c_str(), xml_text(label).c_str());
        // Short, far and trouble rows get the red left border of tr.look; unsure and fine rows do
        // not.
        const bool look = group != Group::kFine && group != Group::kUnsure;
        for (const ReportEntry* p : in) {
            const ReportEntry& e = *p;
            const int32_t off = off_in(e, group);
            // data-number and data-name are the sort keys for the script's "order" and "name"
            // choices. data-group ties the row to its checkbox.
            out += format("<tr%s data-group=\"%s\" data-off=\"%ld\" data-number=\"%zu\" data-name=\"%s\">"
                          "<td><a href=\"#file-%zu\">%s</a>%s</td>",
                          look ? " class=\"look\"" : "", kGroupWords[g], static_cast<long>(off), e.number,
                          xml_text(e.label).c_str(), e.number, xml_text(e.label).c_str(),
                          e.incomplete
                              ? format(" <small class=\"unread\">(%s)</small>", msg::kReportRecordsIncomplete).c_str()
                              : "");
            // An unread file has no counts; one cell spans the remaining seven of the eight
            // columns.
            if (e.unread) {
                out += format("<td colspan=\"7\" class=\"unread\">%s</td></tr>\n", msg::kReportUnreadShort);
                continue;
            }
            // Songs, then cut short, far, unsure, missing and warnings, then the furthest
            // distance, shown only when positive: eight cells in all, matching the colgroup.
            out += format("<td>%zu</td>", e.songs) + count_cell(e.cut_short) + count_cell(e.far) +
                   count_cell(e.unsure) + count_cell(e.missing) + count_cell(e.warnings) +
                   (off > 0 ? format("<td class=\"off\">%s</td>", time_of(off).c_str()) : std::string("<td></td>")) +
                   "</tr>\n";
        }
    }
    out += "</tbody>\n</table>\n";
    // kIndexScript is itself a format string: the five message texts fill its %s slots, inside
    // single-quoted script strings. With "rank" the rows keep the server's grouped order; the
    // other choices re-sort all rows and hide the group headings.
    out += format(kIndexScript, msg::kReportSortRank, msg::kReportSortName, msg::kReportSortOrder, msg::kReportSort,
                  msg::kReportShow);
    return out + "</div>\n</body></html>\n";
}

}  // namespace vortil
