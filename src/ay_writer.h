// AY file writer: lays the model out as one AY file at the_ay_path.
//
// Contract: construct_ay_file reads the model (read and sized without
// failure) and the used code files, and writes the file in a writing pass
// with zero placeholders and a patching pass that seeks back to fill every
// relative pointer. It builds the file in a new temporary beside
// the_ay_path and renames it over that path only once it is complete, so an
// existing AY file is either replaced whole or left exactly as it was.
// It returns 0 on success; on failure it prints its message on standard
// output ("Can't create file", "Can't write file", "File ... not present",
// "File ... changed while it was read", or the overstretch warnings), a
// reason on standard error, removes the temporary and returns 1.
// Every file operation goes through WriterIo, so tests can make any one of
// them fail.
#ifndef VORTIL_AY_WRITER_H
#define VORTIL_AY_WRITER_H

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "model.h"

namespace vortil {

// Record sizes of the AY format.
constexpr int kHeaderSize = 20;
constexpr int kSongEntrySize = 4;
constexpr int kDataRecordSize = 14;
constexpr int kPointsSize = 6;
constexpr int kBlockEntrySize = 6;
constexpr int32_t kPointerReach = 0x7FFF;  // players read pointers as signed 16-bit

// The file operations of one writer run. The default forwards to the
// system calls; each returns what the system call returns, with errno set.
class WriterIo {
public:
    virtual ~WriterIo() = default;
    virtual int create_exclusive(const char* path);  // new file, mode 0666 less umask
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual off_t seek(int fd, off_t position);      // absolute
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int open_read(const char* path);
    virtual ssize_t read(int fd, void* data, size_t size);
};

WriterIo& system_io();

// Buffered output stream over one file descriptor that knows its position.
// The buffer holds a window of the file; a seek back into the window costs
// no system call, so a small file is patched in memory and written once.
// After the first failed operation it ignores further writes; failed() and
// error() tell what went wrong.
class AyStream {
public:
    AyStream(WriterIo& io, int fd) : io_(io), fd_(fd) {}
    void put(const void* data, size_t size);
    void put_byte(uint8_t byte) { put(&byte, 1); }
    bool seek(int32_t position);
    bool flush();
    int32_t tell() const { return position_; }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    void fail(int error) { error_ = error != 0 ? error : EIO; }

    WriterIo& io_;
    int fd_;
    uint8_t buffer_[1 << 16];
    size_t used_ = 0;         // bytes of the window held in buffer_
    int32_t base_ = 0;        // file position of buffer_[0]
    int32_t position_ = 0;    // where the next byte goes
    int32_t file_offset_ = 0; // the descriptor's own offset
    int error_ = 0;
};

// Writes a 16-bit word high byte first.
void write_word(uint16_t the_word, AyStream& the_handle);

// The value of a relative pointer: target position minus the pointer
// field's position, low 16 bits. A distance beyond the reach prints the two
// warning lines and sets overstretched.
uint16_t calc_pointer(int32_t big_offset, int32_t little_offset, bool& overstretched);

enum class PasteResult : uint8_t { kOk, kNotPresent, kChanged, kWriteFailed };

// Appends filename_len[x] bytes of code file x to the stream.
PasteResult paste_file(const Model& model, uint8_t x, AyStream& dest_handle, WriterIo& io);

uint8_t construct_ay_file(const Model& model, WriterIo& io = system_io());

}  // namespace vortil

#endif
