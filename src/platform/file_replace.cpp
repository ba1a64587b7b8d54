// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_replace.h"

#include <cerrno>

// What follows the shared part is the POSIX host's side of the contract;
// the Windows side is file_replace_win32.cpp.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#endif

namespace vortil {

// ---- what every host shares ---------------------------------------------

FileIo& system_io() {
    static FileIo io;
    return io;
}

bool write_all(FileIo& io, int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ptrdiff_t n = io.write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
        } else if (n == 0) {
            errno = ENOSPC;
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool TempFile::finish() {
    int fd = fd_;
    fd_ = -1;
    bool synced = io_.sync(fd) == 0;
    int error = errno;
    bool closed = io_.close(fd) == 0;
    if (!synced) errno = error;
    return synced && closed;
}

bool remove_file(FileIo& io, const std::string& path) { return io.remove(path.c_str()) == 0; }

std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

#ifndef _WIN32

// ---- host file operations -----------------------------------------------

int FileIo::create_exclusive(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}
ptrdiff_t FileIo::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileIo::sync(int fd) { return ::fsync(fd); }
int FileIo::close(int fd) { return ::close(fd); }
int FileIo::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileIo::open_read(const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
ptrdiff_t FileIo::read(int fd, void* data, size_t size) { return ::read(fd, data, size); }

int64_t FileIo::regular_size(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    if (S_ISREG(st.st_mode)) return static_cast<int64_t>(st.st_size);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
}

int FileIo::set_mode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode & 0777u)); }

int FileIo::rename_new(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    return link_new(from, to);
}

int link_new(const char* from, const char* to) {
    if (::link(from, to) != 0) return -1;
    if (::unlink(from) == 0) return 0;
    int error = errno;
    ::unlink(to);
    errno = error;
    return -1;
}

int FileIo::remove(const char* path) { return ::unlink(path); }

namespace {
bool device_or_socket(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode); }
}  // namespace

std::FILE* open_for_reading(const std::string& path) {
    struct stat st;
    // A device is not even opened: /dev/zero would be read for ever.
    if (::stat(path.c_str(), &st) == 0 && device_or_socket(st.st_mode)) {
        errno = ENODEV;
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr && ::fstat(fileno(file), &st) == 0 && (device_or_socket(st.st_mode) || S_ISDIR(st.st_mode))) {
        std::fclose(file);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return nullptr;
    }
    return file;
}

// ---- the signal guard -----------------------------------------------------

namespace {

// A signal handler can only reach static storage: the temporary's name and
// what each signal did before live here while the temporary exists.
char g_temp_path[PATH_MAX + 64];
volatile std::sig_atomic_t g_temp_armed = 0;
struct sigaction g_saved[NSIG];
struct sigaction g_saved_xfsz;
sigset_t g_taken;  // the signals whose action the guard replaced

// Signals whose default action ends the process (SIGKILL cannot be caught;
// SIGXFSZ is ignored instead, see below). The real-time signals too.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1,
    SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

template <typename Fn>
void for_each_ending_signal(Fn fn) {
    for (int sig : kEndingSignals) fn(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fn(sig);
}

extern "C" void remove_temp_and_resignal(int sig) {
    int saved_errno = errno;
    if (g_temp_armed) ::unlink(g_temp_path);
    // What the signal did before (normally: end the process) happens as
    // soon as this handler returns.
    ::sigaction(sig, &g_saved[sig], nullptr);
    ::raise(sig);
    errno = saved_errno;
}

sigset_t guarded_signals() {
    sigset_t set;
    sigemptyset(&set);
    for_each_ending_signal([&](int sig) { sigaddset(&set, sig); });
    sigaddset(&set, SIGXFSZ);
    return set;
}

// Holds the guarded signals back until the end of the scope.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t set = guarded_signals();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    const sigset_t& before() const { return old_; }

private:
    sigset_t old_;
};

bool ignored(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Called with the guarded signals held back.
void arm(const std::string& path) {
    std::memcpy(g_temp_path, path.c_str(), path.size() + 1);
    g_temp_armed = 1;
    struct sigaction action {};
    action.sa_handler = remove_temp_and_resignal;
    action.sa_mask = guarded_signals();
    sigemptyset(&g_taken);
    for_each_ending_signal([&](int sig) {
        if (::sigaction(sig, &action, &g_saved[sig]) != 0) return;  // a signal the host keeps
        if (ignored(g_saved[sig]))  // (nohup, a shell's trap '') stays ignored
            ::sigaction(sig, &g_saved[sig], nullptr);
        else
            sigaddset(&g_taken, sig);
    });
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &g_saved_xfsz);
}

// Called with the guarded signals held back.
void disarm() {
    for_each_ending_signal([](int sig) {
        if (sigismember(&g_taken, sig) == 1) ::sigaction(sig, &g_saved[sig], nullptr);
    });
    ::sigaction(SIGXFSZ, &g_saved_xfsz, nullptr);
    g_temp_armed = 0;
}

// Takes the guarded signals that arrived while they were held back and
// that the caller had not blocked itself: they came as the run ended.
void drop_pending(const sigset_t& blocked_before) {
    sigset_t pending;
    sigemptyset(&pending);
    for_each_ending_signal([&](int sig) {
        if (sigismember(&g_taken, sig) == 1 && sigismember(&blocked_before, sig) == 0)
            sigaddset(&pending, sig);
    });
    const struct timespec now {};
    while (sigtimedwait(&pending, nullptr, &now) > 0) {
    }
}

// ---- names ----------------------------------------------------------------

std::string directory_part(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links at path ends in (path itself when it
// is no link or does not exist). False with errno set.
bool follow_links(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0) return errno == EINVAL || errno == ENOENT;  // no link, or nothing there
        if (static_cast<size_t>(n) == sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string link(target, static_cast<size_t>(n));
        path = link[0] == '/' ? link : directory_part(path) + link;
    }
    errno = ELOOP;
    return false;
}

unsigned new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

std::string unique_suffix(int attempt) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                        (static_cast<unsigned long>(getpid()) << 16) ^
                        (static_cast<unsigned long>(attempt) * 2654435761ul);
    char text[24];
    std::snprintf(text, sizeof text, "%06lx", mix & 0xFFFFFFul);
    return text;
}

constexpr size_t kTempTail = 10;  // ".tmp" and six characters

}  // namespace

// ---- the temporary --------------------------------------------------------

bool TempFile::create(const std::string& target, Commit how) {
    if (g_temp_armed || fd_ >= 0) {
        errno = EBUSY;
        return false;
    }
    how_ = how;
    final_ = target;
    unsigned mode = 0;
    struct stat st;
    if (how == Commit::kReplace) {
        if (!follow_links(final_)) return false;
        if (::stat(final_.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return false;
            }
            mode = static_cast<unsigned>(st.st_mode) & 0777u;
        } else if (errno == ENOENT) {
            mode = new_file_mode();
        } else {
            return false;
        }
    } else {
        if (::lstat(final_.c_str(), &st) == 0) {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT) return false;
        mode = new_file_mode();
    }

    mode_ = mode;

    // The temporary's name is the target's, cut where the limit needs it.
    const std::string dir = directory_part(final_);
    const std::string base = final_.substr(dir.size());
    long name_max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (name_max <= static_cast<long>(kTempTail)) name_max = NAME_MAX;
    if (base.size() > static_cast<size_t>(name_max)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const std::string stem = dir + base.substr(0, static_cast<size_t>(name_max) - kTempTail) + ".tmp";
    if (stem.size() + kTempTail >= sizeof g_temp_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = stem + unique_suffix(attempt);
        {
            HeldSignals held;
            fd_ = io_.create_exclusive(path_.c_str());
            int error = errno;
            if (fd_ >= 0) {
                arm(path_);
                armed_ = true;
            }
            errno = error;
        }
        if (fd_ >= 0) {
            if (io_.set_mode(fd_, mode) == 0) return true;
            int error = errno;
            discard();
            errno = error;
            return false;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool TempFile::commit() {
    HeldSignals held;
    int done = how_ == Commit::kReplace ? io_.rename(path_.c_str(), final_.c_str())
                                        : io_.rename_new(path_.c_str(), final_.c_str());
    if (done != 0) return false;
    int error = errno;
    armed_ = false;
    drop_pending(held.before());
    disarm();
    errno = error;
    return true;
}

void TempFile::discard() {
    int error = errno;
    if (fd_ >= 0) io_.close(fd_);
    fd_ = -1;
    if (armed_) {
        HeldSignals held;
        io_.remove(path_.c_str());
        armed_ = false;
        disarm();
    }
    errno = error;
}

#endif  // _WIN32

}  // namespace vortil
