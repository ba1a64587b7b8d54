/*
 * Helpers for the tests: temporary directories that remove themselves, a scoped change of working
 * directory, whole-file reads and writes, repeatable byte patterns, and runs of the built vortil
 * or any program. A run forks or spawns a child with stdin on the null device, and its stdout and
 * stderr go to files in a private TempDir that are read back after it ends. Each host defines its
 * own run_program_with, and both run_program and run_program_costed go through it. POSIX hosts
 * also get runs on a pseudo-terminal, background starts and runs under an unprivileged user;
 * stdout_of and printed_by capture this process's own output through gtest.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pty.h>
#include <csignal>
#include <termios.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace support {

TempDir::TempDir() {
    // One generator per process, seeded once and shared by every TempDir; the mask keeps 48 bits,
    // which is exactly the 12 hex digits of the name.
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path base = fs::temp_directory_path();
    // A name that already exists makes create_directory return false with no error, so another
    // name is tried, up to 100. Any real error stops the loop and throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "vortil-test-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        fs::path dir = base / name;
        std::error_code ec;
        if (fs::create_directory(dir, ec)) {  // false when it exists
            path_ = dir.u8string();
            return;
        }
        if (ec) break;
    }
    throw std::runtime_error("cannot make a temporary directory in " + base.u8string());
}

// Every step uses an error_code, so the destructor never throws and leaves behind whatever it
// cannot remove.
TempDir::~TempDir() {
    std::error_code ec;
    // Directories a test made read-only must be writable again to go.
    const fs::path top = fs::u8path(path_);
    // Owner permissions are added to each directory before remove_all, which could not otherwise
    // delete entries inside a read-only directory.
    for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::end(it); it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(top, ec);
}

std::vector<std::string> TempDir::entries_of(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(dir)))
        names.push_back(entry.path().filename().u8string());
    // Sorted, so results do not depend on the filesystem's order; a missing directory throws from
    // directory_iterator.
    std::sort(names.begin(), names.end());
    return names;
}

// old_ is taken before the change and restored by the destructor, so nested InDirs must end in
// reverse order.
InDir::InDir(const std::string& dir) : old_(fs::current_path().u8string()) { fs::current_path(fs::u8path(dir)); }
InDir::~InDir() { fs::current_path(fs::u8path(old_)); }

void write_file(const std::string& path, const std::string& bytes) {
    // An existing file is truncated, and a failed open or write leaves f failed, which throws.
    std::ofstream f(fs::u8path(path), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened inserts no characters, so the result is an empty string rather than
// an error.
std::string read_file(const std::string& path) {
    std::ifstream f(fs::u8path(path), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    std::error_code ec;
    // symlink_status counts a dangling symlink as existing, and errors give false.
    return fs::exists(fs::symlink_status(fs::u8path(path), ec));
}

std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    // Each value is narrowed to a char, so 0 to 255 map to bytes one to one.
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A linear congruential sequence: each byte is bits 16 to 23 of the next state, so the same seed
// always gives the same bytes.
std::string pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    unsigned x = seed * 2654435761u + 12345u;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

Run run_vortil(const std::string& dir, const std::vector<std::string>& args,
               const std::string& stdout_to) {
    std::vector<std::string> argv{vortil_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(dir, argv, stdout_to);
}

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& utf8) { return fs::u8path(utf8).wstring(); }

// One argument quoted as the C runtime's command line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
    // An argument with no space, tab, newline, vertical tab or quote is passed bare. An empty one
    // becomes "", and one with a space and a trailing backslash, such as my dir\, becomes "my
    // dir\\".
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q.push_back(c);
    }
    q.append(2 * backslashes, L'\\');  // before the closing quote
    return q + L"\"";
}

// "Windows error N (0xN): its text", N as GetLastError() gave it.
std::string windows_error(DWORD code) {
    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  text, sizeof text, nullptr);
    // The system text ends in CR LF, which is trimmed here along with trailing spaces.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
    char number[48];
    std::snprintf(number, sizeof number, "Windows error %lu (0x%08lX)", static_cast<unsigned long>(code),
                  static_cast<unsigned long>(code));
    return length > 0 ? std::string(number) + ": " + text : std::string(number);
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
    // Inheritable handles, because CreateProcessW below is asked to pass them to the child.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Captured text as the tests compare it: Windows ends the lines of the C
// runtime's text streams with CR LF.
std::string lf_lines(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
    return out;
}

}  // namespace

namespace {

Run run_program_with(const std::string& dir, const std::vector<std::string>& args, const std::string& stdout_to,
                     Cost* cost) {
    // capture lives until the return, so the output files are read back before the directory is
    // removed.
    TempDir capture;
    // With stdout_to given, output stays in that file and run.out stays empty.
    std::string out_path = stdout_to.empty() ? capture / "out" : stdout_to;
    std::string err_path = capture / "err";
    Run run;
    {
        HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
        HANDLE out = inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
        HANDLE err = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
        if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open the standard files of a run");
        std::wstring command;
        // argv[0] is quoted into the command line too, as the child's parser expects it there.
        for (const std::string& a : args) command += (command.empty() ? L"" : L" ") + quoted(wide(a));
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        BOOL started = CreateProcessW(wide(args.at(0)).c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, wide(dir).c_str(), &si, &pi);
        const DWORD start_error = started ? 0 : GetLastError();  // before CloseHandle can change it
        // The parent's copies are closed once the child holds its own; the child's stay open.
        CloseHandle(in);
        CloseHandle(out);
        CloseHandle(err);
        if (!started) throw std::runtime_error("cannot start " + args.at(0) + ": " + windows_error(start_error));
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        FILETIME created, ended, kernel, user;
        if (cost != nullptr && GetProcessTimes(pi.hProcess, &created, &ended, &kernel, &user)) {
            auto seconds = [](const FILETIME& t) {  // in units of 100 ns
                return static_cast<double>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
            };
            cost->cpu_seconds = seconds(kernel) + seconds(user);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        run.status = static_cast<int>(code);
    }
    if (stdout_to.empty()) run.out = lf_lines(read_file(out_path));
    run.err = lf_lines(read_file(err_path));
    return run;
}

}  // namespace

#else

namespace {

Run run_program_with(const std::string& dir, const std::vector<std::string>& args, const std::string& stdout_to,
                     Cost* cost) {
    TempDir capture;
    std::string out_path = stdout_to.empty() ? capture / "out" : stdout_to;
    std::string err_path = capture / "err";
    const std::string& binary = args.at(0);
    // The child changes directory before opening the output files, so a relative stdout_to is
    // taken relative to dir.
    pid_t pid = fork();
    if (pid == 0) {
        // Setup failures exit 126 and a failed execv exits 127, both before the program runs.
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(126);
        dup2(in, 0), dup2(out, 1), dup2(err, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    // As a shell reports it: the exit status, or 128 plus the signal, so SIGKILL gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (cost != nullptr) {
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        cost->cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        // On Linux, getrusage gives ru_maxrss in kilobytes.
        cost->peak_kib = usage.ru_maxrss;
    }
    if (stdout_to.empty()) run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

}  // namespace

// Returns the child's pid, or -1 when fork fails, without waiting; the caller must reap it.
int start_vortil_quietly(const std::string& dir, const std::vector<std::string>& args) {
    const std::string binary = vortil_binary();
    std::vector<const char*> argv{binary.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Ignored signal dispositions and the signal mask survive execv, so they are reset for the
    // program to get these signals as it would from a shell.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    if (chdir(dir.c_str()) != 0 || null < 0) _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(binary.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
}

Run run_vortil_on_terminal(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{vortil_binary()};
    all.insert(all.end(), args.begin(), args.end());
    return run_program_on_terminal(dir, all);
}

// Raw mode means the terminal neither echoes nor turns LF into CR LF. Only stdin and stdout are
// the terminal, because stderr goes to a file.
Run run_program_on_terminal(const std::string& dir, const std::vector<std::string>& all) {
    TempDir capture;
    const std::string err_path = capture / "err";
    termios raw{};
    cfmakeraw(&raw);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
    if (pid < 0) throw std::runtime_error("cannot open a terminal");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0) _exit(126);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(all[0].c_str(), argv.data());
        _exit(127);
    }
    Run run;
    char buffer[4096];
    for (;;) {  // until the terminal's last writer is gone (EIO)
        const ssize_t n = read(master, buffer, sizeof buffer);
        // The loop ends when read returns 0 or fails with anything other than EINTR.
        if (n > 0)
            run.out.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    // The master is closed before waitpid, so a child still writing to the terminal cannot block
    // the wait.
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = read_file(err_path);
    return run;
}

namespace {

struct Ids {
    uid_t uid;
    gid_t gid;
};

// A process that is not root keeps its own ids. Root takes nobody's ids, or 65534 for both when
// that user is unknown.
Ids unprivileged_ids() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const struct passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? Ids{nobody->pw_uid, nobody->pw_gid} : Ids{65534, 65534};
}

}  // namespace

int as_unprivileged(const std::function<int()>& fn) {
    // Flushed before fork so the child's flush at the end cannot print the parent's pending output
    // a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            Ids ids = unprivileged_ids();
            // setgroups and setgid must come before setuid, which removes the right to change
            // them; any failure exits 125.
            if (setgroups(0, nullptr) != 0 || setgid(ids.gid) != 0 || setuid(ids.uid) != 0) _exit(125);
        }
        if (geteuid() == 0) _exit(125);  // still privileged: the test would prove nothing
        int result = fn();
        std::fflush(nullptr);
        // _exit skips the test process's atexit handlers and static destructors in the child; fn's
        // result becomes the status, so only its low 8 bits reach the parent.
        _exit(result);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void give_to_unprivileged(const std::string& path) {
    Ids ids = unprivileged_ids();
    // lchown changes a symlink itself, not its target.
    if (lchown(path.c_str(), ids.uid, ids.gid) != 0) throw std::runtime_error("cannot chown " + path);
}

#endif

// Both hosts' runs, through the one run_program_with each defines above.
Run run_program(const std::string& dir, const std::vector<std::string>& args,
                const std::string& stdout_to) {
    return run_program_with(dir, args, stdout_to, nullptr);
}

Run run_program_costed(const std::string& dir, const std::vector<std::string>& argv, Cost& cost) {
    return run_program_with(dir, argv, "", &cost);
}

// The flush before capture keeps earlier output out, and the flush after fn brings in output still
// buffered.
std::string stdout_of(const std::function<void()>& fn) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

Printed printed_by(const std::function<void()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    Printed p;
    p.out = testing::internal::GetCapturedStdout();
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

// Two songs sharing one player, the second with a block of its own; addresses are written in #, $
// and 0x forms.
const char* const kSecondExample =
    "creator=Me\nmisc=\"Demo disk\"\nallcodename1=PLAYER.BIN\nallcodestartaddr1=#8000\n"
    "allstack=$F000\nalljpaddr=0x8000\nallintaddr=dummy\nnewsong=1\nsongname=Title\nareg=1\n"
    "newsong=2\nsongname=\"Game over\"\ncodename2=TUNE2.BIN\ncodestartaddr2=0xC000\nstartsong=this\n";

const char* const kFirstExample =
    "creator=Me\nmisc=Demo\nallcodename1=PLAYER.BIN\nallcodestartaddr1=0x8000\n"
    "allstack=0xF000\nalljpaddr=0x8000\nallintaddr=0x8006\nnewsong=1\nsongname=Tune\nareg=5\n";
const std::string& first_player() {
    // Built on first use, then the same 600 bytes from seed 1 on every call.
    static const std::string bytes = pattern(600, 1);
    return bytes;
}

const std::string& earlier_ay() {
    static const std::string bytes = "an AY file of an earlier run";
    return bytes;
}

// VORTIL_SOURCE_DIR and VORTIL_BINARY are preprocessor macros that must be defined when this file
// is compiled.
std::string source_dir() { return VORTIL_SOURCE_DIR; }

void write_demo(const std::string& dir, const std::string& lengths) {
    const std::string examples = source_dir() + "/examples/";
    std::string demo = read_file(examples + "demo.ini");
    // With lengths given, each songlen= line is erased through its newline, so
    // "a\nsonglen=1:00\nb" becomes "a\nb". Only lines after the first match, and lengths is put in
    // front of the rest.
    if (!lengths.empty())
        for (size_t at; (at = demo.find("\nsonglen=")) != std::string::npos;)
            demo.erase(at + 1, demo.find('\n', at + 1) - at);
    write_file(dir + "/GAME1.ini", lengths + demo);
    // The binaries are copied byte for byte from the examples.
    for (const char* name : {"player.bin", "tunes.bin"}) write_file(dir + "/" + name, read_file(examples + name));
}
std::string vortil_binary() { return VORTIL_BINARY; }

}  // namespace support
