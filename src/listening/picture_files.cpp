// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_files.h"

#include <map>
#include <set>

#include "escaping.h"
#include "format.h"
#include "temp_file.h"

namespace vortil {

namespace {

// The file's own name, plain: no folder, no extension, other bytes as '_'.
std::string plain_base(const std::string& label) {
    const size_t slash = label.find_last_of("/\\");
    // Both slash kinds count as folders. For example, "a\b/tune.ay" gives "tune.ay".
    std::string base = slash == std::string::npos ? label : label.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // Only the last dot starts the extension, so "tune.v1.ay" gives "tune.v1". A dot at position 0
    // is kept, so ".ay" stays ".ay" rather than becoming empty.
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    for (char& c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return base;
}

// Eight hexadecimal digits of a 64-bit FNV-1a over the label.
std::string hash_of(const std::string& label) {
    // Uses the 64-bit FNV-1a offset basis and prime. The two 32-bit halves are XORed and printed
    // as eight hexadecimal digits.
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : label) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return format("%08x", static_cast<unsigned>((h ^ (h >> 32)) & 0xFFFFFFFFu));
}

std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = ascii_lower(c);
    return out;
}

}  // namespace

std::vector<std::string> picture_bases(const std::vector<std::string>& labels) {
    std::vector<std::string> bases;
    for (const std::string& label : labels) {
        std::string base = plain_base(label);
        // Keeps 191 characters, then adds "-" and 8 hash digits, exactly 200 in all. The hash
        // covers the whole label, so long labels that share a prefix still differ.
        if (base.size() > kPlainBaseMost) base = base.substr(0, kPlainBaseMost - 9) + "-" + hash_of(label);
        bases.push_back(std::move(base));
    }
    // The different labels behind each name.
    std::map<std::string, std::set<std::string>> labels_of;
    // Groups by lowercase base, so "A.ay" and "a.ay" fall in one group of two and each gets its
    // own hash. The same label given twice counts once in the set and gets no hash here.
    for (size_t i = 0; i < labels.size(); ++i) labels_of[folded(bases[i])].insert(labels[i]);
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels_of[folded(bases[i])].size() > 1) bases[i] += "-" + hash_of(labels[i]);
    std::set<std::string> taken;
    for (size_t i = 0; i < bases.size(); ++i) {
        while (!taken.insert(folded(bases[i])).second) bases[i] += "-" + std::to_string(i);
    }
    return bases;
}

// For example, base "tune" and song 2 give "tune-2.svg".
std::string picture_name(const std::string& base, int song) { return base + "-" + std::to_string(song) + ".svg"; }

Outcome folder_takes_files(const std::string& dir, FileIo& io) {
    TempFile probe(io);
    // The result is the outcome of creating the probe, so a folder that cannot take files shows as
    // that failure.
    return probe.create(dir + "/vortil-folder-check", Commit::kReplace);  // the probe goes with probe
}

Outcome write_replacing(const std::string& path, const std::string& bytes, FileIo& io) {
    // Writes with Commit::kReplace, so an existing file at path is replaced.
    return write_whole_file(io, path, bytes, Commit::kReplace);
}

}  // namespace vortil
