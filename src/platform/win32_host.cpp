// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows host: FileIo (file_io.h) and what TempFile needs (host.h) on
// the Win32 API, the guard being a console control handler. Paths come in
// as UTF-8 and go to the wide calls as UTF-16; descriptors are the C
// runtime's, always binary, over handles that child processes do not
// inherit and that let the file be removed while it is open.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "file_io.h"
#include "host.h"
#include "system_failure.h"
#include "temp_file.h"

namespace vortil {
namespace {

int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}

// The result of a failed Win32 call: -1 with errno set from it.
int failed() {
    errno = errno_of(GetLastError());
    return -1;
}

// UTF-8 to UTF-16. A path too long for the plain form is made absolute
// with the "\\?\" prefix, which lifts the 260-character limit.
bool widen(const std::string& utf8, std::wstring& wide) {
    wide.clear();
    if (utf8.empty()) {
        errno = ENOENT;
        return false;
    }
    if (utf8.size() > INT_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int length = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (n <= 0) {
        errno = EINVAL;  // not UTF-8
        return false;
    }
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), n);
    if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return true;
    DWORD full_size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (full_size == 0) {
        failed();
        return false;
    }
    std::wstring full(full_size, L'\0');
    full_size = GetFullPathNameW(wide.c_str(), full_size, full.data(), nullptr);
    full.resize(full_size);
    wide = full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    return true;
}

// UTF-16 to UTF-8.
std::string narrow(const std::wstring& wide) {
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int length = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// A C runtime descriptor that owns the handle (closed when that fails).
int descriptor_of(HANDLE handle, int flags) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

bool same_letters(const std::string& a, const char* upper) {
    if (a.size() != std::strlen(upper)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// NUL, CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$ name
// devices in every folder and with any extension: "nul.bin" is NUL.
bool reserved_device_name(const std::string& path) {
    std::string base = path.substr(host::name_start(path));
    base = base.substr(0, base.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.pop_back();
    for (const char* name : {"NUL", "CON", "PRN", "AUX", "CONIN$", "CONOUT$"})
        if (same_letters(base, name)) return true;
    return base.size() == 4 && (same_letters(base.substr(0, 3), "COM") || same_letters(base.substr(0, 3), "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

// Opens an existing file for reading. Directories open too (so that they
// can be told apart); the name of a device does not (ENODEV).
HANDLE open_existing(const char* path) {
    std::wstring wide;
    if (!widen(path, wide)) return INVALID_HANDLE_VALUE;
    if (reserved_device_name(path) || wide.rfind(L"\\\\.\\", 0) == 0 || wide.rfind(L"//./", 0) == 0) {
        errno = ENODEV;
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) failed();
    return handle;
}

bool is_directory(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

DWORD attributes_of(const std::string& path) {
    std::wstring wide;
    if (!widen(path, wide)) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) failed();
    return attributes;
}

// Whether the directory holds path's name though its attributes say that
// nothing is there: a symbolic link that leads nowhere. Wine gives no
// attributes for one and leaves it out of listings, but its search for the
// exact name ends in "no more files" instead of "file not found". (Windows
// itself gives a link's own attributes.)
bool dangling_name(const std::string& path) {
    std::wstring wide;
    if (!widen(path, wide) || wide.find_first_of(L"*?") != std::wstring::npos) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return true;
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
}

bool set_attributes(const std::string& path, DWORD attributes) {
    std::wstring wide;
    return widen(path, wide) && SetFileAttributesW(wide.c_str(), attributes);
}

}  // namespace

// ---- host file operations -----------------------------------------------

int FileIo::create_exclusive(const char* path) {
    std::wstring wide;
    if (!widen(path, wide)) return -1;
    // No security attributes: the handle is not inherited.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    return descriptor_of(handle, _O_WRONLY);
}

ptrdiff_t FileIo::write(int fd, const void* data, size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
}

int FileIo::sync(int fd) { return ::_commit(fd); }  // FlushFileBuffers

int FileIo::close(int fd) { return ::_close(fd); }

int FileIo::rename(const char* from, const char* to) {
    std::wstring wide_from, wide_to;
    if (!widen(from, wide_from) || !widen(to, wide_to)) return -1;
    // A player or a virus scanner may hold the target open for a moment.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        DWORD error = GetLastError();
        bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
        if (!busy || attempt == 20) {
            SetLastError(error);
            return failed();
        }
        Sleep(50);
    }
}

int FileIo::open_read(const char* path) {
    HANDLE handle = open_existing(path);
    if (handle != INVALID_HANDLE_VALUE) return descriptor_of(handle, _O_RDONLY);
    if (errno == ENODEV) errno = EINVAL;  // as for any code file that is no regular file
    return -1;
}

ptrdiff_t FileIo::read(int fd, void* data, size_t size) {
    return ::_read(fd, data, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
}

int64_t FileIo::regular_size(int fd) {
    HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        errno = EINVAL;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return failed();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        errno = EISDIR;
        return -1;
    }
    return static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// No permission bits on Windows; the read-only attribute is carried over
// by the commit.
int FileIo::set_mode(int fd, unsigned) {
    if (::_get_osfhandle(fd) != -1) return 0;
    errno = EBADF;
    return -1;
}

int FileIo::set_owner(int, uint32_t, uint32_t) { return 0; }  // a new file is its maker's

Outcome file_identity(const std::string& path, FileIdentity& id) {
    std::wstring wide;
    if (!widen(path, wide)) return system_failure();
    // Attributes only: a file another program holds open is looked at too.
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed();
        return system_failure();
    }
    BY_HANDLE_FILE_INFORMATION info;
    Outcome looked;
    if (GetFileInformationByHandle(handle, &info) == 0) {
        failed();
        looked = system_failure();
    }
    CloseHandle(handle);
    if (!looked) return looked;
    id.device = info.dwVolumeSerialNumber;
    id.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return {};
}

Outcome make_directory(const std::string& path) {
    std::wstring wide;
    if (!widen(path, wide)) return system_failure();
    if (CreateDirectoryW(wide.c_str(), nullptr)) return {};
    failed();
    return system_failure();
}

bool write_protected(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

int FileIo::rename_new(const char* from, const char* to) {
    std::wstring wide_from, wide_to;
    if (!widen(from, wide_from) || !widen(to, wide_to)) return -1;
    return MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : failed();
}

int link_new(const char* from, const char* to) {
    std::wstring wide_from, wide_to;
    if (!widen(from, wide_from) || !widen(to, wide_to)) return -1;
    if (!CreateHardLinkW(wide_to.c_str(), wide_from.c_str(), nullptr)) return failed();
    if (DeleteFileW(wide_from.c_str())) return 0;
    int result = failed();
    DeleteFileW(wide_to.c_str());
    return result;
}

int FileIo::remove(const char* path) {
    std::wstring wide;
    if (!widen(path, wide)) return -1;
    return DeleteFileW(wide.c_str()) ? 0 : failed();
}

bool name_taken(const std::string& path) {
    return attributes_of(path) != INVALID_FILE_ATTRIBUTES || dangling_name(path);
}

int FileIo::open_stream(const char* path) {
    HANDLE handle = open_existing(path);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    // A console or a printer is no file; a pipe is read like one.
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
        CloseHandle(handle);
        errno = ENODEV;
        return -1;
    }
    if (is_directory(handle)) {
        CloseHandle(handle);
        errno = EISDIR;
        return -1;
    }
    return descriptor_of(handle, _O_RDONLY);
}

namespace host {

// ---- file names -------------------------------------------------------------

namespace {

// The length of a UTF-8 text in UTF-16 units, the unit of Windows' name limit.
size_t utf16_length(const std::string& utf8) {
    size_t units = 0;
    for (char byte : utf8) {
        const unsigned c = static_cast<unsigned char>(byte);
        if ((c & 0xC0u) != 0x80u) ++units;  // a character starts here
        if ((c & 0xF8u) == 0xF0u) ++units;  // four bytes: a surrogate pair
    }
    return units;
}

constexpr size_t kNameMax = 255;  // UTF-16 units in a file name

}  // namespace

// Where a path's last component starts; "/" and "\" both separate.
size_t name_start(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) return slash + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;  // "C:NAME"
}

size_t name_max(const std::string&) { return kNameMax; }

size_t name_units(const std::string& name) { return utf16_length(name); }

// Cut between characters.
std::string name_prefix(const std::string& name, size_t units) {
    size_t end = 0;
    while (end < name.size()) {
        size_t next = end + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0u) == 0x80u) ++next;
        if (utf16_length(name.substr(0, next)) > units) break;
        end = next;
    }
    return name.substr(0, end);
}

// ---- the target -------------------------------------------------------------

// The file a symbolic link at path leads to, when it leads to one; path
// stays as it is otherwise.
bool follow_links(std::string& path) {
    DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
    std::wstring wide;
    if (!widen(path, wide)) return true;
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return true;
    std::wstring final_path(32768, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, final_path.data(), static_cast<DWORD>(final_path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (n == 0 || n >= final_path.size()) return true;
    final_path.resize(n);
    path = narrow(final_path);
    return true;
}

// No permission bits: a read-only file gives a read-only one. Where nothing
// may be replaced, a link to nothing counts as something.
bool look_at(const std::string& path, bool replacing, Existing& found) {
    DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (replacing || errno != ENOENT || !dangling_name(path)) return false;
        found.directory = false;
        found.mode = 0666u;
        return true;
    }
    found.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
    return true;
}

unsigned new_file_mode() { return 0666u; }

// A read-only file cannot be replaced: the new one becomes read-only
// instead, once it is in place.
int replace(FileIo& io, const char* from, const char* to, unsigned mode) {
    DWORD old = (mode & 0200u) == 0 ? attributes_of(to) : INVALID_FILE_ATTRIBUTES;
    if (old != INVALID_FILE_ATTRIBUTES) set_attributes(to, old & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    int done = io.rename(from, to);
    int error = errno;
    if (done != 0 && old != INVALID_FILE_ATTRIBUTES) set_attributes(to, old);
    if (done == 0 && old != INVALID_FILE_ATTRIBUTES) {
        DWORD now = attributes_of(to);
        if (now != INVALID_FILE_ATTRIBUTES) set_attributes(to, now | FILE_ATTRIBUTE_READONLY);
    }
    errno = error;
    return done;
}

uint64_t clock_ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}

uint64_t process_id() { return static_cast<uint64_t>(GetCurrentProcessId()); }

double thread_cpu_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
    // Both count 100-nanosecond ticks.
    auto ticks = [](const FILETIME& t) {
        return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

// ---- the console guard ----------------------------------------------------

namespace {

// A console control handler runs on a thread of its own, at any moment:
// it waits for the lock, which every change of the guarded paths holds.
// It is registered once, as the program starts, before any temporary can
// exist, and never under the lock: the system calls handlers with a
// console lock of its own held, which SetConsoleCtrlHandler takes too, so
// registering under our lock could wait on a handler that waits on us.
GuardPath g_paths[kGuardedPaths];
LONG g_count = 0;
volatile LONG g_completed = 0;  // how many runs drop_arrived() has ended
bool g_held_to_the_end = false;  // hold_to_the_end(): events are dropped
SRWLOCK g_lock = SRWLOCK_INIT;

BOOL WINAPI remove_guarded_and_end(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    const LONG completed_before = InterlockedCompareExchange(&g_completed, 0, 0);
    AcquireSRWLockExclusive(&g_lock);
    // Open files go as soon as the process ends.
    for (LONG i = g_count; i-- > 0;) DeleteFileW(g_paths[i].c_str());
    // A run that completed while this waited, or that holds back what
    // comes until it ends, ends by itself with its own status.
    if (g_count == 0 && (InterlockedCompareExchange(&g_completed, 0, 0) != completed_before || g_held_to_the_end)) {
        ReleaseSRWLockExclusive(&g_lock);
        return TRUE;
    }
    // The process ends here and now, with Windows' own status for a
    // Ctrl-C, whatever the host's default would give: nothing of the run's
    // own (its locks, its streams) is waited for.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

[[maybe_unused]] const bool g_handler_registered = SetConsoleCtrlHandler(remove_guarded_and_end, TRUE) != 0;

}  // namespace

bool guard_path(const std::string& path, GuardPath& out) { return widen(path, out); }

GuardHold::GuardHold() { AcquireSRWLockExclusive(&g_lock); }

GuardHold::~GuardHold() { ReleaseSRWLockExclusive(&g_lock); }

bool GuardHold::push(GuardPath& path) {
    if (static_cast<size_t>(g_count) == kGuardedPaths) {
        errno = ENFILE;
        return false;
    }
    g_paths[g_count].swap(path);
    ++g_count;
    return true;
}

void GuardHold::swap_last(GuardPath& path) {
    if (g_count > 0) g_paths[g_count - 1].swap(path);
}

void GuardHold::pop() {
    if (g_count > 0) --g_count;
}

size_t GuardHold::size() const { return static_cast<size_t>(g_count); }

// A handler that came meanwhile waits for the lock, then finds the run
// complete and drops its event.
void GuardHold::drop_arrived() { InterlockedIncrement(&g_completed); }

void GuardHold::hold_to_the_end() { g_held_to_the_end = true; }

}  // namespace host

// The console control handler waits for a hold of the guard whatever
// thread holds it: nothing to do for the threads.
struct WorkersLeaveSignals::Mask {};
WorkersLeaveSignals::WorkersLeaveSignals() = default;
WorkersLeaveSignals::~WorkersLeaveSignals() = default;

}  // namespace vortil
