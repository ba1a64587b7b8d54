// SPDX-License-Identifier: GPL-3.0-or-later
#include "z80_cases.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace z80cases {

namespace {

using nlohmann::json;
using vortil::z80::State;

// Reads the key as a long and throws std::out_of_range when it lies below 0 or above 0xFFFF, then
// casts to T. A missing key makes at() throw as well, and run_case_folder catches either as a
// std::exception.
template <class T>
T number(const json& j, const char* key) {
    const json& v = j.at(key);
    const long n = v.get<long>();
    if (n < 0 || n > 0xFFFF) throw std::out_of_range(std::string(key) + " out of range");
    return static_cast<T>(n);
}

// A state as the cases give it. "p" (whether the last instruction was
// LD A,I or LD A,R) only matters to an interrupt taken after it: no case
// takes one, and State has no place for it.
State state_of(const json& j) {
    // The shadow pairs come whole as 16-bit values under af_, bc_, de_ and hl_, while the main
    // registers come one byte each.
    State s;
    s.a = number<uint8_t>(j, "a");
    s.f = number<uint8_t>(j, "f");
    s.b = number<uint8_t>(j, "b");
    s.c = number<uint8_t>(j, "c");
    s.d = number<uint8_t>(j, "d");
    s.e = number<uint8_t>(j, "e");
    s.h = number<uint8_t>(j, "h");
    s.l = number<uint8_t>(j, "l");
    s.af_ = number<uint16_t>(j, "af_");
    s.bc_ = number<uint16_t>(j, "bc_");
    s.de_ = number<uint16_t>(j, "de_");
    s.hl_ = number<uint16_t>(j, "hl_");
    s.ix = number<uint16_t>(j, "ix");
    s.iy = number<uint16_t>(j, "iy");
    s.sp = number<uint16_t>(j, "sp");
    s.pc = number<uint16_t>(j, "pc");
    s.wz = number<uint16_t>(j, "wz");
    s.i = number<uint8_t>(j, "i");
    s.r = number<uint8_t>(j, "r");
    s.im = number<uint8_t>(j, "im");
    // The flags come as numbers, and any nonzero value counts as set.
    s.iff1 = number<int>(j, "iff1") != 0;
    s.iff2 = number<int>(j, "iff2") != 0;
    s.after_ei = number<int>(j, "ei") != 0;
    s.q = number<uint8_t>(j, "q");
    return s;
}

// Cells are [address, value] pairs, kept in file order; an address past 16 bits or a value past 8
// bits throws.
std::vector<std::pair<uint16_t, uint8_t>> ram_of(const json& j) {
    std::vector<std::pair<uint16_t, uint8_t>> ram;
    for (const json& cell : j.at("ram")) {
        const long address = cell.at(0).get<long>(), value = cell.at(1).get<long>();
        if (address < 0 || address > 0xFFFF || value < 0 || value > 0xFF) throw std::out_of_range("ram cell out of range");
        ram.emplace_back(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
    }
    return ram;
}

Case case_of(const json& j) {
    Case c;
    c.name = j.at("name").get<std::string>();
    c.initial = state_of(j.at("initial"));
    c.final = state_of(j.at("final"));
    c.ram_initial = ram_of(j.at("initial"));
    c.ram_final = ram_of(j.at("final"));
    // One entry of cycles stands for one T-state, so the expected T-state count is simply their
    // number.
    c.tstates = static_cast<int>(j.at("cycles").size());
    for (const json& cycle : j.at("cycles")) {
        // [address, data, "rwmi"]: a memory write has w and m.
        const std::string pins = cycle.at(2).get<std::string>();
        // Only a four-character pin string with w at index 1 and m at index 2 counts as a memory
        // write. The writes keep the order of the cycles, and compare checks them as a whole list.
        if (pins.size() == 4 && pins[1] == 'w' && pins[2] == 'm') {
            const long address = cycle.at(0).get<long>(), value = cycle.at(1).get<long>();
            if (address < 0 || address > 0xFFFF || value < 0 || value > 0xFF) throw std::out_of_range("cycle out of range");
            c.writes.emplace_back(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
        }
    }
    // The ports list may be absent, which means no accesses are expected. Each entry is [port,
    // value, kind] with kind r or w, and anything else throws.
    if (j.contains("ports"))
        for (const json& p : j.at("ports")) {
            const long port = p.at(0).get<long>(), value = p.at(1).get<long>();
            const std::string kind = p.at(2).get<std::string>();
            if (port < 0 || port > 0xFFFF || value < 0 || value > 0xFF || (kind != "r" && kind != "w"))
                throw std::out_of_range("port access out of range");
            c.ports.push_back({static_cast<uint16_t>(port), static_cast<uint8_t>(value), kind == "w"});
        }
    return c;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    // The width is a minimum: hex(5, 2) gives 0x05, while hex(0x123, 2) gives 0x123 in full.
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string ports_text(const std::vector<PortAccess>& ports) {
    std::string out = "[";
    for (const PortAccess& p : ports)
        out += (out.size() > 1 ? " " : "") + std::string(p.write ? "w " : "r ") + hex(p.port, 4) + "=" + hex(p.value, 2);
    return out + "]";
}

std::string writes_text(const std::vector<std::pair<uint16_t, uint8_t>>& writes) {
    std::string out = "[";
    for (const auto& [address, value] : writes) out += (out.size() > 1 ? " " : "") + hex(address, 4) + "=" + hex(value, 2);
    return out + "]";
}

}  // namespace

// Puts the case's initial RAM into memory and empties the logs of writes and port accesses.
// running keeps a pointer to the case, so the case must outlive its run.
void CaseBus::load(const Case& c) {
    for (const auto& [address, value] : c.ram_initial) memory[address] = value;
    written.clear();
    ports.clear();
    running = &c;
    next_read = 0;
}

// Returns to 0 every cell the case set up and every cell written during the run. It needs written
// as the run left it, so it must come before the next load, which empties that log.
void CaseBus::clear(const Case& c) {
    for (const auto& cell : c.ram_initial) memory[cell.first] = 0;
    for (const auto& cell : written) memory[cell.first] = 0;
}

// Builds one text per mismatch with the case's final state; unseen may hold kNoWz or kNoQ to skip
// comparing wz or q.
std::vector<std::string> compare(const Case& c, const State& got, int tstates, const CaseBus& bus, unsigned unseen) {
    std::vector<std::string> diffs;
    const State& want = c.final;
    auto check = [&diffs](const char* name, unsigned g, unsigned w, int digits) {
        if (g != w) diffs.push_back(std::string(name) + ": " + hex(g, digits) + ", want " + hex(w, digits));
    };
    check("a", got.a, want.a, 2);
    check("f", got.f, want.f, 2);
    check("b", got.b, want.b, 2);
    check("c", got.c, want.c, 2);
    check("d", got.d, want.d, 2);
    check("e", got.e, want.e, 2);
    check("h", got.h, want.h, 2);
    check("l", got.l, want.l, 2);
    check("af'", got.af_, want.af_, 4);
    check("bc'", got.bc_, want.bc_, 4);
    check("de'", got.de_, want.de_, 4);
    check("hl'", got.hl_, want.hl_, 4);
    check("ix", got.ix, want.ix, 4);
    check("iy", got.iy, want.iy, 4);
    check("sp", got.sp, want.sp, 4);
    check("pc", got.pc, want.pc, 4);
    if ((unseen & kNoWz) == 0) check("wz", got.wz, want.wz, 4);
    check("i", got.i, want.i, 2);
    check("r", got.r, want.r, 2);
    check("im", got.im, want.im, 1);
    check("iff1", got.iff1, want.iff1, 1);
    check("iff2", got.iff2, want.iff2, 1);
    check("ei", got.after_ei, want.after_ei, 1);
    if ((unseen & kNoQ) == 0) check("q", got.q, want.q, 2);
    // A run that stops with a prefix still pending fails, even when every register matches.
    if (got.prefix != vortil::z80::Prefix::kNone) diffs.push_back("a prefix still waits for the rest");
    // Shown in hex with at least one digit, so 12 T-states appear as 0xC.
    check("T-states", static_cast<unsigned>(tstates), static_cast<unsigned>(c.tstates), 1);
    // Only the cells listed in the final RAM are checked here; a write anywhere else still shows
    // in the write log below.
    for (const auto& [address, value] : c.ram_final)
        if (bus.memory[address] != value)
            diffs.push_back("ram " + hex(address, 4) + ": " + hex(bus.memory[address], 2) + ", want " + hex(value, 2));
    // The writes in the cycles' order: a stray write shows there too.
    if (bus.written != c.writes) diffs.push_back("memory writes: " + writes_text(bus.written) + ", want " + writes_text(c.writes));
    if (bus.ports != c.ports) diffs.push_back("ports: " + ports_text(bus.ports) + ", want " + ports_text(c.ports));
    return diffs;
}

Summary run_case_folder(const std::string& folder, const CaseRun& run, size_t failures_kept) {
    Summary s;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Lists only the folder's own .json files, without descending. A listing error ends the loop
    // and is reported, and the files found up to then still run.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) s.errors.push_back(folder + ": " + ec.message());
    std::sort(files.begin(), files.end());
    CaseBus bus;
    std::string text;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        if (in) all << in.rdbuf();
        // An empty file also lands here, since inserting a buffer that yields no characters sets
        // failbit on all.
        if (!in || !all) {
            s.errors.push_back(file.string() + ": cannot be read");
            continue;
        }
        // A file counts once it is read, even if its JSON then fails to parse.
        ++s.files;
        try {
            const json cases = json::parse(all.str());
            // Each file holds a JSON array of cases. An exception from any case stops the rest of
            // that file, while the cases run before it stay counted.
            for (const json& j : cases) {
                const Case c = case_of(j);
                bus.load(c);
                const std::vector<std::string> diffs = run(c, bus);
                bus.clear(c);
                ++s.cases;
                if (diffs.empty()) {
                    ++s.passed;
                } else if (s.failures.size() < failures_kept) {
                    std::string line = c.name + " (" + file.filename().string() + "):";
                    for (const std::string& d : diffs) line += " " + d + ";";
                    s.failures.push_back(line);
                }
            }
        } catch (const std::exception& e) {
            s.errors.push_back(file.string() + ": " + e.what());
        }
    }
    return s;
}

std::string report(const Summary& s) {
    std::string out = "single-step: " + std::to_string(s.passed) + " of " + std::to_string(s.cases) + " cases pass (" +
                      std::to_string(s.files) + " files)\n";
    for (const std::string& e : s.errors) out += "  unreadable: " + e + "\n";
    for (const std::string& f : s.failures) out += "  " + f + "\n";
    // Names the failures left out: with 10 cases, 7 passes and 2 kept lines it adds ... and 1
    // more.
    if (static_cast<long>(s.failures.size()) < s.cases - s.passed)
        out += "  ... and " + std::to_string(s.cases - s.passed - static_cast<long>(s.failures.size())) + " more\n";
    return out;
}

std::string case_folder(const std::string& fallback) {
    // A non-empty VORTIL_Z80_CASES overrides the fallback; an unset or empty variable keeps it.
    const char* set = std::getenv("VORTIL_Z80_CASES");
    return set != nullptr && *set != '\0' ? std::string(set) : fallback;
}

}  // namespace z80cases
