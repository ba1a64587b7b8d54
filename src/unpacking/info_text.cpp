// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_text.h"

#include "format.h"
#include "escaping.h"
#include "line_syntax.h"
#include "messages.h"
#include "unpack_plan.h"

namespace vortil {

using msg::format;

namespace {

// Caps how much of a text-like unreached run the listing quotes; the JSON output passes the run's
// text through json_string without this cap.
constexpr size_t kShownText = 160;  // of a run of text in the listing

// Where the text of a run of bytes that no song loads would be.
std::string_view run_text(const std::string& bytes, const unpacking::Region& run) {
    // Views run.size bytes from run.start, so the run must lie within bytes; text_of then picks
    // the text from that view.
    return unpacking::text_of(std::string_view(bytes.data() + run.start, static_cast<size_t>(run.size)));
}

// Yields the JSON literals for a flag; used only for more_blocks.
const char* json_bool(bool value) { return value ? "true" : "false"; }

}  // namespace

// Builds the readable listing by appending one formatted message per fact, in this order: file
// header, each song with its blocks, the unreached runs, then the parser's warnings.
std::string info_listing(const std::string& label, const std::string& bytes, const AyFile& ay) {
    std::string out = format(msg::kInfoFile, label.c_str());
    out += format(msg::kInfoSize, static_cast<long>(bytes.size()));
    out += format(msg::kInfoAuthor, quoted(ay_text(bytes, ay.author)).c_str());
    out += format(msg::kInfoMisc, quoted(ay_text(bytes, ay.misc)).c_str());
    out += format(msg::kInfoVersions, unsigned{ay.version}, unsigned{ay.player_version});
    out += format(msg::kInfoSongs, ay.songs.size(), unsigned{ay.first_song});
    for (size_t s = 0; s < ay.songs.size(); ++s) {
        const AySong& song = ay.songs[s];
        out += format(msg::kInfoSong, static_cast<int>(s), quoted(ay_text(bytes, song.name)).c_str());
        // A dropped song shows only its number, its name and the dropped line; none of its fields
        // are listed.
        if (song.dropped) {
            out += msg::kInfoDropped;
            continue;
        }
        out += format(msg::kInfoLength, length_with_frames(song.song_length).c_str(),
                      length_with_frames(song.fade_length).c_str());
        out += format(msg::kInfoRegisters, unsigned{song.hi_reg}, unsigned{song.lo_reg});
        out += format(msg::kInfoStack, unsigned{song.sp});
        // An init of 0 with blocks present is listed as the first block's address; the JSON still
        // reports the raw 0.
        if (song.init == 0 && !song.blocks.empty())
            out += format(msg::kInfoInitFirst, unsigned{song.blocks[0].address});
        else
            out += format(msg::kInfoInit, unsigned{song.init});
        out += format(msg::kInfoInterrupt, unsigned{song.inter});
        if (song.blocks.empty()) out += msg::kInfoNoBlocks;
        for (size_t k = 0; k < song.blocks.size(); ++k) {
            const SongBlock& b = song.blocks[k];
            const int number = static_cast<int>(k) + 1;
            // Blocks are numbered from 1 in the listing, while songs keep their 0-based index s.
            const std::string length = unpacking::byte_count(b.length);
            // There are three cases: a negative data_at means the block has no bytes in the file.
            // Otherwise, loaded differing from length means it was cut, for example length 100
            // with loaded 60. Otherwise it is complete.
            if (b.data_at < 0)
                out += format(msg::kInfoBlockNoBytes, number, unsigned{b.address}, length.c_str());
            else if (b.loaded != b.length)
                out += format(msg::kInfoBlockCut, number, unsigned{b.address}, length.c_str(),
                              static_cast<long>(b.data_at), unsigned{b.loaded});
            else
                out += format(msg::kInfoBlock, number, unsigned{b.address}, length.c_str(), static_cast<long>(b.data_at));
        }
        if (song.more_blocks) out += msg::kInfoMoreBlocks;
    }
    // Only bytes no song loads are listed here; info_json computes the same runs again on its own.
    for (const unpacking::Region& run : unpacking::unreached_runs(bytes, ay)) {
        const std::string_view text = run_text(bytes, run);
        const std::string size = unpacking::byte_count(run.size);
        // A run is quoted, up to kShownText, only when looks_like_text accepts it; otherwise only
        // its size and offset are shown.
        if (unpacking::looks_like_text(text))
            out += format(msg::kInfoUnreachedText, size.c_str(), static_cast<long>(run.start),
                          quoted(text, kShownText).c_str());
        else
            out += format(msg::kInfoUnreached, size.c_str(), static_cast<long>(run.start));
    }
    for (const std::string& warning : ay.warnings) out += format(msg::kInfoWarning, warning.c_str());
    return out;
}

// Builds the same facts as one JSON text from format strings. Lengths and init are raw numbers
// rather than length_with_frames or the first-block address.
std::string info_json(const std::string& label, const std::string& bytes, const AyFile& ay) {
    std::string out = format(msg::kInfoJsonFile, json_string(label).c_str(), static_cast<long>(bytes.size()),
                             json_string(ay_text(bytes, ay.author)).c_str(),
                             json_string(ay_text(bytes, ay.misc)).c_str(), unsigned{ay.version},
                             unsigned{ay.player_version}, unsigned{ay.first_song});
    for (size_t s = 0; s < ay.songs.size(); ++s) {
        const AySong& song = ay.songs[s];
        // Every item after the first gets a leading comma, which keeps the arrays valid when they
        // have zero or one entries.
        const char* comma = s == 0 ? "" : ",";
        const std::string name = json_string(ay_text(bytes, song.name));
        if (song.dropped) {
            out += format(msg::kInfoJsonDropped, comma, static_cast<int>(s), name.c_str());
            continue;
        }
        out += format(msg::kInfoJsonSong, comma, static_cast<int>(s), name.c_str(), unsigned{song.song_length},
                      unsigned{song.fade_length}, unsigned{song.hi_reg}, unsigned{song.lo_reg}, unsigned{song.sp},
                      unsigned{song.init}, unsigned{song.inter}, json_bool(song.more_blocks));
        for (size_t k = 0; k < song.blocks.size(); ++k) {
            const SongBlock& b = song.blocks[k];
            // A block with no bytes in the file gets JSON null as its offset, not the negative
            // value.
            const std::string at = b.data_at < 0 ? "null" : std::to_string(b.data_at);
            out += format(msg::kInfoJsonBlock, k == 0 ? "" : ",", unsigned{b.address}, unsigned{b.length},
                          at.c_str(), unsigned{b.loaded});
        }
        out += msg::kInfoJsonSongEnd;
    }
    out += msg::kInfoJsonUnreached;
    const std::vector<unpacking::Region> runs = unpacking::unreached_runs(bytes, ay);
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string_view text = run_text(bytes, runs[i]);
        // Runs that don't look like text keep their start and size but get null as their text.
        const std::string shown = unpacking::looks_like_text(text) ? json_string(text) : "null";
        out += format(msg::kInfoJsonRun, i == 0 ? "" : ",", static_cast<long>(runs[i].start),
                      static_cast<long>(runs[i].size), shown.c_str());
    }
    out += msg::kInfoJsonWarnings;
    // Warnings are escaped by json_string and joined with the same leading-comma rule as the
    // songs, blocks and runs.
    for (size_t i = 0; i < ay.warnings.size(); ++i) out += (i == 0 ? "" : ",") + json_string(ay.warnings[i]);
    out += msg::kInfoJsonEnd;
    return out;
}

}  // namespace vortil
