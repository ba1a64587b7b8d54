/*
 * Writes the model as one AY file through a temporary created beside the_ay_path.
 * write_header_to_lists lays down the header, song tables, launch points and block lists with zero
 * placeholders, keeping each placeholder's position and the pointer value it must get in
 * WriteTables. The used code files follow, each one's start position kept in ftell_list, and
 * patch_pointers then seeks back and fills every placeholder. AyStream buffers a 64 KiB window, so
 * these seeks mostly stay in memory. TempFile syncs, closes and renames the result over the final
 * path, and removes the temporary on every other path, including an interrupting signal.
 */
#include "ay_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "code_files.h"
#include "messages.h"

namespace vortil {

// Each record size is checked against the sum of its fields, so the header's constants and the
// layout written below cannot drift apart: 8 + 1 + 1 + 2 + 2 + 2 + 1 + 1 + 2 = 20.
static_assert(kHeaderSize == 8 + 1 + 1 + 2 + 2 + 2 + 1 + 1 + 2, "AY header");
static_assert(kSongEntrySize == 2 + 2, "song entry: name and data pointers");
static_assert(kDataRecordSize == 4 * 1 + 2 + 2 + 2 + 2 + 2, "song data record");
static_assert(kPointsSize == 3 * 2, "points record: sp, init, inter");
static_assert(kBlockEntrySize == 3 * 2, "block entry: address, length, offset");

// ---- system file operations -------------------------------------------

int WriterIo::create_exclusive(const char* path) {
    // O_EXCL makes the call fail with EEXIST when anything already has this name; create() retries
    // with a new suffix on exactly that error.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}
ssize_t WriterIo::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
off_t WriterIo::seek(int fd, off_t position) { return ::lseek(fd, position, SEEK_SET); }
int WriterIo::sync(int fd) { return ::fsync(fd); }
int WriterIo::close(int fd) { return ::close(fd); }
int WriterIo::rename(const char* from, const char* to) { return ::rename(from, to); }
int WriterIo::open_read(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }
ssize_t WriterIo::read(int fd, void* data, size_t size) { return ::read(fd, data, size); }

// One shared default instance, built on first use; construct_ay_file takes it when no other
// WriterIo is given.
WriterIo& system_io() {
    static WriterIo io;
    return io;
}

// ---- stream -------------------------------------------------------------

void AyStream::put(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const int32_t capacity = static_cast<int32_t>(sizeof buffer_);
    while (size > 0 && !failed()) {
        // The offset into the window may fall anywhere from 0 to used_. A gap past used_ would
        // leave unwritten bytes in the buffer, and a full buffer has no room left, so both cases
        // start a new window.
        int32_t offset = position_ - base_;
        if (offset < 0 || offset > static_cast<int32_t>(used_) || offset == capacity) {
            // Outside the window: write it out and start a new one here.
            if (!flush()) return;
            base_ = position_;
            offset = 0;
        }
        // Only as much as still fits in the window is copied; the loop carries the rest into a
        // fresh window. For example, offset 65530 with 10 bytes copies 6, then flushes and copies
        // 4.
        size_t part = std::min(size, static_cast<size_t>(capacity - offset));
        std::memcpy(buffer_ + offset, bytes, part);
        // Writing back inside the window after a seek overwrites bytes without growing used_. With
        // used_ 100, a 2-byte write at offset 40 leaves used_ at 100.
        used_ = std::max(used_, static_cast<size_t>(offset) + part);
        bytes += part;
        size -= part;
        position_ += static_cast<int32_t>(part);
    }
}

bool AyStream::flush() {
    if (failed()) return false;
    // An empty window writes nothing and needs no seek.
    if (used_ == 0) return true;
    // The descriptor is moved only when the window does not start where the last write ended, so
    // sequential flushes cost no lseek.
    if (file_offset_ != base_) {
        if (io_.seek(fd_, base_) != base_) {
            fail(errno);
            return false;
        }
        file_offset_ = base_;
    }
    size_t done = 0;
    // Partial writes are continued and EINTR is retried. A write of 0 bytes is taken as a full
    // disk, so the loop cannot spin.
    while (done < used_) {
        ssize_t n = io_.write(fd_, buffer_ + done, used_ - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n == 0) {
            fail(ENOSPC);
            return false;
        } else if (errno != EINTR) {
            fail(errno);
            return false;
        }
    }
    // The written window is emptied, and the next one starts where the descriptor now stands.
    file_offset_ = base_ + static_cast<int32_t>(used_);
    base_ = file_offset_;
    used_ = 0;
    return true;
}

bool AyStream::seek(int32_t position) {
    // Only the logical position moves; put() decides whether the window still covers it. Any
    // failing lseek shows at the next flush.
    position_ = position;  // written when the window moves or is flushed
    return !failed();
}

// ---- words and pointers -------------------------------------------------

namespace {
uint8_t high_byte(unsigned word) { return static_cast<uint8_t>((word >> 8) & 0xFFu); }
uint8_t low_byte(unsigned word) { return static_cast<uint8_t>((word >> 0) & 0xFFu); }
}  // namespace

// Words go high byte first, so 0x1234 becomes 12 34.
void write_word(uint16_t the_word, AyStream& the_handle) {
    the_handle.put_byte(high_byte(the_word));
    the_handle.put_byte(low_byte(the_word));
}

uint16_t calc_pointer(int32_t big_offset, int32_t little_offset, bool& overstretched) {
    // A pointer is measured from its own field. For a field at 12 and a target at 20 the value is
    // 8. A target before its field is not checked and wraps: 10 - 12 gives 0xFFFE.
    int32_t offset = big_offset - little_offset;
    if (offset > kPointerReach) {
        std::printf("%s", msg::kOverstretched1);
        std::printf("%s", msg::kOverstretched2);
        overstretched = true;
    }
    return static_cast<uint16_t>(static_cast<uint32_t>(offset) & 0xFFFFu);
}

// ---- code file copies ---------------------------------------------------

PasteResult paste_file(const Model& model, uint8_t x, AyStream& dest_handle, WriterIo& io) {
    const char* name = model.filename_list[x];
    int handle = io.open_read(native_path(name).c_str());
    if (handle < 0) {
        report_missing_code_file(name, errno);
        return PasteResult::kNotPresent;
    }
    uint8_t buf[512];
    // filename_len is 16-bit, so at most 65535 bytes are copied, and a longer file contributes
    // only its first filename_len bytes.
    uint16_t to_go = model.filename_len[x];
    PasteResult result = PasteResult::kOk;
    while (to_go > 0 && result == PasteResult::kOk) {
        // Copying goes in pieces of 512 bytes while more than 511 remain, then the remainder in
        // one piece.
        size_t piece = to_go > 511 ? sizeof buf : to_go;
        size_t got = 0;
        while (got < piece) {
            ssize_t n = io.read(handle, buf + got, piece - got);
            if (n > 0) {
                got += static_cast<size_t>(n);
            } else if (n == 0 || errno != EINTR) {
                if (n < 0) std::fprintf(stderr, msg::kSystemError, name, std::strerror(errno));
                std::printf(msg::kFileChanged, name);
                result = PasteResult::kChanged;
                break;
            }
        }
        if (result != PasteResult::kOk) break;
        dest_handle.put(buf, piece);
        if (dest_handle.failed()) result = PasteResult::kWriteFailed;
        to_go = static_cast<uint16_t>(to_go - piece);
    }
    io.close(handle);  // read-only: nothing to lose if closing fails
    return result;
}

// ---- the temporary output file ------------------------------------------

namespace {

// A signal handler can only reach static storage: the temporary's name
// lives here while the file exists, so that an interrupted run leaves
// nothing behind.
char g_temp_path[4096 + 64];
// This flag is the only state the handler tests. It is set only while g_temp_path names a file
// this run created.
volatile std::sig_atomic_t g_temp_armed = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Restoring the default action and raising the signal again makes the process end by the same
// signal once the temporary is gone.
extern "C" void remove_temp_and_die(int sig) {
    if (g_temp_armed) ::unlink(g_temp_path);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The output under construction: created exclusively beside the final
// path, removed on every path but commit().
class TempFile {
public:
    TempFile(WriterIo& io, const std::string& final_path) : io_(io), final_(final_path) {}
    ~TempFile() { discard(); }

    // Creates the file; returns false with errno set.
    bool create() {
        // With SIGXFSZ ignored, going past a file-size limit makes write fail with EFBIG rather
        // than killing the process, and that error goes through the normal failure path.
        std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = final_ + ".tmp" + unique_suffix(attempt);
            if (path_.size() >= sizeof g_temp_path) {
                errno = ENAMETOOLONG;
                return false;
            }
            // The cleanup signals are blocked from before the file exists until arm() has recorded
            // its name. A signal arriving in between would otherwise leave an unnamed temporary
            // behind.
            sigset_t block, old;
            sigemptyset(&block);
            for (int sig : kCleanupSignals) sigaddset(&block, sig);
            sigprocmask(SIG_BLOCK, &block, &old);
            fd_ = io_.create_exclusive(path_.c_str());
            // errno is saved across arm() and the mask restore, so the caller sees the error from
            // the create call.
            int saved = errno;
            if (fd_ >= 0) arm();
            sigprocmask(SIG_SETMASK, &old, nullptr);
            errno = saved;
            if (fd_ >= 0) return true;
            if (errno != EEXIST) return false;
        }
        return false;
    }

    int fd() const { return fd_; }

    // Syncs and closes the file; returns false with errno set.
    bool finish() {
        // fd_ is cleared first, so discard() never closes the descriptor a second time, even when
        // sync or close fails.
        int fd = fd_;
        fd_ = -1;
        bool synced = io_.sync(fd) == 0;
        int saved = errno;
        bool closed = io_.close(fd) == 0;
        // When both calls fail, the sync's errno is the one reported.
        if (!synced) errno = saved;
        return synced && closed;
    }

    // Renames the finished file over the final path; returns false with errno set.
    bool commit() {
        // The temporary lies beside the final path, so rename replaces it in one step. On failure
        // the file stays armed, and the destructor unlinks it.
        if (io_.rename(path_.c_str(), final_.c_str()) != 0) return false;
        disarm();
        return true;
    }

    // After commit() g_temp_armed is 0, so the destructor's call leaves the renamed file alone.
    void discard() {
        if (fd_ >= 0) io_.close(fd_);
        fd_ = -1;
        if (g_temp_armed) {
            int saved = errno;
            ::unlink(path_.c_str());
            errno = saved;
            disarm();
        }
    }

private:
    static std::string unique_suffix(int attempt) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        // The suffix is six hex digits of this mix. The attempt term changes it on each retry
        // within the same instant.
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(getpid()) << 16) ^
                            (static_cast<unsigned long>(attempt) * 2654435761ul);
        char text[24];
        std::snprintf(text, sizeof text, "%06lx", mix & 0xFFFFFFul);
        return text;
    }

    void arm() {
        // create() has already checked that the name plus its terminator fits g_temp_path.
        std::memcpy(g_temp_path, path_.c_str(), path_.size() + 1);
        g_temp_armed = 1;
        struct sigaction action {};
        action.sa_handler = remove_temp_and_die;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            // The earlier dispositions are kept so that disarm() restores exactly what the caller
            // had.
            sigaction(kCleanupSignals[i], nullptr, &saved_[i]);
            // A signal the caller ignores (nohup, a shell's trap '') stays ignored.
            if (saved_[i].sa_handler != SIG_IGN) sigaction(kCleanupSignals[i], &action, nullptr);
        }
    }

    void disarm() {
        for (size_t i = 0; i < std::size(kCleanupSignals); ++i)
            sigaction(kCleanupSignals[i], &saved_[i], nullptr);
        g_temp_armed = 0;
    }

    WriterIo& io_;
    std::string final_;
    std::string path_;
    int fd_ = -1;
    struct sigaction saved_[std::size(kCleanupSignals)] {};
};

// The *_offs fields are positions of placeholder fields and the *_point fields the values they
// receive. A code_offs of -1 marks a slot without a block. ftell_list holds each used code file's
// start position.
struct WriteTables {
    int32_t creator_offs = 0, misc_offs = 0, songdata_offs = 0;
    uint16_t creator_point = 0, misc_point = 0, songdata_point = 0;
    int32_t name_offs[kMaxSongs], data_offs[kMaxSongs];
    int32_t launch_offs[kMaxSongs], block_offs[kMaxSongs];
    uint16_t name_point[kMaxSongs], data_point[kMaxSongs];
    uint16_t launch_point[kMaxSongs], block_point[kMaxSongs];
    int32_t code_offs[kSlots][kMaxSongs];
    int32_t ftell_list[kMaxFiles];
    bool overstretched = false;
};

// The terminating NUL is written as part of the text.
void write_text(AyStream& out, const char* text) { out.put(text, std::strlen(text) + 1); }

// Records the position of a pointer field and writes its placeholder.
int32_t placeholder(AyStream& out) {
    int32_t position = out.tell();
    write_word(0, out);
    return position;
}

void write_header_to_lists(const Model& model, AyStream& out, WriteTables& t) {
    const AY_head& head = model.AYhead;
    // no_of_songs is the last song's index, so the count is one more.
    const int songs = head.no_of_songs + 1;
    bool& over = t.overstretched;

    out.put("ZXAYEMUL", 8);
    out.put_byte(head.version);
    out.put_byte(head.req_version);
    write_word(head.no_player, out);
    t.creator_offs = placeholder(out);
    t.misc_offs = placeholder(out);
    out.put_byte(head.no_of_songs);
    out.put_byte(head.first_song);
    t.songdata_offs = placeholder(out);

    // Each pointer value is computed just before its target is written, when out.tell() is the
    // target's position. It is stored only in the patching pass.
    t.creator_point = calc_pointer(out.tell(), t.creator_offs, over);
    write_text(out, head.creator);
    t.misc_point = calc_pointer(out.tell(), t.misc_offs, over);
    write_text(out, head.misc);

    t.songdata_point = calc_pointer(out.tell(), t.songdata_offs, over);
    for (int x = 0; x < songs; ++x) {
        t.name_offs[x] = placeholder(out);
        t.data_offs[x] = placeholder(out);
    }
    for (int x = 0; x < songs; ++x) {
        t.name_point[x] = calc_pointer(out.tell(), t.name_offs[x], over);
        write_text(out, model.SONG[x].name);
    }
    // A zero byte pads the position to even before the song data records.
    if (out.tell() % 2 != 0) out.put_byte(0);

    for (int x = 0; x < songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        t.data_point[x] = calc_pointer(out.tell(), t.data_offs[x], over);
        const uint8_t channels[] = {song.C0, song.C1, song.C2, song.C3};
        out.put(channels, sizeof channels);
        write_word(song.songlen, out);
        write_word(song.fadelen, out);
        // areg goes into the high byte of the word and loreg into the low one.
        write_word(static_cast<uint16_t>(((song.areg << 8) | song.loreg) & 0xFFFF), out);
        t.launch_offs[x] = placeholder(out);
        t.block_offs[x] = placeholder(out);
    }

    for (int x = 0; x < songs; ++x) {
        const SONG_struct& song = model.SONG[x];
        t.launch_point[x] = calc_pointer(out.tell(), t.launch_offs[x], over);
        write_word(song.sp, out);
        write_word(song.init, out);
        write_word(song.inter, out);
        t.block_point[x] = calc_pointer(out.tell(), t.block_offs[x], over);
        // Every slot starts as -1, so patch_pointers skips slots past the loaded blocks.
        for (int y = 0; y < kSlots; ++y) t.code_offs[y][x] = -1;
        const int blocks = loaded_blocks(song);
        for (int y = 0; y < blocks; ++y) {
            write_word(song.addr[y], out);
            write_word(song.len[y], out);
            t.code_offs[y][x] = placeholder(out);
        }
        write_word(0, out);  // the list's end: the first slot without an address, or after all
        if (gap_zero_word(song)) write_word(0, out);
    }
}

// Within the buffered window this is a memory write. A failure earlier on the stream makes it
// return false.
bool patch(AyStream& out, int32_t position, uint16_t value) {
    if (!out.seek(position)) return false;
    write_word(value, out);
    return !out.failed();
}

bool patch_pointers(const Model& model, AyStream& out, WriteTables& t) {
    const int songs = model.AYhead.no_of_songs + 1;
    bool ok = patch(out, t.creator_offs, t.creator_point) &&
              patch(out, t.misc_offs, t.misc_point) &&
              patch(out, t.songdata_offs, t.songdata_point);
    // The && chains stop at the first failed patch, and the loop conditions end both loops there
    // too.
    for (int x = 0; ok && x < songs; ++x) {
        ok = patch(out, t.name_offs[x], t.name_point[x]) &&
             patch(out, t.data_offs[x], t.data_point[x]) &&
             patch(out, t.launch_offs[x], t.launch_point[x]) &&
             patch(out, t.block_offs[x], t.block_point[x]);
    }
    for (int x = 0; ok && x < songs; ++x) {
        for (int y = 0; ok && y < kSlots; ++y) {
            uint16_t file = model.SONG[x].code_name_poi[y];
            // A block with a load address but no code file keeps offset 0.
            if (t.code_offs[y][x] == -1 || file == kNone) continue;
            // A block's offset points from its own field to the start of its code file, as
            // recorded in ftell_list during the paste loop.
            uint16_t value = calc_pointer(t.ftell_list[file], t.code_offs[y][x], t.overstretched);
            ok = patch(out, t.code_offs[y][x], value);
        }
    }
    // The flush writes the last window, so patched bytes still held in memory reach the file.
    return ok && out.flush();
}

// Reports a failed output operation with its message; the result of the run.
uint8_t fail_output(const Model& model, const char* message, int error) {
    // The reason goes to standard error and the message to standard output.
    std::fprintf(stderr, msg::kSystemError, model.the_ay_path.c_str(), std::strerror(error));
    std::printf(message, model.the_ay_path.c_str());
    return 1;
}

}  // namespace

uint8_t construct_ay_file(const Model& model, WriterIo& io) {
    // The TempFile destructor removes the temporary on each early return below.
    TempFile temp(io, native_path(model.the_ay_path));
    if (!temp.create()) return fail_output(model, msg::kCantCreate, errno);
    AyStream out(io, temp.fd());
    static_assert(sizeof(WriteTables) < 64 * 1024, "working tables stay small");
    WriteTables tables;

    write_header_to_lists(model, out, tables);
    // Used code files are appended in index order, and each one's start position is recorded
    // before its bytes.
    for (uint16_t x = 0; x < model.top_file && !out.failed(); ++x) {
        if (!model.filename_used[x]) continue;
        tables.ftell_list[x] = out.tell();
        PasteResult pasted = paste_file(model, static_cast<uint8_t>(x), out, io);
        // paste_file has already printed these failures. A write failure instead falls through to
        // the out.failed() check.
        if (pasted == PasteResult::kNotPresent || pasted == PasteResult::kChanged) return 1;
    }
    if (out.failed()) return fail_output(model, msg::kCantWrite, out.error());
    if (!patch_pointers(model, out, tables)) return fail_output(model, msg::kCantWrite, out.error());
    // The file is closed before the overstretch check, so the destructor's cleanup only has to
    // unlink it.
    if (!temp.finish()) return fail_output(model, msg::kCantWrite, errno);
    // An overstretched pointer leaves a complete but wrong file. It is not renamed, so any
    // existing AY file stays as it was and the temporary is removed.
    if (tables.overstretched) {
        std::fprintf(stderr, msg::kNotWritten, model.the_ay_path.c_str(),
                     "a relative pointer does not reach its target");
        return 1;
    }
    if (!temp.commit()) return fail_output(model, msg::kCantCreate, errno);
    return 0;
}

}  // namespace vortil
