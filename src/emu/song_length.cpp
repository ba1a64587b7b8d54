// SPDX-License-Identifier: GPL-3.0-or-later
#include "song_length.h"

#include <algorithm>
#include <unordered_map>


namespace vortil::emu {

namespace {

// z[i]: how many values from i on equal those from 0 on (z[0] = size).
std::vector<int32_t> common_prefixes(const std::vector<uint64_t>& values) {
    const int32_t n = static_cast<int32_t>(values.size());
    std::vector<int32_t> z(values.size(), 0);
    if (n == 0) return z;
    z[0] = n;
    for (int32_t i = 1, left = 0, right = 0; i < n; ++i) {
        int32_t k = i < right ? std::min(right - i, z[static_cast<size_t>(i - left)]) : 0;
        while (i + k < n && values[static_cast<size_t>(k)] == values[static_cast<size_t>(i + k)]) ++k;
        z[static_cast<size_t>(i)] = k;
        if (i + k > right) {
            left = i;
            right = i + k;
        }
    }
    return z;
}

}  // namespace

bool find_loop(const std::vector<uint64_t>& digests, int32_t confirm, int32_t& start, int32_t& period,
               int32_t repeats) {
    // Read backwards, a period p holds over the last z[p] frames: each of
    // them equals the frame p before it.
    const std::vector<uint64_t> backwards(digests.rbegin(), digests.rend());
    const std::vector<int32_t> z = common_prefixes(backwards);
    const int64_t n = static_cast<int64_t>(digests.size());
    for (int64_t p = 1; p < n; ++p) {
        const int64_t need = std::max<int64_t>(p * std::max(repeats, 1), confirm);
        if (p + need > n) break;
        const int64_t held = z[static_cast<size_t>(p)];
        if (held < need) continue;
        start = static_cast<int32_t>(n - p - held);
        period = static_cast<int32_t>(p);
        return true;
    }
    return false;
}

namespace {

// The frames run so far as near_alike compares them.
struct NearFrames {
    const std::vector<uint64_t>& digests;
    const std::vector<uint64_t>& voices;

    bool same(int64_t i, int64_t j) const { return digests[static_cast<size_t>(i)] == digests[static_cast<size_t>(j)]; }
    bool alike(int64_t i, int64_t j) const {
        return same(i, j) || near_alike(voices[static_cast<size_t>(i)], voices[static_cast<size_t>(j)]);
    }
    // Frame i sounds nearly as the frame p or p + 1 before it: a pass need
    // not be a whole number of frames.
    bool repeats(int64_t i, int64_t p) const { return alike(i, i - p) || (i - p - 1 >= 0 && alike(i, i - p - 1)); }
    bool repeats_exactly(int64_t i, int64_t p) const { return same(i, i - p) || (i - p - 1 >= 0 && same(i, i - p - 1)); }
    // How many of every step-th frame from first (included) to last
    // (excluded) repeat p frames before.
    int64_t count(int64_t first, int64_t last, int64_t p, int64_t step) const {
        int64_t n = 0;
        for (int64_t i = first; i < last; i += step) n += repeats(i, p) ? 1 : 0;
        return n;
    }
    // Whether at most misses of every step-th frame from first to last do
    // not repeat p frames before (it stops counting past that).
    bool misses_at_most(int64_t first, int64_t last, int64_t p, int64_t step, int64_t misses) const {
        for (int64_t i = first; i < last; i += step)
            if (!repeats(i, p) && --misses < 0) return false;
        return true;
    }
    int64_t count_exactly(int64_t first, int64_t last, int64_t p) const {
        int64_t n = 0;
        for (int64_t i = first; i < last; ++i) n += repeats_exactly(i, p) ? 1 : 0;
        return n;
    }
    // How many from first to last are heard nearly again p or p + 1
    // frames after them.
    int64_t count_found_again(int64_t first, int64_t last, int64_t p) const {
        int64_t n = 0;
        for (int64_t i = first; i < last; ++i) n += alike(i, i + p) || alike(i, i + p + 1) ? 1 : 0;
        return n;
    }
    // How many from first to last sound nearly as the frame lag before
    // them, that lag alone.
    int64_t count_at(int64_t first, int64_t last, int64_t lag) const {
        int64_t n = 0;
        for (int64_t i = first; i < last; ++i) n += alike(i, i - lag) ? 1 : 0;
        return n;
    }
};

}  // namespace

bool find_near_loop(const std::vector<uint64_t>& digests, const std::vector<uint64_t>& voices, int32_t confirm,
                    int32_t percent, int32_t& start, int32_t& period, int32_t& alike, int32_t repeats) {
    const NearFrames frames{digests, voices};
    const int64_t n = static_cast<int64_t>(std::min(digests.size(), voices.size()));
    // Every eighth frame first, with some slack: most periods fail it at once.
    constexpr int64_t kSample = 8;
    constexpr int64_t kSampleSlack = 10;
    constexpr int64_t kNearExactPercent = 50;
    for (int64_t p = 1; p < n; ++p) {
        const int64_t need = std::max<int64_t>((p + 1) * std::max(repeats, 1), confirm);
        if (p + 1 + need > n) break;
        const int64_t first = n - need;
        const int64_t sampled = (need + kSample - 1) / kSample;
        if (!frames.misses_at_most(first, n, p, kSample, sampled * (100 - percent + kSampleSlack) / 100)) continue;
        const int64_t held = frames.count(first, n, p, 1);
        if (held * 100 < need * percent) continue;
        // Most of them the same to the frame: near_alike bridges what
        // differs a little, it does not make a slowly changing sound a loop.
        const int64_t same = frames.count_exactly(first, n, p);
        if (same * 100 < need * kNearExactPercent) continue;
        // And no more of them differ outright than differ a little: a loop
        // to the frame but for a change that comes now and then is no loop.
        // Read forwards too, so that a frame met once (a change) is not
        // lost between the two frames a pass later it might have been.
        const int64_t lost = (n - p - 1 - first) - frames.count_found_again(first, n - p - 1, p);
        if (held - same < need - held + lost) continue;
        // The period: p or p + 1, whichever holds the better on its own
        // (a loop of a whole number of frames also holds a frame shorter).
        const int64_t lag = frames.count_at(first, n, p + 1) > frames.count_at(first, n, p) ? p + 1 : p;
        // Back from there while a stretch of a quarter period (a second at
        // least) holds as well, then frame by frame while each repeats.
        const int64_t stretch = std::max<int64_t>(lag / 4, kFramesPerSecond);
        int64_t x = first;
        while (x - stretch - lag - 1 >= 0 && frames.count(x - stretch, x, p, 1) * 100 >= stretch * percent) x -= stretch;
        while (x - 1 - p - 1 >= 0 && frames.repeats(x - 1, p)) --x;
        start = static_cast<int32_t>(x - lag);
        period = static_cast<int32_t>(lag);
        alike = static_cast<int32_t>(held * 100 / need);
        return true;
    }
    return false;
}

namespace {

// One channel's part of a frame's voices.
uint64_t channel_voice(uint64_t voices, int channel) {
    return voices >> (kVoiceBits * channel) & ((1ull << kVoiceBits) - 1);
}

// How many channels of two frames' voices differ (-1 where either has
// more than plain tones and noise, which only the digest compares), and
// the last of them in channel.
int channels_differing(uint64_t a, uint64_t b, int& channel) {
    if (((a | b) & kVoicesExact) != 0) return -1;
    int count = 0;
    for (int c = 0; c < 3; ++c)
        if (channel_voice(a, c) != channel_voice(b, c)) {
            channel = c;
            ++count;
        }
    return count;
}

}  // namespace

// The beeper's sound as the times of its edges: how many fall in each slot
// of an eighth of a frame.
constexpr int32_t kSlotsPerFrame = 8;
constexpr int32_t kSlotTStates = kFrameTStates / kSlotsPerFrame;

struct BeeperSound {
    std::vector<int32_t> edges;

    void add_frame(int32_t frame, const std::vector<int32_t>& frame_edges) {
        const int64_t base = static_cast<int64_t>(frame) * kFrameTStates;
        edges.resize(std::max(edges.size(), static_cast<size_t>(frame + 1) * kSlotsPerFrame), 0);
        for (int32_t e : frame_edges) {
            // An instruction that ends past the frame's end puts its edge
            // in the next frame's first slot.
            const size_t slot = static_cast<size_t>((base + e) / kSlotTStates);
            if (slot >= edges.size()) edges.resize(slot + 1, 0);
            ++edges[slot];
        }
    }
};

// The beeper's windows of a frame over its first slots, to compare: the
// window of slots y - w to y is heard again at x (x > y) when its number
// of edges is about the same. A period need not be a whole number of
// slots: the windows compared may be up to half a slot apart, and differ
// by what half a slot at either end holds.
class BeeperWindows {
public:
    static constexpr int32_t w = kSlotsPerFrame;

    BeeperWindows(const BeeperSound& sound, int32_t slots)
        : count_(sound.edges), slots_(slots), sums_(static_cast<size_t>(slots) + 1, 0) {
        for (size_t k = 0; k < static_cast<size_t>(slots); ++k) sums_[k + 1] = sums_[k] + count_[k];
    }
    int32_t slots() const { return slots_; }
    bool alike(int32_t x, int32_t y) const {
        const int64_t a = sum(x), b = sum(y);
        const int64_t ends = (std::max(at(y - 1), at(y)) + std::max(at(y - w - 1), at(y - w)) + 1) / 2;
        return std::abs(a - b) <= 2 + std::max(a, b) / 8 + ends;
    }
    int64_t edges(int32_t from, int32_t to) const {
        return sums_[static_cast<size_t>(std::clamp(to, 0, slots_))] -
               sums_[static_cast<size_t>(std::clamp(from, 0, slots_))];
    }

private:
    int64_t sum(int32_t x) const { return sums_[static_cast<size_t>(x)] - sums_[static_cast<size_t>(x - w)]; }
    int32_t at(int32_t k) const { return k >= 0 && k < slots_ ? count_[static_cast<size_t>(k)] : 0; }

    const std::vector<int32_t>& count_;
    int32_t slots_;
    std::vector<int64_t> sums_;
};

// The earliest start and the smallest period (both in slots) over which
// the beeper's windows of a frame repeat, held for max(repeats * period,
// confirm) slots up to the last whole slot.
bool find_beeper_loop(const BeeperWindows& windows, int64_t confirm, int32_t repeats, int32_t& start,
                      int32_t& period) {
    constexpr int32_t w = BeeperWindows::w;
    const int32_t slots = windows.slots();
    for (int32_t lag = w; lag < slots; ++lag) {
        const int64_t need = std::max<int64_t>(static_cast<int64_t>(lag) * std::max(repeats, 1), confirm);
        if (lag + need > slots) break;
        int32_t x = slots;
        while (x - w - lag >= 0 && windows.alike(x, x - lag)) x -= w;
        // The windows from x on sound as those lag slots before them.
        const int64_t held = slots - x;
        if (held < need) continue;
        start = x - lag;
        period = lag;
        return true;
    }
    return false;
}

// The share of a pass, in percent, that must sound nearly as itself a
// shorter period on where fewer than half of its frames are the same to
// the frame.
constexpr int64_t kAlmostAll = 99;

// A loop held this long (and two periods) is worth the time to confirm.
constexpr int32_t kCandidateFrames = 10 * kFramesPerSecond;
// The CPU time a song may take to confirm a loop that holds, in budgets.
constexpr double kConfirmBudgets = 4;

struct LengthFinder::State {
    Caps caps;
    BeeperSound beeper;
    bool ay_heard = false;  // the chip was heard: the beeper alone does not tell the loop
    std::vector<uint64_t> digests;
    std::vector<uint64_t> voices;
    std::vector<uint64_t> chip_digests;    // the digest of each frame without the beeper
    std::vector<uint16_t> beeper_counts;   // and its beeper's edges
    int32_t near_look = 0;  // the next frame count to look for a loop heard nearly at (caps.near_from, then twice)
    std::vector<int32_t> sounds;  // how many frames up to each one had sound
    std::unordered_map<uint64_t, int32_t> machines;  // the frame after which the machine was in each state
    int32_t last_sound = kNotFound;
    int32_t last_music = kNotFound;    // the last sound that is no click
    int32_t returned_at = kNotFound;   // sound after a long silence, until it is more than a click
    int32_t returned_frames = 0;
    bool silent_for_good = false;  // the machine cycles through silent frames only
    // The moments taken so far, by their digest: the last one of each.
    struct Seen {
        int64_t at;  // T-states from the song's start
        uint32_t enables;
        bool interrupts_off;
    };
    std::unordered_map<uint64_t, Seen> moments;
    bool decided = false;
    bool candidate = false;  // at the last look, a loop held for a while up to then, not yet confirmed
    SongLength length;

    int32_t frames() const { return static_cast<int32_t>(digests.size()); }
    // Sound in the frames from first to last, both included.
    bool sound_in(int32_t first, int32_t last) const {
        return sounds[static_cast<size_t>(last)] - (first > 0 ? sounds[static_cast<size_t>(first - 1)] : 0) > 0;
    }

    bool sounded(int64_t i) const {
        return sounds[static_cast<size_t>(i)] > (i > 0 ? sounds[static_cast<size_t>(i - 1)] : 0);
    }

    // Frame i sounds as frame j: the same digest, or voices near_alike.
    bool heard_alike(int64_t i, int64_t j) const {
        return digests[static_cast<size_t>(i)] == digests[static_cast<size_t>(j)] ||
               near_alike(voices[static_cast<size_t>(i)], voices[static_cast<size_t>(j)]);
    }

    // Frame i sounds as frame j on the beeper: the chip the same, and about
    // as many edges of the beeper (how many fall in a frame depends on
    // where its wave stands when the frame begins: the same pitch), as
    // the beeper's windows are compared.
    bool beeper_alike(int64_t i, int64_t j) const {
        const int32_t a = beeper_counts[static_cast<size_t>(i)], b = beeper_counts[static_cast<size_t>(j)];
        return chip_digests[static_cast<size_t>(i)] == chip_digests[static_cast<size_t>(j)] &&
               std::abs(a - b) <= 2 + std::max(a, b) / 8;
    }

    // Frame i sounds as frame j give or take a frame: the whole sound (to
    // the frame, or nearly), or each channel on its own, at most a frame
    // early or late. A player that steps one channel a frame before or
    // after the others, or whose tempo is no whole number of frames and so
    // adds or drops a frame now and then, plays the same tune (20 ms is
    // not heard as another one).
    // Channels on their own are compared where they play plain tones and
    // noise; the envelope and samples only with the whole frame. A tune
    // with a vibrato of its own is heard nearly a frame early as well.
    bool heard_within_a_frame(int64_t i, int64_t j) const {
        if (j < 1 || j + 1 >= frames()) return false;
        for (int64_t k = j - 1; k <= j + 1; ++k)
            if (heard_alike(i, k) || beeper_alike(i, k)) return true;
        const uint64_t a = voices[static_cast<size_t>(i)];
        if ((a & kVoicesExact) != 0) return false;
        for (int channel = 0; channel < 3; ++channel) {
            bool found = false;
            for (int64_t k = j - 1; !found && k <= j + 1; ++k) {
                const uint64_t b = voices[static_cast<size_t>(k)];
                found = (b & kVoicesExact) == 0 && channel_voice(a, channel) == channel_voice(b, channel);
            }
            if (!found) return false;
        }
        return true;
    }

    // Frame i plays the notes of frame j: each channel heard in both or in
    // neither, with the same tone and noise, whatever its volume. A first
    // pass louder or softer (a channel brought in a few steps down, a
    // pass that grows) plays the same notes in the same rhythm: it is
    // heard as the loop's first pass, not as another tune before it.
    bool same_notes(int64_t i, int64_t j) const {
        const uint64_t a = voices[static_cast<size_t>(i)], b = voices[static_cast<size_t>(j)];
        if (((a | b) & kVoicesExact) != 0) return false;
        for (int channel = 0; channel < 3; ++channel) {
            const uint64_t va = channel_voice(a, channel), vb = channel_voice(b, channel);
            if (((va & 0x0F) == 0) != ((vb & 0x0F) == 0)) return false;
            if ((va & 0x0F) != 0 && (va >> 4) != (vb >> 4)) return false;
        }
        return true;
    }

    // Frame i sounds as the frame a period later: the same digest, voices
    // near_alike, or, in a loop longer than a second, give or take a frame
    // or the same notes at another volume (in a shorter one a frame is a
    // note, and a held tone would match itself).
    bool heard_as_loop(int64_t i, int32_t period) const {
        return heard_alike(i, i + period) ||
               (period > kFramesPerSecond && (heard_within_a_frame(i, i + period) || same_notes(i, i + period)));
    }

    // The earliest frame from which the song sounds as it does a period
    // later: back from start while each frame sounds so. A single frame
    // that does not, with a second of such frames after it, is stepped
    // over (a click in the first pass is not heard as another tune) in a
    // loop longer than a second (in a shorter one a frame is a note); so
    // is a single frame where a beeper's note begins or ends, or one that
    // differs in one channel alone, however soon after another (see
    // note_edge and tick). A fill (below) is looked for before a single
    // frame: a frame within it heard nearly as the loop's would otherwise
    // be taken for the fill's end, and the rest of the fill then come too
    // soon after a step.
    // A fill in a loop longer than ten seconds: the frames before x that
    // differ from a period later in one channel alone (the same one), the
    // others the same, for at most a second, and the frame before them
    // heard as the loop. A drum or a note played once otherwise in the
    // first pass, with the rest of the tune going on as it does in every
    // pass, is the loop with a fill, not another tune before it. Their
    // number; 0 where there is none.
    int32_t fill_before(int32_t x, int32_t period) const {
        if (period <= 10 * kFramesPerSecond) return 0;
        int changed = -1;
        int32_t k = x - 1;
        for (; k >= 0 && x - k <= kFramesPerSecond; --k) {
            int differ = -1;
            const int count =
                channels_differing(voices[static_cast<size_t>(k)], voices[static_cast<size_t>(k + period)], differ);
            if (count == 0) break;
            if (count != 1 || (changed >= 0 && differ != changed)) return 0;
            changed = differ;
        }
        if (k < 0 || k == x - 1 || x - k > kFramesPerSecond || !heard_as_loop(k, period)) return 0;
        return x - 1 - k;
    }

    // Frame i, or the frame a period later, is where a note of the beeper
    // begins or ends: its edges lie strictly between those of the frames
    // on either side. A beeper's pass need not be a whole number of
    // frames, so a note that begins a part of a frame earlier or later
    // in one pass makes that frame alone differ (20 ms is not heard).
    bool note_edge(int64_t i, int32_t period) const {
        auto boundary = [this](int64_t k) {
            if (k < 1 || k + 1 >= static_cast<int64_t>(beeper_counts.size())) return false;
            const int32_t before = beeper_counts[static_cast<size_t>(k - 1)];
            const int32_t after = beeper_counts[static_cast<size_t>(k + 1)];
            const int32_t here = beeper_counts[static_cast<size_t>(k)];
            return std::min(before, after) < here && here < std::max(before, after);
        };
        return boundary(i) || boundary(i + period);
    }

    // Frame i differs from the frame a period later in one channel alone,
    // with plain tones and noise: a tick (a drum's noise on a note that
    // goes on, a note's first frame pitched otherwise) of 20 ms, not
    // another tune, however soon after another.
    bool tick(int64_t i, int32_t period) const {
        int channel = 0;
        const uint64_t a = voices[static_cast<size_t>(i)], b = voices[static_cast<size_t>(i + period)];
        return channels_differing(a, b, channel) == 1;
    }

    int32_t earliest_start(int32_t start, int32_t period) const {
        // The frames from start on sound so: the first step may come at once.
        int32_t x = start, since = kFramesPerSecond;
        while (x > 0) {
            if (heard_as_loop(x - 1, period)) {
                --x;
                ++since;
            } else if (const int32_t fill = since >= kFramesPerSecond ? fill_before(x, period) : 0; fill > 0) {
                x -= fill + 1;
                since = 1;
            } else if (period > kFramesPerSecond && x >= 2 &&
                       (since >= kFramesPerSecond || note_edge(x - 1, period) || tick(x - 1, period)) &&
                       heard_as_loop(x - 2, period)) {
                x -= 2;
                since = 1;
            } else {
                break;
            }
        }
        return x;
    }

    // The shortest period the sound of a loop holds: the smallest divisor
    // q of period with which a pass from start sounds as itself q frames
    // on, as a loop heard nearly must (near_percent of the frames alike,
    // half of them to the frame, fewer differing outright than a little),
    // or in all but one frame in a hundred (a vibrato out of step with
    // the passes leaves few frames the same to the frame, yet every note
    // comes back: within a loop already found, the whole pass is held to
    // it, so no other part of the tune can hide behind it), and with its
    // rests where they were (silence against sound is never
    // a little: a slow tune with a vibrato is nearly alike frame by frame,
    // but it is no tone held). A pass wraps round: the frame a period on
    // is the same frame.
    // near: the share of frames alike, in percent, where a shorter period
    // was found (only nearly: to the frame the machine or the digests
    // already gave the shortest).
    int32_t shortest_period(int32_t start, int32_t period, int32_t& near) const {
        if (start + period > frames()) return period;
        for (int32_t q = 1; q <= period / 2; ++q) {
            if (period % q != 0) continue;
            int64_t alike = 0, same = 0;
            bool rests_kept = true;
            for (int64_t i = start; rests_kept && i < start + period; ++i) {
                int64_t j = i + q;
                if (j >= start + period) j -= period;
                // A rest is part of the tune: a frame of silence where the
                // other is heard is no pass heard again, however few.
                rests_kept = sounded(i) == sounded(j);
                if (digests[static_cast<size_t>(i)] == digests[static_cast<size_t>(j)]) {
                    ++same;
                    ++alike;
                } else if (near_alike(voices[static_cast<size_t>(i)], voices[static_cast<size_t>(j)])) {
                    ++alike;
                }
            }
            const bool enough_same = same * 2 >= period || alike * 100 >= int64_t{period} * kAlmostAll;
            if (rests_kept && alike * 100 >= int64_t{period} * caps.near_percent && enough_same &&
                alike - same >= period - alike) {
                near = static_cast<int32_t>(alike * 100 / period);
                return q;
            }
        }
        return period;
    }

    // by_sound: the frames tell the loop; the beeper's edges do not tie to
    // them, so its loops keep the start and period their edges gave.
    void loop(int32_t start, int32_t period, bool certain, bool by_sound = true) {
        int32_t shortened_nearly = 0;
        if (by_sound) {
            const int32_t exact = start;
            int32_t near = 0;
            period = shortest_period(start, period, near);
            start = earliest_start(start, period);
            if (start != exact) length.exact_start = exact;
            shortened_nearly = near;
            // One frame held for ever after the music: a tone held, an end.
            if (period == 1 && start > 0 && sound_in(0, start - 1)) {
                held(start);
                return;
            }
        }
        decided = true;
        length.heard = Heard::kLoop;
        length.loop_start = start;
        length.loop_frames = period;
        length.periods = (frames() - start) / period;
        length.certain = certain;
        length.suggested = start + period;
        length.fade = caps.fade_frames;
        if (shortened_nearly > 0) length.near_percent = shortened_nearly;
    }

    void held(int32_t from) {
        length = SongLength{};
        length.frames_run = frames();
        length.held_tone = true;
        last_music = from - 1;
        end();
    }

    void end() {
        decided = true;
        length.heard = Heard::kEnd;
        length.end_frame = last_music + 1;
        // A listener keeps the song to its last sound, and the release of
        // that sound and the short silence collections leave after it up
        // to the next whole second (lengths are given in seconds), for
        // songs of every length.
        length.suggested = (length.end_frame + kFramesPerSecond - 1) / kFramesPerSecond * kFramesPerSecond;
    }

    void beeper_cycle(int64_t t1, int64_t t2);

    // A chip song's loop heard nearly, in the frames so far.
    bool near_loop() {
        int32_t start = 0, period = 0, alike = 0;
        if (!ay_heard || !find_near_loop(digests, voices, caps.confirm_frames, caps.near_percent, start, period, alike,
                                         caps.repeats))
            return false;
        // Silence that repeats is left to the silence rule.
        if (!sound_in(frames() - period, frames() - 1)) return false;
        loop(start, period, false);
        if (length.heard == Heard::kLoop) length.near_percent = alike;
        return true;
    }

    // The machine is after frame b as it was after frame a: frames from
    // a + 1 on repeat every b - a frames, for ever.
    void cycle(int32_t a, int32_t b) {
        const int32_t cycle = b - a;
        if (!sound_in(a + 1, b)) {
            silent_for_good = true;
            return;
        }
        // The digest of any frame from a + 1 on, the ones not yet run too.
        auto digest = [&](int64_t i) {
            return digests[static_cast<size_t>(i <= b ? i : a + 1 + (i - a - 1) % cycle)];
        };
        // The shortest period of the sound divides the machine's.
        for (int32_t period = 1; period <= cycle; ++period) {
            if (cycle % period != 0) continue;
            bool holds = true;
            for (int64_t i = a + 1; holds && i <= b; ++i) holds = digest(i) == digest(i + period);
            if (!holds) continue;
            int32_t start = a + 1;
            while (start > 0 && digests[static_cast<size_t>(start - 1)] == digest(start - 1 + period)) --start;
            loop(start, period, true);
            return;
        }
    }
};

// The machine was in the same state at T-states t1 and t2 of a song that
// plays on the beeper alone, with interrupts off throughout: its sound
// repeats for ever from t1 every t2 - t1 T-states.
void LengthFinder::State::beeper_cycle(int64_t t1, int64_t t2) {
    constexpr int32_t w = BeeperWindows::w;
    const BeeperWindows windows(beeper, frames() * kSlotsPerFrame);
    if (windows.edges(static_cast<int32_t>(t1 / kSlotTStates), static_cast<int32_t>(t2 / kSlotTStates) + 1) == 0) {
        silent_for_good = true;
        return;
    }
    const int64_t cycle = t2 - t1;
    const int32_t lag = static_cast<int32_t>(std::max<int64_t>((cycle + kSlotTStates / 2) / kSlotTStates, 1));
    // The first whole slot of the cycle, then as far back as the windows
    // sound as those one cycle later.
    int32_t start = static_cast<int32_t>((t1 + kSlotTStates - 1) / kSlotTStates);
    while (start - w >= 0 && start + lag <= windows.slots() && windows.alike(start + lag, start)) start -= w;
    loop(start / kSlotsPerFrame,
         static_cast<int32_t>(std::max<int64_t>((cycle + kFrameTStates / 2) / kFrameTStates, 1)), true, false);
}

LengthFinder::LengthFinder(const Caps& caps) : state_(std::make_unique<State>()) {
    state_->caps = caps;
    state_->near_look = std::max(caps.near_from, 1);
}
LengthFinder::~LengthFinder() = default;

bool LengthFinder::add(const Frame& f, const std::vector<int32_t>& edges, const std::vector<Moment>& moments) {
    State& s = *state_;
    if (s.decided) return true;
    const Caps& caps = s.caps;
    const int32_t frame = s.frames();
    Frame chip = f;  // the frame without the beeper
    chip.beeper_changes = 0;
    if (!s.ay_heard) {
        s.ay_heard = !chip.silent();
        s.beeper.add_frame(frame, edges);
    }
    s.digests.push_back(f.digest());
    s.voices.push_back(f.voices());
    s.chip_digests.push_back(f.beeper_changes == 0 ? s.digests.back() : chip.digest());
    s.beeper_counts.push_back(f.beeper_changes);
    const bool sound = !f.silent();
    if (sound) {
        if (s.last_sound == kNotFound) {
            s.last_music = frame;
        } else if (frame - s.last_sound > caps.silence_frames) {
            s.returned_at = frame;
            s.returned_frames = 0;
        }
        if (s.returned_at != kNotFound && ++s.returned_frames >= caps.click_frames) s.returned_at = kNotFound;
        if (s.returned_at == kNotFound) s.last_music = frame;
        s.last_sound = frame;
    }
    s.sounds.push_back((frame > 0 ? s.sounds.back() : 0) + (sound ? 1 : 0));
    s.length.frames_run = frame + 1;

    if (!s.silent_for_good) {
        const auto seen = s.machines.emplace(f.machine, frame);
        if (!seen.second) {
            s.cycle(seen.first->second, frame);
            if (s.decided) return true;
        }
    }
    for (const Moment& m : moments) {
        if (s.ay_heard || s.silent_for_good) break;
        const State::Seen now{static_cast<int64_t>(frame) * kFrameTStates + m.at, m.enables, m.interrupts_off};
        const auto seen = s.moments.emplace(m.machine, now);
        if (seen.second) continue;
        const State::Seen before = seen.first->second;
        seen.first->second = now;
        if (before.interrupts_off && now.interrupts_off && before.enables == now.enables) {
            s.beeper_cycle(before.at, now.at);
            if (s.decided) return true;
        }
    }

    const int32_t silence = frame - s.last_sound;
    if (s.last_sound == kNotFound) {
        if (silence >= caps.silence_frames) {
            s.decided = true;
            s.length.heard = Heard::kSilent;
        }
        return s.decided;
    }
    // Nothing will sound again: the song has ended.
    if (s.silent_for_good || silence >= caps.pause_frames) {
        s.end();
        return true;
    }

    const bool look = (frame + 1) % std::max(caps.look_every, 1) == 0 || frame + 1 == caps.max_frames;
    int32_t start = 0, period = 0;
    // Silence that repeats is left to the silence rule.
    if (look && find_loop(s.digests, caps.confirm_frames, start, period, caps.repeats) &&
        s.sound_in(frame + 1 - period, frame)) {
        s.loop(start, period, false);
        return true;
    }
    if (look)
        s.candidate = find_loop(s.digests, std::min(kCandidateFrames, caps.confirm_frames), start, period, caps.repeats) &&
                      s.sound_in(frame + 1 - period, frame);
    if (frame + 1 == s.near_look || frame + 1 == caps.max_frames) {
        if (frame + 1 == s.near_look) s.near_look = s.near_look > (1 << 29) ? INT32_MAX : s.near_look * 2;
        if (s.near_loop()) return true;
    }
    if (look && !s.ay_heard &&
        find_beeper_loop(BeeperWindows(s.beeper, (frame + 1) * kSlotsPerFrame),
                         static_cast<int64_t>(caps.confirm_frames) * kSlotsPerFrame, caps.repeats, start, period)) {
        const int32_t frames = std::max((period + kSlotsPerFrame / 2) / kSlotsPerFrame, 1);
        const int32_t first = start / kSlotsPerFrame;
        if (s.sound_in(std::max(frame + 1 - frames, 0), frame)) {
            s.loop(first, frames, false, false);
            return true;
        }
    }
    return false;
}

SongLength LengthFinder::result() const { return state_->length; }

bool LengthFinder::confirming() const { return !state_->decided && state_->candidate; }

bool LengthFinder::finish() {
    State& s = *state_;
    if (s.decided) return true;
    return s.near_loop();
}

LengthWatch::LengthWatch(const Caps& caps) : caps_(caps), finder_(caps) {}

double LengthWatch::budgets() const { return finder_.confirming() ? kConfirmBudgets : 1; }

bool LengthWatch::wants_frame() const { return !decided_ && frames_ < caps_.max_frames; }

void LengthWatch::frame(const SongMachine& machine, const Frame& f) {
    ++frames_;
    if (!finder_.add(f, machine.beeper_edges(), machine.moments())) return;
    decided_ = true;
    length_ = finder_.result();
}

void LengthWatch::end(const SongMachine& machine, bool budget_out) {
    ended_ = true;
    if (!machine.loaded()) {
        length_ = SongLength();
        length_.heard = Heard::kRefused;
        return;
    }
    if (decided_) return;
    if (budget_out && !finder_.finish()) {
        length_ = finder_.result();
        length_.heard = Heard::kBudget;
        return;
    }
    length_ = finder_.result();
}

SongLength measure_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps) {
    LengthWatch length(caps);
    run_song(bytes, ay, song, caps, {&length});
    return length.length();
}

}  // namespace vortil::emu
