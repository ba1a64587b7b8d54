// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_reader.h"

namespace ayread {
namespace {

// Gathers every fault into the shared problems list and returns 0, -1 or an empty string instead,
// so parse keeps reading and callers judge the file by that list.
struct Cursor {
    const std::string& bytes;
    std::vector<std::string>& problems;

    // A negative start is outside; in a 20-byte file inside(18, 2) holds and inside(19, 2) does
    // not.
    bool inside(long at, long size) const {
        return at >= 0 && at + size <= static_cast<long>(bytes.size());
    }
    unsigned byte(long at) {
        if (!inside(at, 1)) {
            problems.push_back("read past the end at " + std::to_string(at));
            return 0;
        }
        return static_cast<unsigned char>(bytes[static_cast<size_t>(at)]);
    }
    // Big-endian: bytes 0x12 0x34 give 0x1234.
    unsigned be16(long at) { return byte(at) * 256u + byte(at + 1); }
    // A pointer is signed and counts from its own first byte; need bytes
    // must follow its target (a code block of 0 bytes may sit at the end).
    long follow(long at, const char* what, long need = 1) {
        unsigned raw = be16(at);
        // Offsets above 0x7FFF are negative: raw 0xFFFE at 30 lands on 28, raw 0x0010 at 30 lands
        // on 46.
        long target = at + (raw >= 0x8000 ? static_cast<long>(raw) - 0x10000 : static_cast<long>(raw));
        if (!inside(target, need)) {
            problems.push_back(std::string(what) + " pointer at " + std::to_string(at) +
                               " leaves the file");
            return -1;
        }
        return target;
    }
    std::string text(long at) {
        std::string s;
        // A failed follow gives -1, which yields an empty text with no second problem.
        if (at < 0) return s;
        while (inside(at, 1) && bytes[static_cast<size_t>(at)] != '\0') s.push_back(bytes[static_cast<size_t>(at++)]);
        // The loop stopped at the file's end rather than at a NUL.
        if (!inside(at, 1)) problems.push_back("text without its NUL");
        return s;
    }
};

}  // namespace

AyFile parse(const std::string& bytes) {
    AyFile ay;
    Cursor c{bytes, ay.problems};
    // The 20-byte header runs from the 8-byte magic to the song table pointer at 18.
    if (bytes.size() < 20 || bytes.compare(0, 8, "ZXAYEMUL") != 0) {
        ay.problems.push_back("no AY header");
        return ay;
    }
    ay.version = c.byte(8);
    ay.player_version = c.byte(9);
    ay.special_player = c.be16(10);
    ay.author = c.text(c.follow(12, "author"));
    ay.misc = c.text(c.follow(14, "misc"));
    ay.last_song = c.byte(16);
    ay.first_song = c.byte(17);
    long table = c.follow(18, "song structure");
    if (table < 0) return ay;
    // last_song counts from zero, so a value of 0 still reads one 4-byte entry.
    for (unsigned s = 0; s <= ay.last_song; ++s) {
        long entry = table + 4 * static_cast<long>(s);
        Song song;
        song.name = c.text(c.follow(entry, "name"));
        // The data record needs 14 bytes: four channel bytes, two lengths, two register bytes and
        // two pointers.
        long data = c.follow(entry + 2, "data", 14);
        // Songs already read stay in ay.songs; only the current one is lost.
        if (data < 0) return ay;
        for (int i = 0; i < 4; ++i) song.channels[i] = c.byte(data + i);
        song.song_length = c.be16(data + 4);
        song.fade_length = c.be16(data + 6);
        song.hi_reg = c.byte(data + 8);
        song.lo_reg = c.byte(data + 9);
        long points = c.follow(data + 10, "points", 6);
        long blocks = c.follow(data + 12, "addresses", 2);
        if (points < 0 || blocks < 0) return ay;
        song.sp = c.be16(points);
        song.init = c.be16(points + 2);
        song.inter = c.be16(points + 4);
        // Each 6-byte entry is address, length and data offset; a zero address or the file's end
        // stops the list.
        for (long at = blocks; c.inside(at, 2) && c.be16(at) != 0; at += 6) {
            Block block;
            block.address = c.be16(at);
            block.length = c.be16(at + 2);
            // A zero offset leaves data_at at -1; otherwise the block's full length must fit after
            // its target.
            if (c.be16(at + 4) != 0) block.data_at = c.follow(at + 4, "block data", static_cast<long>(block.length));
            song.blocks.push_back(block);
            if (song.blocks.size() > 16) {  // a description gives at most 16
                ay.problems.push_back("block list without its end");
                break;
            }
        }
        ay.songs.push_back(song);
    }
    return ay;
}

}  // namespace ayread
