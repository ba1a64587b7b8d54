// SPDX-License-Identifier: GPL-3.0-or-later
#include "fill.h"

#include "exit_status.h"
#include "messages.h"

#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "auto_length.h"
#include "ay_input.h"
#include "escaping.h"
#include "file_io.h"
#include "format.h"
#include "length_fields.h"
#include "length_text.h"
#include "song_length.h"
#include "song_runs.h"
#include "temp_file.h"
#include "warnings.h"

namespace vortil {

using msg::format;

namespace {

// What becomes of one song's length field.
enum class Fate : uint8_t {
    kSet,       // 0, now the measured length
    kChanged,   // /all: another length, now the measured one
    kSame,      // /all: the measured length already
    kNothing,   // nothing to suggest: it stays as it is
    kNotRun,    // it has a length, and /all was not given
    kShared,    // another song's data record: that song decides
    kOverlaps,  // writing it would change other bytes too
};

// The file replaced whole by bytes, once it is seen to hold still what was
// read from it. False with why (after the file's name) otherwise.
bool replace_file(FileIo& io, const std::string& name, const std::string& read, const std::string& bytes,
                  std::string& why, Replaced& replaced) {
    std::string now;
    if (const Outcome loaded = load_ay_bytes(io, name, now); !loaded) {
        why = loaded.reason();
        return false;
    }
    if (now != read) {
        why = msg::kFillFileChanged;
        return false;
    }
    const Outcome written = write_whole_file(io, name, bytes, Commit::kReplace, nullptr, &replaced);
    if (written) return true;
    why = format(msg::kFillCantWrite, written.reason().c_str());
    return false;
}

class Filled : public FileRun {
public:
    Filled(std::string name, AyInput in, std::vector<LengthField> fields, const emu::Caps& caps, bool all,
           bool terminal, Console& console, FileIo& io, bool& failed)
        : console_(console), name_(std::move(name)), in_(std::move(in)), fields_(std::move(fields)), caps_(caps), terminal_(terminal),
          io_(io), failed_(failed), fates_(fields_.size()), lengths_(fields_.size()), fades_(fields_.size()) {
        for (size_t s = 0; s < fields_.size(); ++s) {
            const LengthField& f = fields_[s];
            fates_[s] = f.overlaps                  ? Fate::kOverlaps
                        : f.shared_with >= 0        ? Fate::kShared
                        : stored(s) != 0 && !all    ? Fate::kNotRun
                                                    : Fate::kNothing;  // until it is run
        }
    }

    size_t songs() const override { return fields_.size(); }
    size_t bytes() const override { return in_.bytes.size(); }

    void run_song(size_t song) override {
        if (fates_[song] != Fate::kNothing) return;
        lengths_[song] = emu::measure_song(in_.bytes, in_.ay, static_cast<int>(song), caps_);
    }

    void finish() override {
        std::string bytes = in_.bytes;
        bool changed = false;
        for (size_t s = 0; s < fates_.size(); ++s) {
            if (fates_[s] != Fate::kNothing) continue;
            const int32_t suggested = lengths_[s].suggested;
            if (suggested <= 0 || suggested > 0xFFFF) continue;
            const uint16_t frames = static_cast<uint16_t>(suggested);
            fates_[s] = stored(s) == frames ? Fate::kSame : stored(s) == 0 ? Fate::kSet : Fate::kChanged;
            if (fates_[s] != Fate::kSame) {
                set_song_length(bytes, fields_[s].at, frames);
                changed = true;
            }
            // A loop is stopped by the player at the length: without a fade
            // it stops at full volume.
            const int32_t fade = lengths_[s].fade;
            if (lengths_[s].heard == emu::Heard::kLoop && fade > 0 && fade <= 0xFFFF &&
                in_.ay.songs[s].fade_length == 0 && !fields_[s].fade_overlaps) {
                set_song_length(bytes, fields_[s].fade_at, static_cast<uint16_t>(fade));
                fades_[s] = true;
                changed = true;
            }
        }
        std::string why;
        Replaced replaced;
        const bool written = !changed || replace_file(io_, name_, in_.bytes, bytes, why, replaced);
        for (size_t s = 0; s < fates_.size(); ++s) console_.result(line(s, written));
        console_.flush();
        const std::string shown = controls_escaped(name_);
        if (!written) {
            console_.err(format(msg::kUnpackError, shown.c_str(), why.c_str()));
            failed_ = true;
        } else if (changed) {  // what replacing it could not keep
            if (!replaced.owner_kept) console_.err(format(msg::kFillOwnerNotKept, shown.c_str()));
            if (replaced.links > 1)
                console_.err(format(msg::kFillOtherNames, shown.c_str(),
                                    static_cast<unsigned long long>(replaced.links - 1)));
        }
    }

private:
    uint16_t stored(size_t song) const { return in_.ay.songs[song].song_length; }

    std::string line(size_t s, bool written) const {
        const std::string label = format(msg::kSongLabel, on_stdout(name_, terminal_).c_str(), static_cast<int>(s),
                                         on_stdout(ay_text(in_.bytes, in_.ay.songs[s].name), terminal_).c_str());
        const std::string heard = heard_text(lengths_[s], caps_);
        const std::string was = stored(s) == 0 ? "0" : time_of(stored(s));
        const std::string now = time_of(lengths_[s].suggested);
        // The fade written too, said at the line's end.
        auto with_fade = [&](std::string text) {
            if (fades_[s] && written && !text.empty() && text.back() == '\n')
                text.replace(text.size() - 1, 1, format(msg::kFillFadeSet, time_of(lengths_[s].fade).c_str()));
            return text;
        };
        switch (fates_[s]) {
            case Fate::kSet:
            case Fate::kChanged:
                if (!written) return label + format(msg::kFillNotWritten, heard.c_str(), now.c_str());
                return label + with_fade(fates_[s] == Fate::kSet
                                             ? format(msg::kFillSet, heard.c_str(), now.c_str())
                                             : format(msg::kFillChanged, heard.c_str(), was.c_str(), now.c_str()));
            case Fate::kSame: return label + with_fade(format(msg::kFillSame, heard.c_str(), now.c_str()));
            case Fate::kNothing: return label + format(msg::kFillNoSuggestion, heard.c_str(), was.c_str());
            case Fate::kNotRun: return label + format(msg::kFillNotRun, was.c_str());
            case Fate::kShared: return label + format(msg::kFillShared, fields_[s].shared_with);
            case Fate::kOverlaps: return label + format(msg::kFillOverlaps, static_cast<long>(fields_[s].at));
        }
        return label;
    }

    Console& console_;
    std::string name_;
    AyInput in_;
    std::vector<LengthField> fields_;
    const emu::Caps& caps_;
    bool terminal_;  // standard output is a terminal: names escaped there
    FileIo& io_;
    bool& failed_;
    std::vector<Fate> fates_;
    std::vector<emu::SongLength> lengths_;
    std::vector<bool> fades_;  // its fade was 0 and is set to the suggested one
};

// The file read and its length fields found; nullptr, its messages said,
// when it cannot be read or is damaged.
std::unique_ptr<FileRun> open_file(const std::string& name, const RunSettings& settings, const emu::Caps& caps,
                                   Console& console, FileIo& io, bool& failed) {
    AyInput in;
    if (write_protected(name)) {  // made read-only on purpose: nothing is run
        console.err(format(msg::kUnpackError, controls_escaped(name).c_str(), msg::kFillReadOnly));
        failed = true;
        return nullptr;
    }
    if (const Outcome opened = open_ay_file(io, name, in); !opened) {
        console.err(format(msg::kUnpackError, controls_escaped(name).c_str(), opened.reason().c_str()));
        failed = true;
        return nullptr;
    }
    std::vector<LengthField> fields = song_length_fields(in.ay);
    // A block cut at the end of the file is loaded by players as it was
    // read: the songs run as they play, and their lengths are worth filling.
    const size_t cut = blocks_cut_at_end(in.ay);
    bool whole = in.ay.warnings.size() == cut;
    for (const LengthField& f : fields) whole = whole && f.at != kNoField;
    if (!whole) {
        Warnings warnings(name, console);
        for (const std::string& warning : in.ay.warnings) warnings.about(warning);
        console.err(format(msg::kUnpackError, controls_escaped(name).c_str(), msg::kFillDamaged));
        failed = true;
        return nullptr;
    }
    if (cut > 0)
        console.err(format(msg::kFillCutAtEnd, controls_escaped(name).c_str(),
                           cut == 1 ? msg::kFillOneBlockCut : format(msg::kFillBlocksCut, cut).c_str()));
    return std::make_unique<Filled>(name, std::move(in), std::move(fields), caps, settings.all != 0,
                                    settings.stdout_terminal != 0, console, io, failed);
}

}  // namespace

int run_fill(const RunSettings& settings, Console& console, FileIo& io) {
    if (settings.names.empty()) {
        console.err(msg::kFillNoName);
        return kExitFailed;
    }
    const emu::Caps caps = run_caps(settings.budget_seconds);
    bool failed = false;
    // A file named twice is filled once: a second fill would find it changed.
    // Each name is looked at once, and the file it leads to compared with
    // the others by its identity: the same name again, or another path or
    // link to one file. A name that leads nowhere is kept for its message.
    std::vector<std::string> names;
    std::unordered_set<std::string> named;
    std::unordered_set<FileIdentity, FileIdentityHash> files;
    for (const std::string& name : settings.names) {
        if (!named.insert(name).second) continue;
        FileIdentity id;
        if (file_identity(name, id) && !files.insert(id).second) continue;
        names.push_back(name);
    }
    run_files_in_order(console, names.size(), settings.jobs, [&](size_t i) {
        std::unique_ptr<FileRun> run = open_file(names[i], settings, caps, console, io, failed);
        console.flush();
        return run;
    });
    return failed ? kExitFailed : kExitOk;
}

}  // namespace vortil
