// SPDX-License-Identifier: GPL-3.0-or-later
#include "temp_file.h"

#include <cerrno>
#include <cstdio>

#include "host.h"
#include "system_failure.h"

namespace vortil {

namespace {

// Six hexadecimal digits from the clock, the process and the attempt, so
// that two runs beside one target rarely meet; when they do, the next
// attempt differs.
std::string unique_suffix(int attempt) {
    constexpr uint64_t kSpread = 2654435761u;  // Knuth's multiplicative hash
    const uint64_t mix = host::clock_ticks() ^ (host::process_id() << 16) ^ (static_cast<uint64_t>(attempt) * kSpread);
    char text[24];
    std::snprintf(text, sizeof text, "%06llx", static_cast<unsigned long long>(mix & 0xFFFFFFu));
    return text;
}

constexpr int kAttempts = 100;

// The guard removes one temporary: the one TempFile that has it.
bool g_temporary_made = false;

}  // namespace

Outcome TempFile::create(const std::string& target, Commit how) {
    if (g_temporary_made || fd_ >= 0) return system_failure(EBUSY);
    how_ = how;
    final_ = target;
    replaced_ = Replaced{};
    keep_owner_ = false;
    if (how == Commit::kReplace && !host::follow_links(final_)) return system_failure();
    host::Existing existing;
    if (host::look_at(final_, how == Commit::kReplace, existing)) {
        if (how == Commit::kNoReplace) return system_failure(EEXIST);
        if (existing.directory) return system_failure(EISDIR);
        mode_ = existing.mode;
        replaced_.existed = true;
        replaced_.links = existing.links;
        if (existing.has_owner) {
            owner_ = existing.owner;
            group_ = existing.group;
        }
        keep_owner_ = existing.has_owner;
    } else if (errno == ENOENT) {
        mode_ = host::new_file_mode();
    } else {
        return system_failure();
    }

    // The temporary's name is the target's, cut where the limit needs it.
    const size_t base_at = host::name_start(final_);
    const std::string dir = final_.substr(0, base_at);
    const std::string base = final_.substr(base_at);
    const size_t name_max = host::name_max(dir);
    if (host::name_units(base) > name_max) return system_failure(ENAMETOOLONG);
    const std::string stem = dir + host::name_prefix(base, name_max - host::kTempTail) + ".tmp";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        path_ = stem + unique_suffix(attempt);
        host::GuardPath guarded;
        if (!host::guard_path(path_, guarded)) return system_failure();
        int error = 0;  // made into words after the hold: nothing in it allocates
        {
            // Made and guarded as one step: no signal finds the file unguarded.
            host::GuardHold hold;
            fd_ = io_.create_exclusive(path_.c_str());
            if (fd_ < 0) {
                error = errno;
            } else if (!hold.push(guarded)) {
                error = errno;
                io_.close(fd_);
                fd_ = -1;
                io_.remove(path_.c_str());
            }
            armed_ = fd_ >= 0;
            g_temporary_made = armed_;
        }
        if (fd_ >= 0) {
            // The owner and group first: a change of owner may clear mode bits.
            if (keep_owner_ && io_.set_owner(fd_, owner_, group_) != 0) replaced_.owner_kept = false;
            if (io_.set_mode(fd_, mode_) == 0) return {};
            const Outcome refused = system_failure();
            discard();
            return refused;
        }
        if (error != EEXIST) return system_failure(error);
    }
    return system_failure(EEXIST);
}

Outcome TempFile::finish() {
    int fd = fd_;
    fd_ = -1;
    Outcome synced;
    if (io_.sync(fd) != 0) synced = system_failure();
    const bool closed = io_.close(fd) == 0;
    if (synced && !closed) synced = system_failure();
    return synced;
}

Outcome TempFile::commit(Rollback* rollback) {
    // What the guard and the rollback take in the hold is made before it.
    host::GuardPath placed;
    std::string placed_name;
    if (rollback != nullptr) {
        if (!host::guard_path(final_, placed)) return system_failure();
        placed_name = final_;
        rollback->files_.reserve(rollback->files_.size() + 1);
    }
    // The reason is made into words after the hold: nothing in it allocates.
    int error = 0;
    bool placed_ok = false;
    {
        host::GuardHold hold;
        placed_ok = (how_ == Commit::kReplace ? host::replace(io_, path_.c_str(), final_.c_str(), mode_)
                                              : io_.rename_new(path_.c_str(), final_.c_str())) == 0;
        if (!placed_ok) {
            error = errno;
        } else {
            armed_ = false;
            g_temporary_made = false;
            if (rollback != nullptr) {
                hold.swap_last(placed);
                rollback->files_.push_back(std::move(placed_name));
            } else {
                if (hold.size() == 1) hold.drop_arrived();
                hold.pop();
            }
        }
    }
    if (!placed_ok) return system_failure(error);
    return {};
}

void TempFile::discard() {
    int error = errno;
    if (fd_ >= 0) io_.close(fd_);
    fd_ = -1;
    if (armed_) {
        host::GuardHold hold;
        io_.remove(path_.c_str());
        armed_ = false;
        g_temporary_made = false;
        hold.pop();
    }
    errno = error;
}

namespace {

void keep_files(std::vector<std::string>& files, bool to_the_end) {
    if (files.empty() && !to_the_end) return;
    host::GuardHold hold;
    if (!files.empty() && hold.size() == files.size()) hold.drop_arrived();
    if (to_the_end) hold.hold_to_the_end();
    for (size_t i = 0; i < files.size(); ++i) hold.pop();
    files.clear();
}

}  // namespace

void Rollback::keep() { keep_files(files_, false); }

void Rollback::keep_to_the_end() { keep_files(files_, true); }

void Rollback::roll_back() {
    if (files_.empty()) return;
    int error = errno;
    host::GuardHold hold;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        io_.remove(it->c_str());
        hold.pop();
    }
    files_.clear();
    errno = error;
}

Outcome write_whole_file(FileIo& io, const std::string& target, const std::string& bytes, Commit how,
                         Rollback* rollback, Replaced* replaced) {
    TempFile temp(io);
    Outcome done = temp.create(target, how);
    if (done) done = write_all(io, temp.fd(), bytes.data(), bytes.size());
    if (done) done = temp.finish();
    if (done) done = temp.commit(rollback);
    if (done && replaced != nullptr) *replaced = temp.replaced();
    return done;  // a temporary left is removed with temp
}

}  // namespace vortil
