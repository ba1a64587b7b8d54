// SPDX-License-Identifier: GPL-3.0-or-later
#include "ay_reader.h"

#include <cstring>
#include <utility>

#include "ay_format.h"
#include "messages.h"
#include "warnings.h"

namespace vortil {
namespace {

using msg::format;

static_assert(ay_data::kChannelCount == kChannelCount, "a data record carries every channel byte");

// Reads the bytes through positions that are checked before each use.
// A failed check records the reason; the caller stops at the first one.
class Reader {
public:
    Reader(const std::string& bytes, AyFile& ay) : bytes_(bytes), ay_(ay) {
        size_ = static_cast<int32_t>(bytes.size());
    }

    const Outcome& outcome() const { return outcome_; }
    bool failed() const { return !outcome_; }
    int32_t size() const { return size_; }
    const std::string& bytes() const { return bytes_; }

    uint8_t byte(int32_t at) const { return static_cast<uint8_t>(bytes_[static_cast<size_t>(at)]); }
    uint16_t word(int32_t at) const { return get_word(bytes_, static_cast<size_t>(at)); }

    // Where the pointer at field leads: kNoTarget for a zero pointer. A
    // target outside the file fails. A target right at the end is allowed
    // only when empty_ok (a block of no bytes may sit there).
    int32_t follow(int32_t field, const std::string& what, bool empty_ok = false) {
        int32_t target = kNoTarget;
        if (!follow_pointer(field, word(field), size_, empty_ok, target))
            fail(format(msg::kAyOutside, static_cast<long>(field), what.c_str()));
        return target;
    }

    // A record of size bytes at at: it must end inside the file.
    bool record(int32_t at, int32_t size, const std::string& what) {
        if (at + size > size_) {
            fail(format(msg::kAyPastEnd, what.c_str(), static_cast<long>(at)));
            return false;
        }
        ay_.records.push_back({at, at + size});
        return true;
    }

    // The text the pointer at field leads to; none for a zero pointer.
    AyText text(int32_t field, const std::string& what) {
        AyText text;
        const int32_t at = follow(field, what);
        if (at < 0) return text;
        const void* nul = std::memchr(bytes_.data() + at, 0, static_cast<size_t>(size_ - at));
        if (nul == nullptr) {
            fail(format(msg::kAyNoTextEnd, what.c_str(), static_cast<long>(at)));
            return text;
        }
        text.at = at;
        text.size = static_cast<int32_t>(static_cast<const char*>(nul) - (bytes_.data() + at));
        ay_.records.push_back({at, at + text.size + 1});
        return text;
    }

    void fail(const std::string& why) {
        if (outcome_) outcome_ = Outcome::failure(Fault::kRefused, why);
    }
    // The outcome so far, and a fresh start for what follows.
    Outcome take() {
        Outcome taken = std::move(outcome_);
        outcome_ = Outcome();
        return taken;
    }

private:
    const std::string& bytes_;
    AyFile& ay_;
    int32_t size_ = 0;
    Outcome outcome_;  // the first check that failed
};

void read_blocks(Reader& r, AyFile& ay, AySong& song, int number, int32_t list) {
    const std::string what = format(msg::kAyWhatList, number);
    int32_t at = list;
    for (;;) {
        if (!r.record(at, kWordSize, what)) return;
        const uint16_t address = r.word(at + ay_block::kAddress);
        if (address == ay_block::kListEnd) {
            song.list_end = at + kWordSize;
            return;
        }
        // Past kAyMaxBlocks the blocks are not kept, but players read on to
        // the list's end: an entry they cannot load still drops the song.
        const bool kept = song.blocks.size() < static_cast<size_t>(kAyMaxBlocks);
        song.more_blocks = song.more_blocks || !kept;
        const int block_no = kept ? static_cast<int>(song.blocks.size()) + 1 : static_cast<int>((at - list) / ay_block::kSize) + 1;
        const std::string block_what = format(msg::kAyWhatBlock, number, block_no);
        if (!r.record(at, ay_block::kSize, what)) return;
        SongBlock block;
        block.address = address;
        block.length = r.word(at + ay_block::kLength);
        block.data_at = r.follow(at + ay_block::kData, block_what, true);
        if (r.failed()) return;
        // Players copy a block's length from where its pointer leads: with
        // no bytes to copy from, they cannot load the song.
        if (block.data_at < 0 && block.length != 0) {
            r.fail(format(msg::kAyNoBytes, block_what.c_str()));
            return;
        }
        if (!kept) {
            at += ay_block::kSize;
            continue;
        }
        uint32_t in_file = block.data_at < 0 ? 0 : block.length;
        if (block.data_at + static_cast<int64_t>(in_file) > r.size()) {
            const uint32_t cut = static_cast<uint32_t>(r.size() - block.data_at);
            ay.warnings.push_back(format(msg::kAyCutAtEnd, block_what.c_str(), static_cast<unsigned>(in_file),
                                         static_cast<long>(block.data_at), static_cast<unsigned>(cut)));
            in_file = cut;
        }
        uint32_t loaded = in_file;
        if (address + loaded > kAddressSpace) {
            loaded = kAddressSpace - address;
            ay.warnings.push_back(format(msg::kAyCutAt65535, block_what.c_str(), address,
                                         static_cast<unsigned>(in_file), static_cast<unsigned>(loaded)));
        }
        block.in_file = static_cast<uint16_t>(in_file);
        block.loaded = static_cast<uint16_t>(loaded);
        song.blocks.push_back(block);
        at += ay_block::kSize;
    }
}

// The song's records, after its name; the first that is broken fails.
Outcome read_song_records(Reader& r, AyFile& ay, AySong& song, int number, int32_t entry) {
    const int32_t data = r.follow(entry + ay_song_entry::kData, format(msg::kAyWhatData, number));
    if (r.failed()) return r.take();
    if (data < 0) {
        song.missing_record = true;
        ay.warnings.push_back(format(msg::kAyNoData, number));
        return {};
    }
    if (!r.record(data, ay_data::kSize, format(msg::kAyWhatData, number))) return r.take();
    song.data_record_at = data;
    for (int c = 0; c < ay_data::kChannelCount; ++c) song.channels[c] = r.byte(data + ay_data::kChannels + c);
    song.song_length = r.word(data + ay_data::kSongLength);
    song.fade_length = r.word(data + ay_data::kFadeLength);
    song.hi_reg = r.byte(data + ay_data::kHiReg);
    song.lo_reg = r.byte(data + ay_data::kLoReg);

    const int32_t points = r.follow(data + ay_data::kPoints, format(msg::kAyWhatPoints, number));
    if (r.failed()) return r.take();
    if (points < 0) {
        song.missing_record = true;
        ay.warnings.push_back(format(msg::kAyNoPoints, number));
    } else {
        if (!r.record(points, ay_points::kSize, format(msg::kAyWhatPoints, number))) return r.take();
        song.sp = r.word(points + ay_points::kStack);
        song.init = r.word(points + ay_points::kInit);
        song.inter = r.word(points + ay_points::kInterrupt);
    }

    const int32_t list = r.follow(data + ay_data::kBlocks, format(msg::kAyWhatList, number));
    if (r.failed()) return r.take();
    if (list < 0) {
        song.missing_record = true;
        ay.warnings.push_back(format(msg::kAyNoList, number));
        return {};
    }
    read_blocks(r, ay, song, number, list);
    return r.take();
}

// Reads song number; a damaged one is salvaged as the header comment says.
// Fails with why players cannot load it (a song whose only fault is its
// name plays without it). The reason is the first fault
// in its records: a broken name comes before them in the file but does not
// keep a player from the song.
Outcome read_song(Reader& r, AyFile& ay, int number, int32_t entry) {
    const size_t records = ay.records.size(), warnings = ay.warnings.size();
    AySong song;
    song.name = r.text(entry + ay_song_entry::kName, format(msg::kAyWhatName, number));
    const Outcome name_read = r.take();
    const Outcome records_read = read_song_records(r, ay, song, number, entry);
    if (!records_read) {
        const std::string& why = records_read.reason();
        // What was read of it goes but its name: players load none of it.
        const size_t kept = records + (song.name.at < 0 ? 0 : 1);
        ay.dropped_extents.insert(ay.dropped_extents.end(), ay.records.begin() + static_cast<std::ptrdiff_t>(kept),
                                  ay.records.end());
        for (const SongBlock& block : song.blocks)
            if (block.data_at >= 0) ay.dropped_extents.push_back({block.data_at, block.data_at + block.in_file});
        ay.records.resize(kept);
        ay.warnings.resize(warnings);
        AySong dropped;
        dropped.name = song.name;
        dropped.dropped = true;
        dropped.dropped_why = why;
        const std::string name = song.name.at < 0 || song.name.size == 0
                                     ? std::string()
                                     : " \"" + shown(ay_text(r.bytes(), song.name)) + "\"";
        ay.warnings.push_back(format(msg::kAySongDropped, number, name.c_str(), why.c_str()));
        ay.songs.push_back(dropped);
        return records_read;
    }
    if (!name_read)
        ay.warnings.insert(ay.warnings.begin() + static_cast<std::ptrdiff_t>(warnings),
                           format(msg::kAyNameDropped, number, name_read.reason().c_str()));
    ay.songs.push_back(song);
    return {};
}

}  // namespace

Outcome read_ay_file(const std::string& bytes, AyFile& ay) {
    ay = AyFile{};
    if (bytes.size() > static_cast<size_t>(kAyMaxFileSize)) return Outcome::failure(Fault::kTooLong, msg::kAyTooBig);
    if (bytes.size() < static_cast<size_t>(ay_header::kSize))
        return Outcome::failure(Fault::kRefused, msg::kAyTooShort);
    if (bytes.compare(static_cast<size_t>(ay_header::kMagic), static_cast<size_t>(ay_header::kMagicSize),
                      ay_header::kMagicText) != 0)
        return Outcome::failure(Fault::kRefused, msg::kAyNoMagic);
    Reader r(bytes, ay);
    ay.records.push_back({0, ay_header::kSize});
    ay.version = r.byte(ay_header::kVersion);
    ay.player_version = r.byte(ay_header::kPlayerVersion);
    ay.special_player = r.word(ay_header::kSpecialPlayer);
    ay.author = r.text(ay_header::kAuthor, msg::kAyWhatAuthor);
    ay.misc = r.text(ay_header::kMisc, msg::kAyWhatMisc);
    const int songs = r.byte(ay_header::kLastSong) + 1;
    ay.first_song = r.byte(ay_header::kFirstSong);
    const int32_t table = r.follow(ay_header::kSongTable, msg::kAyWhatTable);
    if (!r.failed() && table < 0) r.fail(msg::kAyNoSongTable);
    if (!r.failed()) r.record(table, ay_song_entry::kSize * songs, msg::kAyWhatTable);
    if (r.failed()) {  // the header is broken: nothing to salvage
        ay = AyFile{};
        return Outcome::failure(Fault::kRefused, format(msg::kAyNotAyFile, r.outcome().reason().c_str()));
    }
    Outcome first_damage;
    bool any_kept = false;
    for (int s = 0; s < songs; ++s) {
        const Outcome song = read_song(r, ay, s, table + ay_song_entry::kSize * s);
        if (song)
            any_kept = true;
        else if (first_damage)
            first_damage = song;
    }
    if (!any_kept) {
        ay = AyFile{};
        return Outcome::failure(Fault::kRefused, format(msg::kAyNotAyFile, first_damage.reason().c_str()));
    }
    return {};
}

size_t blocks_cut_at_end(const AyFile& ay) {
    size_t cut = 0;
    for (const AySong& song : ay.songs)
        for (const SongBlock& block : song.blocks)
            if (block.data_at >= 0 && block.in_file < block.length) ++cut;
    return cut;
}

std::string ay_text(const std::string& bytes, const AyText& text) {
    if (text.at < 0) return "";
    return bytes.substr(static_cast<size_t>(text.at), static_cast<size_t>(text.size));
}

}  // namespace vortil
