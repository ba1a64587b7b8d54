// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_compare.h"

#include "reference_song_machine.h"
#include "song_machine.h"

namespace {

// Joins at most the first 8 T-states with spaces and adds the total count when there are more, so
// 10 edges give the eight values, then " ... (10)"; an empty list gives "".
std::string edges_text(const std::vector<int32_t>& edges) {
    std::string out;
    for (size_t k = 0; k < edges.size() && k < 8; ++k) out += (k > 0 ? " " : "") + std::to_string(edges[k]);
    return out + (edges.size() > 8 ? " ... (" + std::to_string(edges.size()) + ")" : "");
}

}  // namespace

SongComparison compare_song(const std::string& bytes, const vortil::AyFile& ay, int song, int32_t frames,
                            bool measure_only) {
    SongComparison c;
    vortil::emu::SongMachine ours(bytes, ay, song, frames);
    ReferenceSongMachine reference(bytes, ay, song);
    // A load mismatch is reported as a difference at frame 0, with loaded still false and no
    // frames counted.
    if (ours.loaded() != reference.loaded()) {
        c.first_difference = 0;
        c.what = std::string("the song is ") + (ours.loaded() ? "loaded" : "refused") + ", z80ex's machine " +
                 (reference.loaded() ? "loads" : "refuses") + " it";
        return c;
    }
    c.loaded = true;
    // When both refuse the song, it is reported as loaded with 0 frames and first_difference still
    // -1.
    if (!ours.loaded()) return c;
    if (measure_only) ours.measure_only();
    for (int32_t n = 0; n < frames; ++n) {
        const vortil::emu::Frame a = ours.run_frame();
        const ReferenceFrame b = reference.run_frame();
        ++c.frames;
        // Totals come from the reference frame and are added before the comparison, so a differing
        // frame still counts.
        c.edges += static_cast<long>(b.beeper_edges.size());
        c.restarts += b.envelope_restarts;
        // A frame counts as sounding when any of AY registers 8, 9 or 10 is nonzero on the
        // reference.
        c.sounding_frames += (b.ay[8] | b.ay[9] | b.ay[10]) != 0;
        std::string what;
        // Checks run in a fixed order: registers, restarts, edges, stopped, then frame count. Only
        // the first register that differs and only the first kind of difference are reported.
        for (size_t r = 0; r < b.ay.size() && what.empty(); ++r)
            if (a.ay[r] != b.ay[r])
                what = "AY register " + std::to_string(r) + " " + std::to_string(a.ay[r]) + ", z80ex " + std::to_string(b.ay[r]);
        if (what.empty() && a.envelope_restarts != b.envelope_restarts)
            what = "envelope restarts " + std::to_string(a.envelope_restarts) + ", z80ex " + std::to_string(b.envelope_restarts);
        if (what.empty() && ours.beeper_edges() != b.beeper_edges)
            what = "beeper edges at " + edges_text(ours.beeper_edges()) + "; z80ex " + edges_text(b.beeper_edges);
        if (what.empty() && ours.stopped() != reference.stopped())
            what = std::string("the machine ") + (ours.stopped() ? "stopped" : "runs on") + ", z80ex's " +
                   (reference.stopped() ? "stopped" : "runs on");
        if (what.empty() && ours.frames() != reference.frames())
            what = "frames " + std::to_string(ours.frames()) + ", z80ex " + std::to_string(reference.frames());
        if (!what.empty()) {
            // frames was already incremented for this frame, so a difference at frame n leaves
            // frames at n + 1.
            c.first_difference = n;
            c.what = what;
            return c;
        }
    }
    return c;
}
