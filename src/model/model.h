// SPDX-License-Identifier: GPL-3.0-or-later
// The music description model, the one picture of the AY file a run
// builds: fixed-size tables and a reset, no path or run setting. Texts go
// in only through store_text, which refuses (never cuts) what does not fit.
#ifndef VORTIL_MODEL_H
#define VORTIL_MODEL_H

#include <cstdint>
#include <string>

#include "outcome.h"

namespace vortil {

constexpr int kTextSize = 200;   // a text field: 199 characters and the NUL
constexpr int kMaxSongs = 256;   // songs 0 to 255
constexpr int kSlots = 16;       // block slots 0 to 15 (blocks 1 to 16 in a description)
constexpr int kClassicSlots = 4; // the four blocks every listing shows
constexpr int kMaxFiles = 128;   // distinct code file names
constexpr uint16_t kNoFile = 0xFFFF;  // in a block slot: no code file

constexpr const char* version_no = "VORTIL V0.0 By Tarrowby";

struct AY_head {
    uint8_t version;
    uint8_t req_version;
    uint16_t no_player;
    uint8_t no_of_songs;   // index of the last song
    uint8_t first_song;    // index of the start song
    char creator[kTextSize];
    char misc[kTextSize];
};

// What a song and the defaults both hold: the values that each newsong
// takes from the defaults, copied as one.
struct SongDefaults {
    char name[kTextSize];
    uint16_t songlen;  // in frames of 1/50 s; 0 = players use their default
    uint8_t songlen_auto;  // songlen=auto: the build measures songlen by running the song
    uint16_t fadelen;
    uint16_t areg;     // high byte of the register word
    uint8_t loreg;     // low byte of the register word
    uint16_t sp;
    uint16_t init;
    uint16_t inter;
    uint16_t addr[kSlots];
};

struct SONG_struct : SongDefaults {
    uint8_t C0, C1, C2, C3;
    uint16_t len[kSlots];
    uint16_t code_name_poi[kSlots];
};

struct ALL_SONG_struct : SongDefaults {
    char code_name[kSlots][kTextSize];
};

// The whole model of one run. Create it value-initialised (Model{} or
// std::make_unique<Model>()): everything then starts zero and empty, as the
// registry must.
struct Model {
    AY_head AYhead;
    SONG_struct SONG[kMaxSongs];
    ALL_SONG_struct ALL_SONG;

    // Code file registry.
    char filename_list[kMaxFiles][kTextSize];
    uint16_t filename_len[kMaxFiles];
    uint8_t filename_used[kMaxFiles];
    // Copied into the AY file whether or not a block loads it (keepfile):
    // such a file is used from the line that names it on.
    uint8_t filename_kept[kMaxFiles];
    uint16_t top_file;
};

// Where the description wrote what the model holds, for the messages
// about it after the reading: kept beside the model (the reader fills both),
// not in it. A line number 0 means no line. Create it value-initialised.
struct DescriptionLines {
    // The line of each song's newsong, for messages about the song as a whole.
    uint32_t song[kMaxSongs];
    // The line that gave the block ending a song's block list the address 0
    // (a codestartaddr line, or the default's line), for the message that
    // says what address 0 means; 0 when no line wrote that 0.
    uint32_t zero_address[kMaxSongs];
    // The line that set each song's init address (its jpaddr line, or the
    // alljpaddr line of the defaults it took); 0 when none did.
    uint32_t init[kMaxSongs];
    // The line that first named each code file of the registry.
    uint32_t file[kMaxFiles];
};

// Which blocks a song loads. Its block list runs over the slots in order
// and ends at the first slot without a load address; slots behind that gap
// are never loaded. (What the AY file carries after a short list is the AY
// layout's choice: gap_zero_word in ay_layout.h.)
int loaded_blocks(const SONG_struct& song);

// The highest slot with a load address, or -1 when there is none.
int last_addressed_slot(const SONG_struct& song);

// Gives the header, the defaults and all 256 songs their reset values.
// The registry and the run settings are left alone.
void reset_model(Model& model);

// Copies value into a 200-byte text field with its NUL. Fault::kTooLong,
// the field unchanged, when the value has more than 199 characters.
Outcome store_text(char (&field)[kTextSize], const std::string& value);

}  // namespace vortil

#endif
