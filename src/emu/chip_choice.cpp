// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip_choice.h"

#include "song_run.h"

namespace vortil::emu {

namespace {

// Watches for the first of the two: the chip written or a register chosen.
class ChoiceWatch : public SongWatch {
public:
    explicit ChoiceWatch(int32_t frames) : frames_(frames) {}
    bool wants_frame() const override { return choice_ == ChipChoice::kUntouched && run_ < frames_; }
    void frame(const SongMachine& machine, const Frame&) override {
        ++run_;
        look(machine);
    }
    void end(const SongMachine& machine, bool budget_out) override {
        look(machine);
        if (budget_out && choice_ == ChipChoice::kUntouched) choice_ = ChipChoice::kUnfinished;
    }
    ChipChoice choice() const { return choice_; }

private:
    // Within a frame the write may come before the choice or after it; the
    // machine keeps which came first.
    void look(const SongMachine& machine) {
        if (!machine.loaded()) return;
        if (machine.chip_written_unchosen()) choice_ = ChipChoice::kWrittenFirst;
        else if (machine.chip_chosen()) choice_ = ChipChoice::kChosenFirst;
    }

    int32_t frames_;
    int32_t run_ = 0;
    ChipChoice choice_ = ChipChoice::kUntouched;
};

}  // namespace

ChipChoice chip_written_first(const std::string& bytes, const AyFile& ay, int song, int32_t frames,
                              const Caps& caps) {
    ChoiceWatch watch(frames);
    run_song(bytes, ay, song, caps, {&watch});
    return watch.choice();
}

}  // namespace vortil::emu
