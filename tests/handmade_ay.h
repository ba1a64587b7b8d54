// SPDX-License-Identifier: GPL-3.0-or-later
// AY files put together byte by byte, with records wherever a test wants
// them: for layouts vortil never writes and for damaged files.
#ifndef VORTIL_TESTS_HANDMADE_AY_H
#define VORTIL_TESTS_HANDMADE_AY_H

#include <string>

struct Handmade {
    std::string bytes;

    // size bytes of zeros behind the magic.
    explicit Handmade(size_t size) : bytes(size, '\0') { bytes.replace(0, 8, "ZXAYEMUL"); }

    void byte(size_t at, unsigned value) { bytes.at(at) = static_cast<char>(value & 0xFF); }
    void word(size_t at, unsigned value) {  // big-endian
        byte(at, (value >> 8) & 0xFF);
        byte(at + 1, (value >> 0) & 0xFF);
    }
    // A pointer at field to target: the distance, as a signed 16-bit word.
    void pointer(size_t field, long target) {
        word(field, static_cast<unsigned>((target - static_cast<long>(field)) & 0xFFFF));
    }
    void text(size_t at, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) byte(at + i, static_cast<unsigned char>(text[i]));
        byte(at + text.size(), 0);
    }
    void put(size_t at, const std::string& data) { bytes.replace(at, data.size(), data); }

    // Header fields.
    void songs(unsigned count, unsigned first = 0) {
        byte(16, count - 1);
        byte(17, first);
    }
    // A song entry of the table at table, song s.
    void entry(size_t table, unsigned s, long name, long data) {
        pointer(table + 4 * s, name);
        pointer(table + 4 * s + 2, data);
    }
    // A data record at at, with channels 0 1 2 3.
    void data(size_t at, unsigned hi, unsigned lo, long points, long list, unsigned len = 0, unsigned fade = 0) {
        for (unsigned c = 0; c < 4; ++c) byte(at + c, c);
        word(at + 4, len);
        word(at + 6, fade);
        byte(at + 8, hi);
        byte(at + 9, lo);
        pointer(at + 10, points);
        pointer(at + 12, list);
    }
    void points(size_t at, unsigned sp, unsigned init, unsigned inter) {
        word(at, sp);
        word(at + 2, init);
        word(at + 4, inter);
    }
    // Block entry k of the list at list.
    void block(size_t list, unsigned k, unsigned address, unsigned length, long data_at) {
        word(list + 6 * k, address);
        word(list + 6 * k + 2, length);
        pointer(list + 6 * k + 4, data_at);
    }
};

#endif
