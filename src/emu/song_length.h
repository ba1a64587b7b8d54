// SPDX-License-Identifier: GPL-3.0-or-later
// Song lengths: a song run until its sound repeats or stops, within the
// caps (frames, CPU time); runs share nothing, so songs are measured on
// several threads at once. The rules are stated at LengthFinder.
#ifndef VORTIL_SONG_LENGTH_H
#define VORTIL_SONG_LENGTH_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ay_reader.h"
#include "caps.h"
#include "song_machine.h"
#include "song_run.h"

namespace vortil::emu {

enum class Heard : uint8_t {
    kLoop,     // loop_start, loop_frames
    kEnd,      // end_frame: the first frame of the closing silence
    kSilent,   // no sound within the first silence_frames frames
    kNothing,  // neither within max_frames
    kRefused,  // players refuse the song: it has no blocks
    kBudget,   // neither within the CPU time of budget_seconds
};

constexpr int32_t kNotFound = -1;

struct SongLength {
    Heard heard = Heard::kNothing;
    int32_t loop_start = kNotFound;
    int32_t loop_frames = kNotFound;
    int32_t periods = 0;            // whole periods heard from loop_start on
    bool certain = false;           // the machine itself repeated: nothing can change later
    int32_t near_percent = 0;       // a loop heard nearly: the share of its frames alike, in percent; 0 otherwise
    // Where the loop repeats to the frame (the machine, or every digest),
    // when the sound walked loop_start back from there; kNotFound otherwise.
    int32_t exact_start = kNotFound;
    int32_t end_frame = kNotFound;
    // The end is a tone held unchanged for ever from end_frame on (a loop
    // of one frame after the music): kept to the end as an end, not a loop.
    bool held_tone = false;
    int32_t suggested = kNotFound;  // frames; kNotFound where nothing was found
    int32_t fade = kNotFound;       // frames, for a loop
    int32_t frames_run = 0;
};

// LengthFinder decides from the frames alone, in this order:
// 1. The machine comes back to a state it was in (Frame::machine): what
//    follows repeats for ever. If no frame of that cycle has sound, the
//    song has ended; otherwise it loops, for certain, with the shortest
//    period of its sound (a divisor of the machine's): no more needs to
//    be heard, as no later change can come.
// 2. caps.pause_frames silent frames (Frame::silent) in a row: the song
//    ends where they begin (a shorter silence may be a pause).
// In both, the song ends with its last sound, less a click: less than
// caps.click_frames frames of sound after at least caps.silence_frames
// of silence, followed by such a silence again.
// 3. The sound repeats: every frame from S on sounds as the frame P later
//    (Frame::digest), held for at least caps.repeats periods and
//    caps.confirm_frames frames after S + P (with caps.repeats 1: two
//    whole periods heard at least), and a period has sound.
// 4. For a song played on the beeper alone, where the sound is not tied
//    to the 50 Hz frames: the machine comes back to a state it was in at
//    a Moment with interrupts off (a loop for certain, as in 1.), or the
//    beeper's edges, counted in windows of T-states, repeat within a
//    tolerance over the same span as in 3.
// 5. Where 3. has found nothing by caps.near_from frames (and again at
//    twice as many, and so on, and when the caps end the run), a chip
//    song is looked at for a loop heard nearly: from S on at least
//    caps.near_percent of the frames sound nearly as the frame P (or
//    P + 1: a pass need not be a whole number of frames) before them
//    (near_alike: a volume step, a free-running vibrato), at least half
//    exactly so, and no more differ outright than differ a little, over
//    the same span as in 3. Its near_percent says how many are alike.
// However a loop of 1., 3. or 5. is found, its period becomes the
// shortest divisor the sound holds nearly (as in 5., over one pass that
// wraps round) and its start the earliest frame from which the song
// sounds (to the frame or near_alike) as a period later, back from where
// it was found. In a loop over a second a frame also sounds so give or
// take a frame (the whole sound or each channel a frame early or late,
// the beeper's edges a few more or fewer) or with the same notes at
// another volume, and a single frame that does not is stepped over; in
// a loop over ten seconds so is a fill (up to a second of frames that
// differ in one channel alone). SongLength::exact_start keeps where it
// was found when that moved. A shorter period found nearly keeps the
// rests where they were. A loop of one frame after sound is a tone
// held: an end where it begins (SongLength::held_tone).
// A song without any sound in its first caps.silence_frames frames is
// silent. The suggested length is the loop's start plus one period (the
// introduction and one pass of the loop), or the end up to the next
// whole second, for every length. A looping song also gets a fade to
// suggest, caps.fade_frames.
// A loop held for 10 s and two periods up to the last frame, not yet
// confirmed, is confirming(): measure_song then lets the song take up
// to four times caps.budget_seconds.
// Decides a song's length from its frames, one at a time.
class LengthFinder {
public:
    explicit LengthFinder(const Caps& caps);
    ~LengthFinder();
    LengthFinder(const LengthFinder&) = delete;
    LengthFinder& operator=(const LengthFinder&) = delete;

    // The next frame, the T-states (from its start) of the beeper's edges
    // in it and the moments taken in it. True once the length is decided:
    // result() then holds it and more frames change nothing.
    bool add(const Frame& frame, const std::vector<int32_t>& edges, const std::vector<Moment>& moments = {});
    // What the frames so far show: once decided, the decision; otherwise
    // kNothing (or kSilent when nothing was ever heard and silence_frames
    // have passed).
    SongLength result() const;
    // No more frames come (the caps ended the run early): the frames so
    // far are looked at once more for a loop heard nearly. True when one
    // is found; result() then holds it.
    bool finish();
    // A loop is a candidate, held so far for a while and up to the last
    // frame, but not yet for as long as caps.confirm_frames asks: the
    // time to confirm it is well spent.
    bool confirming() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The length finder watching a song's run (song_run.h): frames go to a
// LengthFinder until it decides or caps.max_frames have been run; the CPU
// budget ends it (finish(), then kBudget where that finds nothing). done()
// once it has ended; length() is then what measure_song returns.
class LengthWatch : public SongWatch {
public:
    explicit LengthWatch(const Caps& caps);
    bool wants_frame() const override;
    void frame(const SongMachine& machine, const Frame& f) override;
    void end(const SongMachine& machine, bool budget_out) override;
    double budgets() const override;  // more while a loop is being confirmed
    bool done() const { return ended_; }
    const SongLength& length() const { return length_; }

private:
    Caps caps_;
    LengthFinder finder_;
    int32_t frames_ = 0;
    bool decided_ = false;
    bool ended_ = false;
    SongLength length_;
};

SongLength measure_song(const std::string& bytes, const AyFile& ay, int song, const Caps& caps = {});

// The earliest start and the smallest period of a loop that the digests
// show, held for max(repeats * period, confirm) frames after start + period
// and up to the last digest. False when there is none.
bool find_loop(const std::vector<uint64_t>& digests, int32_t confirm, int32_t& start, int32_t& period,
               int32_t repeats = 1);

// The earliest start and the smallest period of a loop heard nearly: over
// max(repeats * (period + 1), confirm) frames up to the last, at least
// percent of the frames are alike (equal digests, or near_alike voices) to
// the frame period or period + 1 before them, at least half have equal
// digests there, and those alike only nearly are no fewer than those not
// alike at all; the period is the one of the two that holds the better,
// and the loop starts where that stops holding. alike: the share found,
// in percent.
bool find_near_loop(const std::vector<uint64_t>& digests, const std::vector<uint64_t>& voices, int32_t confirm,
                    int32_t percent, int32_t& start, int32_t& period, int32_t& alike, int32_t repeats = 1);

}  // namespace vortil::emu

#endif
