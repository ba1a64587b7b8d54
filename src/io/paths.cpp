// SPDX-License-Identifier: GPL-3.0-or-later
#include "paths.h"

#include <cstring>

#include "line_syntax.h"

namespace vortil {

namespace {

// An argument as a command line of this host's shell takes it: quoted
// where a character would be read otherwise (POSIX: in single quotes, a
// quote as '\''; Windows: in double quotes, which file names never hold).
std::string shell_word(const std::string& word) {
#ifdef _WIN32
    const char* const marks = "_-./\\:+@";  // "\\" separates directories
#else
    const char* const marks = "_-./:+@";
#endif
    auto plain = [marks](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr(marks, c) != nullptr;
    };
    bool quote = word.empty();
    for (char c : word) quote = quote || c == '\0' || !plain(c);
    if (!quote) return word;
#ifdef _WIN32
    return '"' + word + '"';
#else
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

}  // namespace

bool is_ay_name(const std::string& name) {
    if (name.size() < 3) return false;
    std::string end = name.substr(name.size() - 3);
    lower_it(end);
    return end == ".ay";
}

bool is_ini_name(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    lower_it(end);
    return end == ".ini";
}

bool is_page_name(const std::string& name) {
    std::string base = name;
    strip_extension(base);
    std::string ending = name.substr(base.size());
    lower_it(ending);
    return !base.empty() && (ending == ".html" || ending == ".htm");
}

std::string rebuild_command(const std::string& base) {
    // strip_extension must give base back: a base whose last part has a
    // "." (or is empty) is given with ".ini", which it cuts. So is a path
    // from the root, so that it cannot be an option.
    const size_t name = base.find_last_of("/\\") + 1;  // 0 when there is no directory
    std::string argument = base;
    if (base.find('.', name) != std::string::npos || name == base.size() || base[0] == '/') argument += ".ini";
    if (argument[0] == '-') argument = "./" + argument;
    return "vortil " + shell_word(argument);
}

void strip_extension(std::string& this_path) {
    if (this_path.empty()) return;
    size_t pos = this_path.size() - 1;
    while (this_path[pos] != '.' && pos != 0 && this_path[pos] != '\\' && this_path[pos] != '/')
        --pos;
    if (this_path[pos] == '.') this_path.resize(pos);
}

std::string plain_path(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool starts = out.empty() || out.back() == '/';
        if (name[i] == '/' && !out.empty() && out.back() == '/') continue;
        if (starts && name[i] == '.' && i + 1 < name.size() && name[i + 1] == '/') {
            ++i;
            continue;
        }
        out += name[i];
    }
    return out;
}

}  // namespace vortil
