#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace support {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vortil-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Directories a test made read-only must be writable again to go.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::end(it); it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::entries_of(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

InDir::InDir(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
InDir::~InDir() { fs::current_path(old_); }

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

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

Run run_program(const std::string& dir, const std::vector<std::string>& args,
                const std::string& stdout_to) {
    TempDir capture;
    std::string out_path = stdout_to.empty() ? capture / "out" : stdout_to;
    std::string err_path = capture / "err";
    const std::string& binary = args.at(0);
    pid_t pid = fork();
    if (pid == 0) {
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
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdout_to.empty()) run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

namespace {

struct Ids {
    uid_t uid;
    gid_t gid;
};

Ids unprivileged_ids() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const struct passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? Ids{nobody->pw_uid, nobody->pw_gid} : Ids{65534, 65534};
}

}  // namespace

int as_unprivileged(const std::function<int()>& fn) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            Ids ids = unprivileged_ids();
            if (setgroups(0, nullptr) != 0 || setgid(ids.gid) != 0 || setuid(ids.uid) != 0) _exit(125);
        }
        if (geteuid() == 0) _exit(125);  // still privileged: the test would prove nothing
        int result = fn();
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void give_to_unprivileged(const std::string& path) {
    Ids ids = unprivileged_ids();
    if (lchown(path.c_str(), ids.uid, ids.gid) != 0) throw std::runtime_error("cannot chown " + path);
}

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

const char* const kFirstExample =
    "creator=Me\nmisc=Demo\nallcodename1=PLAYER.BIN\nallcodestartaddr1=0x8000\n"
    "allstack=0xF000\nalljpaddr=0x8000\nallintaddr=0x8006\nnewsong=1\nsongname=Tune\nareg=5\n";
const std::string& first_player() {
    static const std::string bytes = pattern(600, 1);
    return bytes;
}

const std::string& earlier_ay() {
    static const std::string bytes = "an AY file of an earlier run";
    return bytes;
}

std::string source_dir() { return VORTIL_SOURCE_DIR; }
std::string vortil_binary() { return VORTIL_BINARY; }

}  // namespace support
