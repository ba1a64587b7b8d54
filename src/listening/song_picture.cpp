// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "format.h"
#include "escaping.h"
#include "length_text.h"
#include "messages.h"

namespace vortil {

using msg::format;

namespace {

// One second of song, in frames: tick steps and the padding of the shown span are counted in it.
constexpr int32_t kSecond = emu::kFramesPerSecond;

// The drawing's geometry, in pixels.
constexpr int kLeft = 44;                       // lane names
// 800 - 44 - 16 = 740 columns of time, with 16 pixels left free at the right.
constexpr int kPlot = kSvgWidth - kLeft - 16;   // columns of time
constexpr int kLanesTop = 70;
constexpr int kLevelHeight = 30;                // 15 levels, 2 pixels each
constexpr int kStrip = 2;                       // a strip of a kind of sound
constexpr int kLaneGap = 6;
constexpr int kBeeperHeight = 16;

struct Kind {
    uint8_t flag;
    const char* colour;
};
// The order matters: the k-th kind gets the k-th 2-pixel strip under a lane and the k-th name of
// msg::kPictureKinds in the legend.
constexpr Kind kKinds[] = {{emu::kToneSounds, "#2a6fdb"},
                           {emu::kNoiseSounds, "#e07b00"},
                           {emu::kEnvelopeSounds, "#8e44ad"},
                           {emu::kVolumeWave, "#16a085"}};
constexpr const char* kLevelColour = "#b4bfcd";
constexpr const char* kPitchColour = "#17365d";
constexpr const char* kLoopColour = "#1a8f3a";
constexpr const char* kEndColour = "#c0392b";
constexpr const char* kStoredColour = "#c2009a";

// The frame column c starts at.
int32_t column_frame(int c, int32_t frames) {
    // Multiplied in 64 bits so that c * frames cannot overflow; with 7400 frames, column 1 starts
    // at frame 10.
    return static_cast<int32_t>(static_cast<int64_t>(c) * frames / kPlot);
}

int x_of(int32_t frame, int32_t frames) {
    // The frame is clamped to 0..frames, so a mark past the shown span lands on the right edge, x
    // = 784.
    return kLeft + static_cast<int>(static_cast<int64_t>(std::clamp(frame, 0, frames)) * kPlot / frames);
}

// M:SS for the axis.
std::string minutes(int32_t seconds) { return format("%d:%02d", seconds / 60, seconds % 60); }

// What one column of pixels shows of a channel: the loudest level of its
// frames and every kind of sound among them.
struct Column {
    int level = 0;
    int tone = 0;  // the tone period of its loudest frame with tone, 0: none
    uint8_t flags = 0;
    // The sum of its frames' beeper changes, which are per frame, so every channel's columns hold
    // the same counts.
    int beeper = 0;
    bool run = false;  // some frame of it was run
};

// Each column covers the frames from its own start to the next column's start, at least one, so
// with 370 frames columns 0 and 1 both show frame 0. Frames past the timeline leave a column all
// zero with run false.
std::vector<Column> columns_of(const emu::SongTimeline& timeline, size_t channel, int32_t frames) {
    std::vector<Column> columns(static_cast<size_t>(kPlot));
    const auto have = static_cast<int32_t>(timeline.frames.size());
    for (int c = 0; c < kPlot; ++c) {
        const int32_t first = column_frame(c, frames);
        const int32_t last = std::max(first + 1, column_frame(c + 1, frames));
        Column& col = columns[static_cast<size_t>(c)];
        for (int32_t f = first; f < last && f < have; ++f) {
            const emu::FrameSound& s = timeline.frames[static_cast<size_t>(f)];
            col.run = true;
            // The first frame with tone sets it, and a later one replaces it only when louder than
            // every frame before, because the level is raised only after this test.
            if (s.tone[channel] != 0 && (col.tone == 0 || s.level[channel] > col.level)) col.tone = s.tone[channel];
            col.level = std::max<int>(col.level, s.level[channel]);
            col.flags = static_cast<uint8_t>(col.flags | s.flags[channel]);
            col.beeper += s.beeper_changes;
        }
    }
    return columns;
}

// Runs of equal values as one path: M x,y then H/V steps.
std::string level_path(const std::vector<Column>& columns, int base) {
    // The path starts and ends on the baseline and closes with Z, so it fills the area under the
    // levels: levels 0, 0, 15 give M44,base H46V(base-30) H784V(base) Z.
    std::string d = format("M%d,%d", kLeft, base);
    int y = base;
    for (int c = 0; c < kPlot; ++c) {
        const int want = base - 2 * columns[static_cast<size_t>(c)].level;
        // Only changes of height add steps, so a long run of equal levels costs no text.
        if (want == y) continue;
        d += format("H%dV%d", kLeft + c, want);
        y = want;
    }
    if (y != base) d += format("H%dV%d", kLeft + kPlot, base);
    return d + "Z";
}

// The pitch of the tone as a line across the lane, higher pitch higher,
// on a scale of semitones (the log of the period) that spans the song's
// own range of pitches (at least an octave), so that a melody shows.
struct PitchScale {
    double highest = 0;  // log2 of the shortest period heard
    double octaves = 1;  // from it to the longest, at least 1
};

// The period is clamped to 1..4095, so its log lies between 0 and just under 12.
double pitch_log(int period) { return std::log2(std::clamp(period, 1, 4095)); }

PitchScale pitch_scale(const std::vector<std::vector<Column>>& lanes) {
    // Starting shortest at 12, above any clamped period's log, lets the first tone set both ends.
    double shortest = 12, longest = 0;
    for (const std::vector<Column>& lane : lanes)
        for (const Column& c : lane) {
            if (c.tone == 0) continue;
            shortest = std::min(shortest, pitch_log(c.tone));
            longest = std::max(longest, pitch_log(c.tone));
        }
    // With no tone in any lane nothing was set, and the default scale (0, one octave) is returned.
    if (longest < shortest) return PitchScale{};
    // A song spanning less than an octave is still spread over one, so a narrow melody does not
    // fill the lane's whole height.
    return PitchScale{shortest, std::max(1.0, longest - shortest)};
}

int pitch_y(int period, int top, const PitchScale& scale) {
    const double down = (pitch_log(period) - scale.highest) / scale.octaves;  // 0 (highest) to 1 (lowest)
    // The shortest period maps to top + 1 and one scale.octaves further to top + 29; with highest
    // log2(100) and 2 octaves, period 200 gives down 0.5 and y = top + 15.
    return top + 1 + static_cast<int>(std::lround(down * (kLevelHeight - 2)));
}

std::string pitch_path(const std::vector<Column>& columns, int top, const PitchScale& scale) {
    std::string d;
    int y = -1;
    for (int c = 0; c < kPlot; ++c) {
        const int tone = columns[static_cast<size_t>(c)].tone;
        // A column without tone ends the stretch at its left edge, and the next tone opens a new
        // subpath with M, so silences show as gaps.
        if (tone == 0) {
            if (y >= 0) d += format("H%d", kLeft + c);
            y = -1;
            continue;
        }
        const int want = pitch_y(tone, top, scale);
        if (y < 0) d += format("M%d,%d", kLeft + c, want);
        else if (want != y) d += format("H%dV%d", kLeft + c, want);
        y = want;
    }
    if (y >= 0) d += format("H%d", kLeft + kPlot);
    // Empty when the lane never has a tone; the caller then draws no path.
    return d;
}

// A line of text at y, whole: pressed to the picture's width where it is
// longer (about 6 pixels a character at these sizes), never cut.
std::string fitted_text(int y, const char* attributes, const std::string& text) {
    // 792 pixels; at 6 a character, text of 133 characters or more is squeezed to exactly that
    // width.
    const int room = kSvgWidth - 8;
    const std::string fit =
        static_cast<int>(text.size()) * 6 > room
            ? format(" textLength=\"%d\" lengthAdjust=\"spacingAndGlyphs\"", room)
            : std::string();
    // attributes is inserted as given, so it must be empty or begin with a space.
    return format("<text x=\"4\" y=\"%d\"%s%s>", y, attributes, fit.c_str()) + xml_text(text) + "</text>\n";
}

// Each run of consecutive columns with the flag becomes one 2-pixel rectangle drawn relative to
// its left corner: columns 3 to 5 give M47,top h3v2h-3z.
std::string strip_path(const std::vector<Column>& columns, uint8_t flag, int top) {
    std::string d;
    for (int c = 0; c < kPlot;) {
        if ((columns[static_cast<size_t>(c)].flags & flag) == 0) {
            ++c;
            continue;
        }
        int end = c;
        while (end < kPlot && (columns[static_cast<size_t>(end)].flags & flag) != 0) ++end;
        d += format("M%d,%dh%dv%dh%dz", kLeft + c, top, end - c, kStrip, c - end);
        c = end;
    }
    return d;
}

// A beeper column's height: grows with the log of its changes.
int beeper_height(int changes) {
    // Two pixels per halving until nothing is left, capped at 16: 1 change gives 2, 2 or 3 give 4,
    // 4 to 7 give 6, and 128 or more give 16.
    int h = 0;
    while (changes > 0 && h < kBeeperHeight) {
        h += 2;
        changes >>= 1;
    }
    return h;
}

int32_t tick_seconds(int32_t frames) {
    // The first step giving at most 10 intervals wins: for 180 seconds, steps of 10 and 15 give
    // too many and 30 gives 6, ticks from 0:00 to 3:00.
    static constexpr int32_t kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
    for (int32_t step : kSteps)
        if (frames / kSecond / step <= 10) return step;
    // Spans beyond 6000 seconds fall back to 20-minute ticks.
    return 1200;
}

// A label above the lanes at x, kept inside the picture.
std::string label_at(int x, int y, const char* colour, const std::string& text) {
    // A mark with x above 664, within 120 pixels of the plot's right end, gets its label ending 2
    // pixels left of it, otherwise starting 2 pixels right, so the text stays inside the picture.
    const char* anchor = x > kLeft + kPlot - 120 ? "end" : "start";
    return format("<text x=\"%d\" y=\"%d\" fill=\"%s\" text-anchor=\"%s\">%s</text>\n", anchor[0] == 'e' ? x - 2 : x + 2,
                  y, colour, anchor, xml_text(text).c_str());
}

}  // namespace

// Shows a found loop twice, or two seconds past the end of sound, else all that ran, never less
// than the stored length, then adds a twentieth and a second: a loop from 100 s with 60 s rounds
// gives 220 s, then 232 s.
int32_t picture_frames(const emu::SongLength& l, uint16_t stored) {
    int64_t shown = l.frames_run;
    if (l.heard == emu::Heard::kLoop && l.loop_frames > 0)
        shown = static_cast<int64_t>(l.loop_start) + 2 * static_cast<int64_t>(l.loop_frames);
    else if (l.heard == emu::Heard::kEnd)
        shown = static_cast<int64_t>(l.end_frame) + 2 * kSecond;
    shown = std::max<int64_t>(shown, stored);
    shown += shown / 20 + kSecond;
    // At least 5 seconds and at most kMaxTimelineFrames; the sums above are made in 64 bits so
    // they cannot overflow before this clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(shown, 5 * kSecond, emu::kMaxTimelineFrames));
}

std::string song_svg(const PictureOf& what, const emu::SongTimeline& timeline) {
    // At least one frame, so column_frame and x_of never divide by zero.
    const int32_t frames = std::max(what.frames, 1);
    const emu::SongLength& l = what.length;
    std::vector<std::vector<Column>> lanes;
    for (size_t channel = 0; channel < 3; ++channel) lanes.push_back(columns_of(timeline, channel, frames));
    bool beeper = false;
    // The beeper lane is drawn only if some frame of the whole run changed the beeper.
    for (const emu::FrameSound& s : timeline.frames) beeper = beeper || s.beeper_changes != 0;

    // 30 pixels of levels, 8 of four strips and a 6-pixel gap make 44 a lane.
    constexpr int kLane = kLevelHeight + 4 * kStrip + kLaneGap;
    // Without the beeper the lanes end at 70 + 3 * 44 = 202 and the picture is 238 high; the
    // beeper lane adds 22.
    const int lanes_bottom = kLanesTop + 3 * kLane + (beeper ? kBeeperHeight + kLaneGap : 0);
    const int height = lanes_bottom + 36;
    std::string svg = format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
        "font-family=\"sans-serif\" font-size=\"11\">\n",
        kSvgWidth, height, kSvgWidth, height);
    const std::string title = format(msg::kPictureTitle, what.label.c_str(), what.song, what.name.c_str());
    svg += "<title>" + xml_text(title) + "</title>\n";
    svg += format("<rect width=\"%d\" height=\"%d\" fill=\"#fff\"/>\n", kSvgWidth, height);
    svg += fitted_text(14, " font-size=\"12\" font-weight=\"bold\"", title);
    std::string found = heard_text(l, what.caps);
    found += what.stored == 0 ? std::string(msg::kPictureNoStored) : format(msg::kPictureStored, time_of(what.stored).c_str());
    // A cut timeline is noted with the time it reached.
    if (timeline.cut) found += format(msg::kPictureCut, time_of(static_cast<int32_t>(timeline.frames.size())).c_str());
    svg += fitted_text(30, "", found);

    // The lanes.
    static constexpr const char* kNames[] = {"A", "B", "C"};
    // One scale for all three lanes, so equal heights mean equal pitch on any channel.
    const PitchScale scale = pitch_scale(lanes);
    for (size_t channel = 0; channel < 3; ++channel) {
        const std::vector<Column>& cols = lanes[channel];
        const int top = kLanesTop + static_cast<int>(channel) * kLane;
        const int base = top + kLevelHeight;
        svg += format("<text x=\"4\" y=\"%d\">%s</text>\n", top + 18, kNames[channel]);
        svg += format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#f3f5f8\"/>\n", kLeft, top, kPlot,
                      kLevelHeight + 4 * kStrip);
        svg += format("<path fill=\"%s\" d=\"%s\"/>\n", kLevelColour, level_path(cols, base).c_str());
        const std::string pitch = pitch_path(cols, top, scale);
        if (!pitch.empty())
            svg += format("<path fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" d=\"%s\"/>\n", kPitchColour,
                          pitch.c_str());
        for (size_t k = 0; k < std::size(kKinds); ++k) {
            // The k-th kind's strip lies k * 2 pixels below the baseline, inside the lane's
            // background.
            const std::string d = strip_path(cols, kKinds[k].flag, base + static_cast<int>(k) * kStrip);
            if (!d.empty()) svg += format("<path fill=\"%s\" d=\"%s\"/>\n", kKinds[k].colour, d.c_str());
        }
    }
    if (beeper) {
        const int top = kLanesTop + 3 * kLane;
        const int base = top + kBeeperHeight;
        svg += format("<text x=\"4\" y=\"%d\">%s</text>\n", top + 12, msg::kPictureBeeper);
        std::string d = format("M%d,%d", kLeft, base);
        int y = base;
        for (int c = 0; c < kPlot; ++c) {
            // Lane A's columns serve, since each channel's columns hold the same beeper sums.
            const int want = base - beeper_height(lanes[0][static_cast<size_t>(c)].beeper);
            if (want == y) continue;
            d += format("H%dV%d", kLeft + c, want);
            y = want;
        }
        if (y != base) d += format("H%dV%d", kLeft + kPlot, base);
        svg += format("<path fill=\"#444\" d=\"%sZ\"/>\n", d.c_str());
    }

    // What the run did not reach.
    const auto run = static_cast<int32_t>(timeline.frames.size());
    if (run < frames) {
        // Greys everything right of where the run stopped, across all lanes, when the timeline
        // holds fewer frames than are shown.
        const int x = x_of(run, frames);
        svg += format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#bbb\" fill-opacity=\"0.5\"/>\n", x,
                      kLanesTop, kLeft + kPlot - x, lanes_bottom - kLanesTop);
    }

    // The time axis.
    const int32_t step = tick_seconds(frames);
    std::string ticks;
    for (int32_t s = 0; s * kSecond <= frames; s += step) {
        const int x = x_of(s * kSecond, frames);
        ticks += format("M%d,%dv4", x, lanes_bottom);
        svg += format("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" fill=\"#555\">%s</text>\n", x, lanes_bottom + 16,
                      minutes(s).c_str());
    }
    svg += format("<path stroke=\"#555\" d=\"M%d,%dH%d%s\"/>\n", kLeft, lanes_bottom, kLeft + kPlot, ticks.c_str());

    // What the colours mean, under the axis.
    svg += format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">", kSvgWidth - 4, height - 4);
    for (size_t k = 0; k < std::size(kKinds); ++k)
        svg += format("<tspan fill=\"%s\">\u25A0</tspan> %s ", kKinds[k].colour, msg::kPictureKinds[k]);
    svg += format("<tspan fill=\"%s\">\u2014</tspan> %s", kPitchColour, msg::kPicturePitch);
    svg += "</text>\n";

    // The marks.
    const int mark_top = kLanesTop - 4;
    if (l.heard == emu::Heard::kLoop && l.loop_frames > 0) {
        const int x = x_of(l.loop_start, frames);
        // Pixels between repeats, in 64 bits because loop_frames * 740 can exceed 32 bits.
        const int64_t spacing = static_cast<int64_t>(l.loop_frames) * kPlot / frames;
        // Repeats under 3 pixels apart would merge, so a pale band from the loop start to the
        // right edge stands for them.
        if (spacing < 3) {
            svg += format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" fill-opacity=\"0.15\"/>\n", x,
                          mark_top, kLeft + kPlot - x, lanes_bottom - mark_top, kLoopColour);
        } else {
            std::string d;
            // A dashed line at every repeat after the first round, up to the end of the shown
            // span.
            for (int64_t f = static_cast<int64_t>(l.loop_start) + l.loop_frames; f <= frames; f += l.loop_frames)
                d += format("M%d,%dV%d", x_of(static_cast<int32_t>(f), frames), mark_top, lanes_bottom);
            if (!d.empty())
                svg += format("<path stroke=\"%s\" stroke-dasharray=\"3,3\" d=\"%s\"/>\n", kLoopColour, d.c_str());
        }
        svg += format("<path stroke=\"%s\" stroke-width=\"2\" d=\"M%d,%dV%d\"/>\n", kLoopColour, x, mark_top, lanes_bottom);
        // Loop and end labels sit at y 48 and the stored-length label at 62, so both stay readable
        // when their marks are close.
        svg += label_at(x, 48, kLoopColour,
                        format(msg::kPictureLoop, time_of(l.loop_start).c_str(), time_of(l.loop_frames).c_str()));
    } else if (l.heard == emu::Heard::kEnd) {
        const int x = x_of(l.end_frame, frames);
        svg += format("<path stroke=\"%s\" stroke-width=\"2\" d=\"M%d,%dV%d\"/>\n", kEndColour, x, mark_top, lanes_bottom);
        svg += label_at(x, 48, kEndColour, format(msg::kPictureEnd, time_of(l.end_frame).c_str()));
    }
    // A stored length of 0 means none, and gets no mark.
    if (what.stored != 0) {
        const int x = x_of(what.stored, frames);
        svg += format("<path stroke=\"%s\" stroke-width=\"2\" stroke-dasharray=\"6,3\" d=\"M%d,%dV%d\"/>\n",
                      kStoredColour, x, mark_top, lanes_bottom);
        svg += label_at(x, 62, kStoredColour, format(msg::kPictureStoredMark, time_of(what.stored).c_str()));
    }
    return svg + "</svg>\n";
}

}  // namespace vortil
