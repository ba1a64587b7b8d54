// SPDX-License-Identifier: GPL-3.0-or-later
// AY files put together byte by byte, with records wherever a test wants
// them: for layouts vortil never writes and for damaged files. Fields go
// where ay_format.h puts them; where the records go is the test's choice.
// Nothing about the layout is checked: a pointer may lead anywhere and
// records may overlap. A byte past the end throws std::out_of_range.
#ifndef VORTIL_TESTS_HANDMADE_AY_H
#define VORTIL_TESTS_HANDMADE_AY_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "ay_format.h"

// Z80 code (or any bytes) as a string, for a block's bytes.
inline std::string code(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

struct Handmade {
    std::string bytes;

    // size bytes of zeros behind the magic.
    explicit Handmade(size_t size) : bytes(size, '\0') {
        bytes.replace(vortil::ay_header::kMagic, vortil::ay_header::kMagicSize, vortil::ay_header::kMagicText);
    }

    void byte(size_t at, unsigned value) { bytes.at(at) = static_cast<char>(value & 0xFF); }
    void word(size_t at, unsigned value) {
        if (at + 1 >= bytes.size()) throw std::out_of_range("Handmade: a word past the end");
        vortil::put_word(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    }
    // A pointer at field to target, whatever the distance: damaged files
    // may need one that leads anywhere.
    void pointer(size_t field, long target) {
        bool beyond_reach = false;
        word(field, vortil::pointer_word(static_cast<int32_t>(target), static_cast<int32_t>(field), beyond_reach));
    }
    void text(size_t at, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) byte(at + i, static_cast<unsigned char>(text[i]));
        byte(at + text.size(), 0);
    }
    void put(size_t at, const std::string& data) { bytes.replace(at, data.size(), data); }

    // Header fields.
    void songs(unsigned count, unsigned first = 0) {
        byte(vortil::ay_header::kLastSong, count - 1);
        byte(vortil::ay_header::kFirstSong, first);
    }
    // A song entry of the table at table, song s.
    void entry(size_t table, unsigned s, long name, long data) {
        const size_t at = table + vortil::ay_song_entry::kSize * s;
        pointer(at + vortil::ay_song_entry::kName, name);
        pointer(at + vortil::ay_song_entry::kData, data);
    }
    // A data record at at, with channels 0 1 2 3.
    void data(size_t at, unsigned hi, unsigned lo, long points, long list, unsigned len = 0, unsigned fade = 0) {
        for (unsigned c = 0; c < vortil::ay_data::kChannelCount; ++c) byte(at + vortil::ay_data::kChannels + c, c);
        word(at + vortil::ay_data::kSongLength, len);
        word(at + vortil::ay_data::kFadeLength, fade);
        byte(at + vortil::ay_data::kHiReg, hi);
        byte(at + vortil::ay_data::kLoReg, lo);
        pointer(at + vortil::ay_data::kPoints, points);
        pointer(at + vortil::ay_data::kBlocks, list);
    }
    void points(size_t at, unsigned sp, unsigned init, unsigned inter) {
        word(at + vortil::ay_points::kStack, sp);
        word(at + vortil::ay_points::kInit, init);
        word(at + vortil::ay_points::kInterrupt, inter);
    }
    // Block entry k of the list at list.
    void block(size_t list, unsigned k, unsigned address, unsigned length, long data_at) {
        const size_t at = list + vortil::ay_block::kSize * k;
        word(at + vortil::ay_block::kAddress, address);
        word(at + vortil::ay_block::kLength, length);
        pointer(at + vortil::ay_block::kData, data_at);
    }
};

#endif
