// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX host: FileIo (file_io.h) and what TempFile needs (host.h) on
// POSIX calls, the guard being a handler for every signal that would end
// the process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

#include "file_io.h"
#include "host.h"
#include "system_failure.h"
#include "temp_file.h"

namespace vortil {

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

int FileIo::set_owner(int fd, uint32_t owner, uint32_t group) {
    return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group));
}

Outcome make_directory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return system_failure();
    return {};
}

Outcome file_identity(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return system_failure();
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    return {};
}

bool write_protected(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || (::access(path.c_str(), W_OK) != 0 && errno == EACCES);
}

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

bool name_taken(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {
bool device_or_socket(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode); }
}  // namespace

int FileIo::open_stream(const char* path) {
    struct stat st;
    // A device is not even opened: /dev/zero would be read for ever.
    if (::stat(path, &st) == 0 && device_or_socket(st.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (device_or_socket(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    return fd;
}

namespace host {

// ---- file names -------------------------------------------------------------

size_t name_start(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t name_max(const std::string& dir) {
    long name_max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (name_max <= static_cast<long>(kTempTail)) name_max = NAME_MAX;
    return static_cast<size_t>(name_max);
}

size_t name_units(const std::string& name) { return name.size(); }

std::string name_prefix(const std::string& name, size_t units) { return name.substr(0, units); }

// ---- the target -------------------------------------------------------------

// The file a chain of symbolic links at path ends in (path itself when it
// is no link or does not exist).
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
        path = link[0] == '/' ? link : path.substr(0, name_start(path)) + link;
    }
    errno = ELOOP;
    return false;
}

bool look_at(const std::string& path, bool replacing, Existing& found) {
    struct stat st;
    if ((replacing ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    found.directory = S_ISDIR(st.st_mode);
    found.mode = static_cast<unsigned>(st.st_mode) & 0777u;
    found.has_owner = true;
    found.owner = static_cast<uint32_t>(st.st_uid);
    found.group = static_cast<uint32_t>(st.st_gid);
    found.links = static_cast<uint64_t>(st.st_nlink);
    return true;
}

unsigned new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

int replace(FileIo& io, const char* from, const char* to, unsigned) { return io.rename(from, to); }

uint64_t clock_ticks() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_nsec);
}

uint64_t process_id() { return static_cast<uint64_t>(getpid()); }

double thread_cpu_seconds() {
    struct timespec used;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// ---- the signal guard -----------------------------------------------------

namespace {

// A signal handler can only rely on what no code it interrupts is changing:
// the guarded paths change only while the signals are held back, and what
// each signal did before lives here while the guard holds any path.
GuardPath g_paths[kGuardedPaths];
volatile std::sig_atomic_t g_count = 0;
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

extern "C" void remove_guarded_and_resignal(int sig) {
    int saved_errno = errno;
    for (auto i = static_cast<size_t>(g_count); i-- > 0;) ::unlink(g_paths[i].c_str());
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

bool ignored(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// The guard's handler takes every ending signal the caller has not ignored.
void take_signals() {
    struct sigaction action {};
    action.sa_handler = remove_guarded_and_resignal;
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

void give_signals_back() {
    for_each_ending_signal([](int sig) {
        if (sigismember(&g_taken, sig) == 1) ::sigaction(sig, &g_saved[sig], nullptr);
    });
    ::sigaction(SIGXFSZ, &g_saved_xfsz, nullptr);
}

}  // namespace

bool guard_path(const std::string& path, GuardPath& out) {
    out = path;
    return true;
}

// The guarded signals are held back while a hold lasts.
GuardHold::GuardHold() {
    sigset_t set = guarded_signals();
    sigprocmask(SIG_BLOCK, &set, &before_);
}

GuardHold::~GuardHold() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

bool GuardHold::push(GuardPath& path) {
    const auto count = static_cast<size_t>(g_count);
    if (count == kGuardedPaths) {
        errno = ENFILE;
        return false;
    }
    if (count == 0) take_signals();
    g_paths[count].swap(path);
    g_count = static_cast<std::sig_atomic_t>(count + 1);
    return true;
}

void GuardHold::swap_last(GuardPath& path) {
    if (g_count > 0) g_paths[g_count - 1].swap(path);
}

void GuardHold::pop() {
    if (g_count == 0) return;
    g_count = g_count - 1;
    if (g_count == 0) give_signals_back();
}

size_t GuardHold::size() const { return static_cast<size_t>(g_count); }

// The caller's mask that comes back at the hold's end holds them back too.
void GuardHold::hold_to_the_end() {
    for_each_ending_signal([&](int sig) { sigaddset(&before_, sig); });
}

// Takes the guarded signals that arrived while they were held back and
// that the caller had not blocked itself: they came as the run ended.
void GuardHold::drop_arrived() {
    sigset_t pending;
    sigemptyset(&pending);
    for_each_ending_signal([&](int sig) {
        if (sigismember(&g_taken, sig) == 1 && sigismember(&before_, sig) == 0) sigaddset(&pending, sig);
    });
    const struct timespec now {};
    while (sigtimedwait(&pending, nullptr, &now) > 0) {
    }
}

}  // namespace host

struct WorkersLeaveSignals::Mask {
    sigset_t set;
};

WorkersLeaveSignals::WorkersLeaveSignals() : before_(new Mask) {
    sigset_t set = host::guarded_signals();
    // A thread's own faults go to that thread whatever its mask (and a
    // fault held back would end the process without a word): only the
    // signals sent to the process as a whole are left to this thread.
    for (int fault : {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS}) sigdelset(&set, fault);
    pthread_sigmask(SIG_BLOCK, &set, &before_->set);
}

WorkersLeaveSignals::~WorkersLeaveSignals() { pthread_sigmask(SIG_SETMASK, &before_->set, nullptr); }

}  // namespace vortil
