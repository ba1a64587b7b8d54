// SPDX-License-Identifier: GPL-3.0-or-later
// Every text that VORTIL prints, kept in one place. The standard output
// texts are part of the tool's interface (build scripts match on them) and
// must not change; the standard error texts are our own diagnostics.
#ifndef VORTIL_MESSAGES_H
#define VORTIL_MESSAGES_H

#include "format.h"

namespace vortil::msg {

// A count and its noun, one or many: "1 file", "2 files".
constexpr const char* kFiles[] = {"file", "files"};
constexpr const char* kSongs[] = {"song", "songs"};
inline std::string counted(size_t n, const char* const (&noun)[2]) {
    return format("%zu %s", n, noun[n == 1 ? 0 : 1]);
}

// Standard output.
constexpr const char* kUsageTitle = "%s\n\n";
constexpr const char* kUsageLines[] = {
    "Usage:\n",
    "VORTIL GAME1\n",
    "Would read in GAME1.INI and make GAME1.AY\n",
    "\nOptions:\n",
    "/?     - This help.\n",
    "/debug - Debug Output to stdout.\n",
};
constexpr const char* kVersionLine = "%s\n";  // the title line, for --version
constexpr const char* kIniError = "INI file error.\n";
constexpr const char* kCodeFilesMissing = "Could not find one of the code files.\n";
constexpr const char* kIniNotPresent = "\nFile %s not present\n";
constexpr const char* kFileNotPresent = "File %s not present\n";
constexpr const char* kFileTooLong = "File %s is longer than 65535 bytes\n";
constexpr const char* kFileChanged = "File %s changed while it was read\n";
constexpr const char* kWhyFileTooLong = "longer than 65535 bytes";  // the reasons of the two above
constexpr const char* kWhyFileChanged = "changed while it was read";
constexpr const char* kTooManyFiles = "EXTREMELY SERIOUS ERROR!!!!  Too many filenames!\n";
constexpr const char* kCantCreate = "Can't create file %s\n";
constexpr const char* kCantWrite = "Can't write file %s\n";
constexpr const char* kOverstretched1 = "VERY SERIOUS WARNING.\n";
constexpr const char* kOverstretched2 = "Relative Pointer Overstretched\n";

// The debug listing (standard output). "%03d" shows a value as the signed
// 16-bit number its bits make; "%05u" a 16-bit value.
constexpr const char* kListVersions = "FILE VERSION=%03d : PLAYER VERSION=%03d\n\n";
constexpr const char* kListSong = "Song %03d:%05u,%05u : %05u,%05u : %05u,%05u : %05u,%05u";  // blocks 1 to 4
constexpr const char* kListMoreBlocks = " : %05u,%05u";  // each block from 5 on
constexpr const char* kListName = "Name    :%s";
constexpr const char* kListStartSong = " (STARTSONG)\n";
constexpr const char* kListRegisters = "A=%03d : SP=%05u : INIT=%05u : INTER=%05u";
constexpr const char* kListLengths = " : LO=%03d : LEN=%05u : FADE=%05u";
constexpr const char* kListSlotNone = "%03d: NONE\n";
constexpr const char* kListSlotFile = "%03d: %03d -> %s\n";
constexpr const char* kListFile = "%03d:%s - %s";
constexpr const char* kListUsed = "USED\n";
constexpr const char* kListNotUsed = "NOT USED\n";

// Standard error.
// A description that cannot be opened (its path; the path likely meant;
// what to type or the name to give it).
constexpr const char* kNotAFile = "vortil: %s: is a device or a socket, not a file\n";
constexpr const char* kNoDescription = "vortil: %s: no such file\n";
constexpr const char* kNoDescriptionCase =
    "vortil: %s: no such file; did you mean %s? That file is there (letter case counts): vortil %s\n";
constexpr const char* kNoDescriptionRename =
    "vortil: %s: no such file; did you mean %s? That file is there, but a build reads NAME.ini: rename it to %s\n";
constexpr const char* kFaultAt = "%s:%lu: %s\n";            // description, line, reason
constexpr const char* kWarningAt = "%s:%lu: warning: %s\n";  // description, line, warning
constexpr const char* kSystemError = "vortil: %s: %s\n";    // path, system text
constexpr const char* kNotWritten = "vortil: %s: not written: %s\n";
constexpr const char* kStdoutFailed = "vortil: cannot write standard output: %s\n";

// Why a description is faulty (after "path:line: ").
constexpr const char* kWhyBeforeNewsong = " comes before the first newsong";  // after the key
constexpr const char* kWhyTooLong = " value is longer than 199 bytes";  // after the key
constexpr const char* kWhyTooManySongs = "more than 256 songs";
constexpr const char* kWhyTooManyFiles = "more than 128 different code files";
constexpr const char* kWhyNoSong = "the description has no newsong line";
constexpr const char* kWhyStartSong = "startsong names song %s, but the last song is %d";
constexpr const char* kWhyStartSongThis = "startsong=this comes before the first newsong";
constexpr const char* kWhyEncoding = "the description is UTF-%d text; save it as ASCII or UTF-8";
constexpr const char* kWhyLongLine = "line is longer than %zu bytes";
constexpr const char* kWhyLongDescription = "the description is longer than %zu bytes";
constexpr const char* kWhyUnreadable = "cannot be read: ";
constexpr const char* kWhyNotALength = " is not a length (frames, or M:SS or M:SS.CC)";  // after key, value
constexpr const char* kWhyLengthTooLong = " is longer than 65535 frames (21:50.70)";
constexpr const char* kWhyNotAByte = " is not a number from 0 to 255";

// Warnings (after "path:line: warning: "). They change neither standard
// output nor the exit status.
constexpr const char* kWarnUnknownKey = "unknown keyword %s; the line is ignored";
constexpr const char* kWarnUnknownKeyNear = "unknown keyword %s; did you mean %s?";
constexpr const char* kWarnNoBlockNumber =
    "%s is no keyword: %s is no block number (1 to 16); the line is ignored";
constexpr const char* kWarnUnclosedQuote =
    "%s value opens a quote that is never closed; the line is ignored";
constexpr const char* kWarnCapitalX =
    "%s value %s reads as 0: a capital 0X is no hexadecimal prefix (write 0x)";
constexpr const char* kWarnNotANumber = "%s value %s is not a number; it reads as 0";
constexpr const char* kWarnTrailing = "%s value %s reads as %s: the text after the number is ignored";
constexpr const char* kWarnByte = "%s value %s does not fit in a byte (0 to 255); %u is kept";
constexpr const char* kWarnWord = "%s value %s does not fit in 16 bits (0 to 65535); %u is kept";
constexpr const char* kWarnNameBlanks = "%s value \"%s\" ends in blanks, which are part of the file name";
constexpr const char* kWarnNoBlock = "song %d loads no block: block 1 has no load address";
constexpr const char* kWarnGap =
    "song %d: block %d is never loaded, as block %d before it has no load address";
constexpr const char* kWarnPastEnd =
    "song %d: block %d (%u bytes at %u) runs past address 65535; players cut it";
constexpr const char* kWarnOverlap = "song %d: blocks %d and %d overlap in memory";
constexpr const char* kWarnTooMany = "more than %d warnings; the rest are not shown";
// ---- Unpack (vortil /unpack NAME) -----------------------------------------
// Everything unpack says goes to standard error, after the file's name.
constexpr const char* kUnpackError = "vortil: %s: %s\n";            // file, reason
constexpr const char* kInputIsAFolder = "is a folder, not an AY file or a description";
constexpr const char* kUnpackNoName = "vortil: /unpack needs the name of an AY file: vortil /unpack NAME\n";
constexpr const char* kUnpackWarning = "vortil: %s: warning: %s\n";  // file, what changed

// Why bytes are no AY file.
constexpr const char* kAyTooShort = "not an AY file: shorter than the 20-byte header";
constexpr const char* kAyNoMagic = "not an AY file: it does not begin with ZXAYEMUL";
constexpr const char* kAyTooBig = "not an AY file: longer than 16 MiB";
constexpr const char* kAyNoSongTable = "the song table pointer is 0";  // after kAyNotAyFile
constexpr const char* kAyNotAyFile = "not an AY file: %s";  // what is broken, as below
constexpr const char* kAyOutside = "the pointer at byte %ld to %s leads outside the file";
constexpr const char* kAyPastEnd = "%s at byte %ld runs past the end of the file";
constexpr const char* kAyNoTextEnd = "%s at byte %ld has no closing zero byte";
// The parts of an AY file, as the reasons and warnings name them.
constexpr const char* kAyWhatAuthor = "the author text";
constexpr const char* kAyWhatMisc = "the misc text";
constexpr const char* kAyWhatTable = "the song table";
constexpr const char* kAyWhatName = "the name of song %d";
constexpr const char* kAyWhatData = "the data record of song %d";
constexpr const char* kAyWhatPoints = "the points record of song %d";
constexpr const char* kAyWhatList = "the block list of song %d";
constexpr const char* kAyWhatBlock = "song %d, block %d";
// What the AY reader changed, as players do.
constexpr const char* kAyCutAt65535 = "%s (address %u, %u bytes) passes address 65535: players load its first %u bytes";
constexpr const char* kAyCutAtEnd = "%s (%u bytes at byte %ld) runs past the end of the file: cut to %u bytes";
constexpr const char* kAyNoBytes = "%s has a length but no bytes (its pointer is 0)";
constexpr const char* kAyNoData = "song %d has no data record (its pointer is 0): it gets zero registers and no blocks";
constexpr const char* kAyNoPoints = "song %d has no points record (its pointer is 0): stack, init and interrupt address 0";
constexpr const char* kAyNoList = "song %d has no block list (its pointer is 0): it loads nothing";

// What unpack changed because a description cannot carry it.
constexpr const char* kUnpackTextChanged = "%s cannot be carried as it is: %s";  // what, changes
constexpr const char* kUnpackLineBreaks = "line breaks became blanks";
constexpr const char* kUnpackEofBytes = "0x1A bytes were dropped";
constexpr const char* kUnpackTextCut = "cut from %d to 199 bytes";
constexpr const char* kUnpackChannels = "song %d has the channel bytes %u, %u, %u, %u: a description gives 0, 1, 2, 3";
constexpr const char* kUnpackSpecialPlayer = "the special player pointer (%u) was dropped: a description cannot give one, and players ignore it";
constexpr const char* kUnpackMoreBlocks = "song %d has more than 16 blocks: blocks 17 and later were dropped";
constexpr const char* kUnpackTooManyFiles = "more than 128 different code blocks: the bytes of %d blocks past the 128th were dropped (those blocks now load nothing)";
constexpr const char* kUnpackFirstSong = "the first song is %d, but the last song is %d: the description starts with song 0";
// Why unpack writes nothing.
constexpr const char* kUnpackCantRead = "cannot be read: %s";
constexpr const char* kUnpackExists = "exists already: nothing was unpacked";
constexpr const char* kUnpackCantWrite = "cannot be written (%s): nothing was unpacked";
constexpr const char* kUnpackBadName = "cannot be a code file name in a description (%s)";
constexpr const char* kUnpackNameTooLong = "longer than 199 characters";
constexpr const char* kUnpackNameBreak = "a line break or a 0x1A byte";
constexpr const char* kUnpackReadBack = "the description written cannot be read back: nothing was unpacked";
constexpr const char* kUnpackListingLost = "its listing could not be written: nothing was unpacked";

// ---- Songs run on the emulated Z80 (/measure, /check, songlen=auto) -------
// Standard error.
constexpr const char* kRunNoName = "vortil: %s needs the name of an AY file or a description: vortil %s NAME...\n";
constexpr const char* kNotAssembled = "vortil: %s: not measured: a relative pointer does not reach its target\n";
// Why a file named to /measure or /check was not run, as its JSON error
// record says it (its messages have said more on standard error).
constexpr const char* kWhyNotAssembled = "not measured: a relative pointer does not reach its target";
constexpr const char* kInputNotBuilt = "the description could not be built";
constexpr const char* kProgress = "\rvortil: %s: file %zu of %zu, %s done";  // what, files, counted songs
// Where standard error is no terminal, now and then: what, files done,
// all files, counted songs, minutes and seconds since the run began.
constexpr const char* kProgressLine = "vortil: %s: %zu of %zu files done, %s, %ld:%02ld elapsed\n";
constexpr const char* kProgressRunning = "running songs";
constexpr const char* kProgressReading = "reading earlier results";
constexpr const char* kProgressClear = "\r%70s\r";  // blanks over the progress line
constexpr const char* kAutoLength = "song %d: songlen=auto: %s; the length stays 0, which leaves it to players";
// What running a song found (/measure's lines, the listing, warnings).
constexpr const char* kSongLabel = "%s: song %d \"%s\": ";  // file, song, name
constexpr const char* kHeardLoop = "loops from frame %ld (%s) every %ld frames (%s)";
// A loop heard nearly: the same, and the share of its frames alike.
constexpr const char* kHeardNearLoop =
    "loops from frame %ld (%s) every %ld frames (%s), heard nearly: %d%% of its frames within a volume step and 3%% "
    "of pitch";
constexpr const char* kHeardEnd = "ends at frame %ld (%s)";
constexpr const char* kHeardHeldTone = "ends at frame %ld (%s), a tone held unchanged from there on";
constexpr const char* kHeardSilent = "no sound in its first %s";
constexpr const char* kHeardNothing = "neither loops nor ends within %s";
constexpr const char* kHeardBudget = "neither loops nor ends within its budget of %s s (%s run)";  // seconds, time run
constexpr const char* kHeardRefused = "players refuse it: it has no block to load";
constexpr const char* kSuggestLength = "; songlen=%s\n";
// A song's picture (/measure /svg=DIR, /report).
constexpr const char* kPictureTitle = "%s: song %d \"%s\"";  // file, song, name
constexpr const char* kPictureStored = "; stored length %s";
constexpr const char* kPictureNoStored = "; no stored length";
constexpr const char* kPictureCut = "; the picture's run stopped at %s (CPU time)";
constexpr const char* kPictureLoop = "loop from %s, every %s";
constexpr const char* kPictureEnd = "end of sound %s";
constexpr const char* kPictureStoredMark = "stored length %s";
constexpr const char* kPictureBeeper = "beep";
constexpr const char* kPicturePitch = "pitch";
constexpr const char* kPictureKinds[] = {"tone", "noise", "envelope", "sample"};
constexpr const char* kPictureNotWritten = "vortil: %s: picture not written: %s\n";  // path, reason
constexpr const char* kPictureFolderUnusable = "vortil: %s: no picture can be written there: %s\n";  // folder, reason
// /report: the page's words, its messages.
constexpr const char* kReportNoneStored = "none stored";
constexpr const char* kReportAuthor = "Author:";
constexpr const char* kReportMisc = "Misc:";
constexpr const char* kReportListing = "What /info lists";
constexpr const char* kReportColumns[] = {"Song", "Name", "Stored", "Measured", "Difference", "/check"};
constexpr const char* kReportUnread = "This file could not be read (the run said why).";
// Counted files, songs, and songs (counted()).
constexpr const char* kReportTotals = "%s, %s; %s whose stored length is missing or more than a second off.";
// A stored length against what was found (length_agreement.h), in the
// order of Agreement.
constexpr const char* kReportAgreements[] = {"agrees", "none stored", "cuts the music short",
                                             "far from the end or any pass", "unsure: what running found is not certain"};
// Counted songs needing a look, missing, unsure.
constexpr const char* kReportLooks = "%s to look at (the stored length cuts the music short or is far from any pass); "
                                     "%s without a stored length; %s whose result is unsure.";
constexpr const char* kReportIndexColumns[] = {"File",   "Songs",       "Cut short", "Far", "Unsure",
                                               "None stored", "Warnings", "Off by"};
// The index's groups, in their order, and a group's row (its name,
// counted files); the controls the page's script adds.
constexpr const char* kReportGroups[] = {"Stored lengths that cut the music short",
                                         "Stored lengths far from any pass",
                                         "Results that are not certain",
                                         "Not read, results incomplete, or warnings that players mind",
                                         "Nothing to look at"};
constexpr const char* kReportGroup = "%s: %s";
constexpr const char* kReportSort = "Sort:";
constexpr const char* kReportShow = "Show:";
constexpr const char* kReportSortRank = "by group, the furthest off first";
constexpr const char* kReportSortName = "by name";
constexpr const char* kReportSortOrder = "in the order of the run";
constexpr const char* kReportIndexNote =
    "Files in groups, the most urgent first; in each, the one whose song is furthest off first (Off by: the music "
    "a stored length cuts, or how far it is from the nearest length that agrees).";
constexpr const char* kReportWarnings = "The reader warns:";
constexpr const char* kReportUnreadShort = "not read";
constexpr const char* kReportTitle = "AY files: lengths, checks and pictures";
constexpr const char* kReportNotHtml =
    "vortil: /report writes an HTML page first: vortil /report OUT.html NAME... (%s does not end in .html or .htm)\n";
constexpr const char* kReportNoFiles = "vortil: /report needs the files to report on: vortil /report OUT.html NAME...\n";
constexpr const char* kReportNotWritten = "vortil: %s: report not written: %s\n";  // path, reason
constexpr const char* kReportPageIsInput =
    "vortil: %s: report not written: it is also one of the files to report on\n";  // path
constexpr const char* kReportPageIsSource =
    "vortil: %s: report not written: it is also a file of earlier results (/from=)\n";  // path
constexpr const char* kReportWritten = "vortil: %s: %s, %s\n";  // page, counted files and songs
// /report /from=FILE: the page made from the records of earlier runs.
constexpr const char* kReportFromTitle = "AY files: lengths and checks from earlier runs";
// The sources named, as a list ("m.json, c.json"; standard input as "-").
constexpr const char* kReportFromNote =
    "These results come from earlier runs (/measure /json and /check /json: %s); no song was run for this "
    "page.";
constexpr const char* kReportFromStdin = "standard input";
constexpr const char* kReportFromEmpty = "vortil: %s: the earlier results name no file\n";  // the sources
constexpr const char* kReportNoPictures =
    "No pictures: the results come from earlier runs, and pictures are drawn only when /report runs the songs.";
constexpr const char* kReportNotMeasured = "not measured: no /measure record";
constexpr const char* kReportNotChecked = "no /check record";
constexpr const char* kReportRecordsIncomplete = "results incomplete";
constexpr const char* kReportRecordProblems = "What the earlier runs' records lack or could not give:";
constexpr const char* kReportInterrupted =
    "Interrupted: this page has the %s done of %zu; the rest were not reached.";  // counted files, all files
// Why a file's results are not (all) on the page, in its section, at the
// page's top and on standard error after "vortil: FILE: ".
constexpr const char* kRecordNoMeasure = "no /measure /json record of it";
constexpr const char* kRecordNoCheck = "no /check /json record of it";
constexpr const char* kRecordNone = "no record of it in the earlier runs";
constexpr const char* kRecordEarlierError = "the earlier run could not read it: %s";  // its reason
constexpr const char* kRecordOtherSongs =
    "its %s record does not match the file as it is now (%s there, %zu here): it changed since";  // run, counted, n
constexpr const char* kRecordOtherName =
    "its %s record does not match the file as it is now (song %zu is named %s there): it changed since";
constexpr const char* kRecordLine = "%s, line %zu: %s";  // source, line, why
constexpr const char* kRecordSaid = "vortil: %s\n";
// Why a line is no record (kRecordLine's why).
constexpr const char* kRecordNotJson = "not valid JSON (at byte %zu)";
constexpr const char* kRecordTrailing = "not valid JSON (something follows the record at byte %zu)";
constexpr const char* kRecordTwice = "not a record: the key %s is given twice";
constexpr const char* kRecordNotOne = "not a record of /measure /json or /check /json";
constexpr const char* kRecordBadSong = "not a record of /measure /json or /check /json: song %zu: its \"%s\" is missing or wrong";
constexpr const char* kRecordNoReason = "no reason given";
constexpr const char* kRecordTooMany = "not a record: more than %zu values on one line";  // the most
constexpr const char* kRecordNulName =
    "not a record: its \"file\" holds a NUL byte (\\u0000), and no file's name can";
constexpr const char* kReportFromUnread = "vortil: %s: the earlier results cannot be read: %s\n";  // source, reason
constexpr const char* kReportFromFileProblem = "vortil: %s: %s\n";  // file, what is wrong with its records
constexpr const char* kReportInterruptedSaid =
    "vortil: %s: interrupted: the page has the %s done of %zu\n";  // page, counted files, all files
constexpr const char* kReportInterruptedNone = "vortil: %s: interrupted before any file was done: no page written\n";
constexpr const char* kReportBudgetUnused = "vortil: warning: /budget=N has no use with /from=FILE: no song runs; it is ignored\n";
// What measuring found where a song ran out of CPU time in an earlier
// run, whose budget the record does not give.
constexpr const char* kHeardBudgetEarlier = "neither loops nor ends within the earlier run's budget (%s run)";
constexpr const char* kNoSuggestion = "; no length to suggest\n";
// Each field name of the JSON documents, once: the formats below are made
// of them, and the reader of earlier runs (/report /from) looks fields up
// by them (msg::field).
#define VORTIL_JSON_FORMAT "format"
#define VORTIL_JSON_FILE "file"
#define VORTIL_JSON_SONGS "songs"
#define VORTIL_JSON_ERROR "error"
#define VORTIL_JSON_SONG "song"
#define VORTIL_JSON_NAME "name"
#define VORTIL_JSON_HEARD "heard"
#define VORTIL_JSON_LOOP_START "loop_start"
#define VORTIL_JSON_LOOP_FRAMES "loop_frames"
#define VORTIL_JSON_PERIODS "periods"
#define VORTIL_JSON_CERTAIN "certain"
#define VORTIL_JSON_END_FRAME "end_frame"
#define VORTIL_JSON_SUGGESTED_FRAMES "suggested_frames"
#define VORTIL_JSON_FADE_FRAMES "fade_frames"
#define VORTIL_JSON_FRAMES_RUN "frames_run"
#define VORTIL_JSON_LOOP_EXACT_FROM "loop_exact_from"
#define VORTIL_JSON_HELD_TONE "held_tone"
#define VORTIL_JSON_NEAR_PERCENT "near_percent"
#define VORTIL_JSON_FRAMES_EACH "frames_each"
#define VORTIL_JSON_ERRORS "errors"
#define VORTIL_JSON_WARNINGS "warnings"
#define VORTIL_JSON_NOTES "notes"
#define VORTIL_JSON_SOUND "sound"
#define VORTIL_JSON_FIRST_SOUND_FRAME "first_sound_frame"
#define VORTIL_JSON_FINDINGS "findings"
#define VORTIL_JSON_LEVEL "level"
#define VORTIL_JSON_TEXT "text"
#define VORTIL_KEY(F) "\"" VORTIL_JSON_##F "\":"  // a field's name as its key: VORTIL_KEY(SONG)
namespace field {
constexpr const char* kFormat = VORTIL_JSON_FORMAT;
constexpr const char* kFile = VORTIL_JSON_FILE;
constexpr const char* kSongs = VORTIL_JSON_SONGS;
constexpr const char* kError = VORTIL_JSON_ERROR;
constexpr const char* kSong = VORTIL_JSON_SONG;
constexpr const char* kName = VORTIL_JSON_NAME;
constexpr const char* kHeard = VORTIL_JSON_HEARD;
constexpr const char* kLoopStart = VORTIL_JSON_LOOP_START;
constexpr const char* kLoopFrames = VORTIL_JSON_LOOP_FRAMES;
constexpr const char* kPeriods = VORTIL_JSON_PERIODS;
constexpr const char* kCertain = VORTIL_JSON_CERTAIN;
constexpr const char* kEndFrame = VORTIL_JSON_END_FRAME;
constexpr const char* kSuggestedFrames = VORTIL_JSON_SUGGESTED_FRAMES;
constexpr const char* kFadeFrames = VORTIL_JSON_FADE_FRAMES;
constexpr const char* kFramesRun = VORTIL_JSON_FRAMES_RUN;
constexpr const char* kLoopExactFrom = VORTIL_JSON_LOOP_EXACT_FROM;
constexpr const char* kHeldTone = VORTIL_JSON_HELD_TONE;
constexpr const char* kNearPercent = VORTIL_JSON_NEAR_PERCENT;
constexpr const char* kFramesEach = VORTIL_JSON_FRAMES_EACH;
constexpr const char* kErrors = VORTIL_JSON_ERRORS;
constexpr const char* kWarnings = VORTIL_JSON_WARNINGS;
constexpr const char* kNotes = VORTIL_JSON_NOTES;
constexpr const char* kSound = VORTIL_JSON_SOUND;
constexpr const char* kFirstSoundFrame = VORTIL_JSON_FIRST_SOUND_FRAME;
constexpr const char* kFindings = VORTIL_JSON_FINDINGS;
constexpr const char* kLevel = VORTIL_JSON_LEVEL;
constexpr const char* kText = VORTIL_JSON_TEXT;
}  // namespace field
// /measure /json: one document per file, on one line.
constexpr const char* kJsonFile = "{" VORTIL_KEY(FORMAT) "1," VORTIL_KEY(FILE) "%s," VORTIL_KEY(SONGS) "[";
constexpr const char* kJsonSong =
    "%s{" VORTIL_KEY(SONG) "%d," VORTIL_KEY(NAME) "%s," VORTIL_KEY(HEARD) "\"%s\"," VORTIL_KEY(LOOP_START) "%s,"
    VORTIL_KEY(LOOP_FRAMES) "%s," VORTIL_KEY(PERIODS) "%s," VORTIL_KEY(CERTAIN) "%s," VORTIL_KEY(END_FRAME) "%s,"
    VORTIL_KEY(SUGGESTED_FRAMES) "%s," VORTIL_KEY(FADE_FRAMES) "%s," VORTIL_KEY(FRAMES_RUN) "%ld%s}";
// Fields of kJsonSong only where they apply: the frame a loop repeats to
// the frame from, when its sound moved the start earlier; an end that is
// a tone held.
constexpr const char* kJsonLoopExactFrom = "," VORTIL_KEY(LOOP_EXACT_FROM) "%ld";
constexpr const char* kJsonHeldTone = "," VORTIL_KEY(HELD_TONE) "true";
constexpr const char* kJsonNearPercent = "," VORTIL_KEY(NEAR_PERCENT) "%ld";  // a loop heard nearly: its frames alike
constexpr const char* kJsonFileEnd = "]}\n";
// /measure, /check and /info with /json: a file that was not run or read
// (file, why), on its own line in the place of its document.
constexpr const char* kJsonFileError = "{" VORTIL_KEY(FORMAT) "1," VORTIL_KEY(FILE) "%s," VORTIL_KEY(ERROR) "%s}\n";
// The listing of a song whose length was measured.
constexpr const char* kListMeasured = "MEASURED: %s\n";
// Unpack's remark beside a song that has no length.
constexpr const char* kRemarkMeasured = "Measured by running it: %s; songlen=%s would give that length.";
// /check (standard output): per finding one line after the song label.
// Errors: players fail on the song. Warnings: they play it, but not as it
// was likely meant. Notes (shown with /verbose, or for a song that makes no
// sound at all): what its code does that players do not follow, which
// changes nothing a listener hears.
// A finding's level, by its word: the same in lines, JSON and the page.
constexpr const char* kLevelError = "error";
constexpr const char* kLevelWarning = "warning";
constexpr const char* kLevelNote = "note";
constexpr const char* kCheckFinding = "%s: %s\n";  // the level's word, the finding
// The file, its counted songs, the time each ran, then the findings by level.
constexpr const char* kCheckSummary = "%s: %s run for %s each: %d errors, %d warnings\n";
constexpr const char* kCheckSummaryNotes = "%s: %s run for %s each: %d errors, %d warnings, %d notes%s\n";
constexpr const char* kCheckNotesHidden = " (/verbose shows them)";
// /check /json: one document per file, on one line, every finding in it.
constexpr const char* kCheckJsonFile =
    "{" VORTIL_KEY(FORMAT) "1," VORTIL_KEY(FILE) "%s," VORTIL_KEY(FRAMES_EACH) "%ld," VORTIL_KEY(ERRORS) "%d,"
    VORTIL_KEY(WARNINGS) "%d," VORTIL_KEY(NOTES) "%d," VORTIL_KEY(SONGS) "[";
constexpr const char* kCheckJsonSong =
    "%s{" VORTIL_KEY(SONG) "%d," VORTIL_KEY(NAME) "%s," VORTIL_KEY(SOUND) "%s," VORTIL_KEY(FIRST_SOUND_FRAME) "%s,"
    VORTIL_KEY(FRAMES_RUN) "%ld," VORTIL_KEY(FINDINGS) "[";
constexpr const char* kCheckJsonFinding = "%s{" VORTIL_KEY(LEVEL) "\"%s\"," VORTIL_KEY(TEXT) "%s}";
constexpr const char* kCheckJsonSongEnd = "]}";
constexpr const char* kFindFetch =
    "fetches code at 0x%04X, which no block loads and the song does not write (players give 0x%02X there); %s";
constexpr const char* kFindFetchMore = "; it fetches code at other such addresses too";
constexpr const char* kReachRunOn = "reached by running on from 0x%04X";
constexpr const char* kReachCall = "reached by CALL from 0x%04X";
constexpr const char* kReachRst = "reached by RST from 0x%04X";
constexpr const char* kReachJump = "reached by JP from 0x%04X";
constexpr const char* kReachJumpIndirect = "reached by JP (HL), (IX) or (IY) from 0x%04X";
constexpr const char* kReachJumpRelative = "reached by JR or DJNZ from 0x%04X";
constexpr const char* kReachReturn = "reached by a return at 0x%04X (the address came from the stack)";
constexpr const char* kReachInterrupt = "reached by the interrupt (IM 2, its vector at 0x%04X)";
constexpr const char* kFindInitMissing =
    "init (0x%04X) lies where no block loads (players give 0x%02X there): the player's call of init runs none of the song's code";
constexpr const char* kFindInterruptMissing =
    "the interrupt routine (0x%04X) lies where no block loads (players give 0x%02X there): the player calls it every frame";
constexpr const char* kFindInitSlides =
    "init (0x%04X) lies where no block loads: the player's call runs on through the 0x00 (NOP) players give there "
    "into the song's code at 0x%04X";
constexpr const char* kFindLostData =
    "reads data at 0x%04X-0x%04X (%ld addresses) where no block loads, first at 0x%04X by the instruction at 0x%04X in "
    "frame %ld; players give 0x00 there: %s";
constexpr const char* kLostPastBlock = "right past the end of the block at 0x%04X (it ends at 0x%04X), as if it were cut short";
constexpr const char* kLostByPointers = "where the song's own pointers lead, as if a block were missing";
constexpr const char* kLostInOtherSong = "; the file holds bytes for %ld of them that this song does not load: song %d loads them";
constexpr const char* kLostRunOn =
    "; the file holds bytes for %ld of them that this song does not load: the bytes of the block at 0x%04X run on "
    "there in the file, past its length, and nothing else of the file uses them";
constexpr const char* kFindRomCode =
    "runs code at 0x%04X, where the Spectrum's ROM would be, which no block loads (players give 0xFF there, RST 38h, "
    "and no ROM: it runs on through them to 0x4000, none of the song's code); %s";
constexpr const char* kSilentBecause = "; %s";
constexpr const char* kSilentInit = "init runs none of the song's code";
constexpr const char* kSilentInterrupt = "the interrupt routine runs none of the song's code";
constexpr const char* kSilentHalt = "the song halts with interrupts off";
constexpr const char* kSilentInitRuns = "init has not returned, so players never call the interrupt routine";
constexpr const char* kSilentLost = "its data lies where no block loads";
constexpr const char* kSilentStack = "the stack overwrote its code";
constexpr const char* kSilentNothing = "its code runs but gives no AY channel volume with tone or noise, and no beeper edge";
constexpr const char* kFindHalt =
    "halts at 0x%04X with interrupts off in frame %ld (%s): players stay halted there, and the song stops";
constexpr const char* kFindStack =
    "the stack (0x%04X) grows down into the bytes of the block at 0x%04X: its first push overwrites them";
constexpr const char* kFindStackOverSong =
    "the stack players give (0x%04X) overwrites code the block at 0x%04X loads, and the song then runs it "
    "(0x%04X, in the instruction at 0x%04X)";
constexpr const char* kFindPort = "writes 0x%02X to port 0x%04X, which no player decodes (first in frame %ld); players ignore it";
constexpr const char* kFindPortMore = "; it writes to other such ports too";
constexpr const char* kFindInitRuns =
    "init (0x%04X) has not returned after %s: players call the interrupt routine (0x%04X) only once it does";
constexpr const char* kFindSilent = "no sound in its first %s (no AY channel with volume and tone or noise, no beeper)";
constexpr const char* kFindOnlyClick =
    "no sound in its first %s but a click: only frame %ld makes any (a frame is 1/50 s), no music";
constexpr const char* kFindWhisper =
    "no sound in its first %s that a listener hears: its loudest is volume %d of 15, 39 dB or more below the chip's "
    "full volume";
constexpr const char* kFindUnchosenWrite =
    "writes to the AY chip before it chooses a register: a chip just powered up writes whichever register it "
    "happens to hold, and Game Music Emu, which leaves that register unset, may stop the whole player on it";
// A tone held from the first frames in every song of a file: frame, its
// time, the time run, kFindHeldOnly or kFindHeldEvery, the routine.
constexpr const char* kFindHeldTone =
    "holds one tone, unchanged from frame %ld (%s) to the end of the %s run, %s: no music plays; the interrupt "
    "routine (0x%04X) that players call every frame is likely not the song's player: is its address right?";
constexpr const char* kFindHeldOnly = "and it is the file's only song";
constexpr const char* kFindHeldEvery = "as every song of the file does";
constexpr const char* kFindLateSound = "no sound in its first %s: players play nothing before frame %ld";
// /fill (standard output): per song one line after the song label: what
// running it found and what became of its length field.
constexpr const char* kFillSet = "%s; length set to %s\n";                  // heard, length
constexpr const char* kFillChanged = "%s; length changed from %s to %s\n";  // heard, stored, length
constexpr const char* kFillSame = "%s; length %s kept: it is the one measured\n";
constexpr const char* kFillNoSuggestion = "%s; no length to suggest: it stays %s\n";  // heard, stored
constexpr const char* kFillNotWritten = "%s; length %s not set: the file was not written\n";
constexpr const char* kFillFadeSet = "; fade set to %s\n";  // replaces the line's end: a loop's fade, where it was 0
constexpr const char* kFillNotRun = "length %s stored: not run (/all runs it)\n";
constexpr const char* kFillShared = "shares its data record with song %d: its length is that song's\n";
constexpr const char* kFillOverlaps =
    "its length field (byte %ld) is also part of other bytes of the file: not run, nothing set\n";
// /fill (standard error, after "vortil: FILE: ").
constexpr const char* kFillNoName = "vortil: /fill needs the name of an AY file: vortil /fill [/all] FILE.ay...\n";
constexpr const char* kFillDamaged =
    "not filled: it is damaged, and reading it means salvaging it (see the warnings above); it is left as it is";
// A file whose only damage is blocks cut at its end (file, what was cut).
constexpr const char* kFillCutAtEnd =
    "vortil: %s: note: %s there, as this run did: filled as they play it (/info lists its blocks)\n";
constexpr const char* kFillOneBlockCut = "a block runs past the end of the file, and players cut it";
constexpr const char* kFillBlocksCut = "%zu blocks run past the end of the file, and players cut them";
constexpr const char* kFillFileChanged = "changed while its songs ran: it is left as it is";
constexpr const char* kFillCantWrite = "cannot be written (%s): it is left as it is";
constexpr const char* kFillReadOnly = "has no write permission: it is left as it is";
constexpr const char* kFillOwnerNotKept = "vortil: %s: note: its owner and group could not be kept: the filled file is yours\n";
constexpr const char* kFillOtherNames = "vortil: %s: note: its other names (hard links: %llu) keep the old bytes\n";

// ---- Mistakes said where they are made ------------------------------------
// Description lines that carry nothing although they begin with a keyword
// (warnings, after "path:line: warning: ").
constexpr const char* kWarnNoValue = "%s has no value; the line is ignored";
constexpr const char* kWarnNewsongNoValue = "newsong has no value, so no song begins here; the line is ignored";
constexpr const char* kWarnNoEquals =
    "%s has no \"=\" after it, so the line is ignored (write %s=..., or begin a remark with \";\")";
// Song checks once the code files are sized (at the song's newsong line;
// the address 0 at the line that wrote it).
constexpr const char* kWarnZeroAddress = "block %d of song %d has address 0, written here, and address 0 means \"not loaded\"";
// "song 3", "songs 0 to 2": the songs whose init one line set.
constexpr const char* kWarnInitNowhere =
    "%s: init (0x%04X) lies where no block of the song loads: the player's call of init runs none of its code";
constexpr const char* kWarnInterruptNowhere =
    "song %d: the interrupt routine (0x%04X) lies where no block of the song loads: unless init puts code there, "
    "the player calls none of the song's code each frame";
constexpr const char* kWarnStackInBlock =
    "song %d: the stack (0x%04X) grows down into block %d (at 0x%04X): the player's first push overwrites its bytes";
// A code file that cannot be opened: notes after "File %s not present"
// (standard error, after "path:line: note: ").
constexpr const char* kNoteAt = "%s:%lu: note: %s\n";  // description, line, note
constexpr const char* kNoteLookedForRelative =
    "%s, named here, was looked for as %s: code file names are relative to the working directory (%s)%s";
constexpr const char* kNoteNotDescriptionFolder = ", not to the description's folder";
constexpr const char* kNoteLookedFor = "%s, named here, was looked for at that path";
constexpr const char* kNoteOtherCase = "did you mean %s? That file is there (letter case counts)";
constexpr const char* kNoteNearName = "did you mean %s? That file is there";
constexpr const char* kNoteBesideDescription =
    "did you mean %s? That file is there, beside the description";
// The command line (standard error).
constexpr const char* kUnknownOption = "vortil: warning: unknown option %s; it is ignored\n";
constexpr const char* kUnknownOptionNear = "vortil: warning: unknown option %s; did you mean %s?\n";
constexpr const char* kMistypedMode = "vortil: unknown option %s; did you mean %s? Nothing was done\n";
constexpr const char* kModesConflict = "vortil: %s and %s cannot run together; nothing was done\n";
constexpr const char* kNoForm = "vortil: warning: %s has no form for %s; it is ignored\n";  // the option, the mode
constexpr const char* kOptionUnused = "vortil: warning: %s has no use in %s; it is ignored\n";  // the option, the mode
// An option that goes with one mode, which was not given (the option, the mode).
constexpr const char* kGoesWith = "vortil: warning: %s goes with %s; it is ignored\n";
// Options but no name: a build has no description to read, and an empty
// name is never printed as one.
constexpr const char* kBuildNoName = "vortil: a build needs the name of a description: vortil NAME (reads NAME.ini, makes NAME.ay)\n";
constexpr const char* kStrictWarnings = "vortil: %s was written with %d warning(s); /strict makes that status 1\n";
constexpr const char* kTextOptionEmpty = "vortil: %s names no %s: write %s; nothing was done\n";  // option, what, shape
constexpr const char* kBadOptionValue = "vortil: %s: the value must be a whole number from %u to %u; nothing was done\n";
constexpr const char* kNoSuchPath = "vortil: warning: %s is no option, and there is no description %s; it is ignored\n";
// After the usage text of a run without arguments (standard error).
constexpr const char* kUsageMore = "vortil: every mode and option: vortil --help; the manual: man vortil\n";
// -h and --help (standard output), after the title line: the usage lines
// and the option list come from the command line's rows, between these.
constexpr const char* kHelpUsage = "Usage:\n";
constexpr const char* kHelpModes[] = {
    "\n",
    "The two modes:\n",
    "  Build: NAME.ini is read and NAME.ay written; NAME's extension is dropped\n",
    "  (GAME1, GAME1.INI and GAME1.txt all mean GAME1.ini). Code file names in\n",
    "  the description are relative to the working directory.\n",
    "  Unpack: NAME.ay is read and NAME.ini, NAME-1.bin, NAME-2.bin, ... are\n",
    "  written, so that \"vortil NAME\" builds it again; nothing is overwritten.\n",
    "/measure and /check take AY files (NAME.ay) and descriptions (other NAMEs).\n",
    "\n",
    "Options (\"/\" or \"-\" and a name in any letter case, anywhere on the line):\n",
};
constexpr const char* kHelpEnd[] = {
    "\n",
    "Exit status: 0 done; 1 the usage text, or /check (or /strict) found\n",
    "warnings; 2 failed.\n",
    "Warnings and notes go to standard error, with the description's line.\n",
    "The manual: man vortil; the whole language and its common mistakes in\n",
    "README.md of the source tree.\n",
};

// ---- Archives: damaged files salvaged, bytes no song loads kept, /info, -----
// ---- several files in one run --------------------------------------------
// What the AY reader does with a damaged song (warnings, after the file's name).
constexpr const char* kAySongDropped = "song %d%s was dropped, as players cannot load it: %s";  // number, " \"name\"", why
constexpr const char* kAyNameDropped = "the name of song %d was dropped, the song is kept: %s";  // number, why
// The listing's line for a file that keepfile copies (after its line above).
constexpr const char* kListKept = "%03d:%s - KEPT\n";
// What unpack keeps or gives up.
constexpr const char* kUnpackRunDropped =
    "1 run of bytes that no block loads was dropped (%s at byte %ld): the 128 code files a description can name go "
    "to the blocks players load first";  // "N bytes", where
constexpr const char* kUnpackRunsDropped =
    "%d runs of bytes that no block loads were dropped (%s, the first at byte %ld): the 128 code files a "
    "description can name go to the blocks players load first";  // runs, "N bytes", where
constexpr const char* kBytes = "%ld bytes";
constexpr const char* kOneByte = "1 byte";
constexpr const char* kUnpackFirstSongDropped =
    "the first song is %d, which was dropped: the description starts with song 0";
// Remarks in the description unpack writes.
constexpr const char* kRemarkKept = "%s at byte %ld of the AY file that no song loads, kept as they are.";  // "N bytes"
constexpr const char* kRemarkKeptText = "%s at byte %ld of the AY file that no song loads, kept as they are: the text %s";
constexpr const char* kRemarkKeptSection = "Bytes of the AY file that no song loads, kept as they are.";
constexpr const char* kRemarkSongMoved = "Song %d of the AY file (the songs players cannot load were dropped).";
// Several files in one run (/unpack, /info): the summary on standard error.
constexpr const char* kBatchSummary = "vortil: %zu files: %zu %s, %zu failed\n";  // files, done, what was done, failed
constexpr const char* kBatchUnpacked = "unpacked";
constexpr const char* kBatchListed = "listed";
// /info (standard output): what an AY file holds, without writing anything.
constexpr const char* kInfoNoName = "vortil: /info needs the name of an AY file: vortil /info FILE.ay...\n";
constexpr const char* kInfoFile = "%s\n";
constexpr const char* kInfoSize = "  size: %ld bytes\n";
constexpr const char* kInfoAuthor = "  author: %s\n";
constexpr const char* kInfoMisc = "  misc: %s\n";
constexpr const char* kInfoVersions = "  file version: %u\n  player version: %u\n";
constexpr const char* kInfoSongs = "  songs: %zu\n  start song: %u\n";
constexpr const char* kInfoSong = "  song %d: %s\n";
constexpr const char* kInfoDropped = "    dropped: players cannot load it (see the warnings)\n";
constexpr const char* kInfoLength = "    length: %s\n    fade: %s\n";
constexpr const char* kInfoRegisters = "    registers: high 0x%02X, low 0x%02X\n";
constexpr const char* kInfoStack = "    stack: 0x%04X\n";
constexpr const char* kInfoInit = "    init: 0x%04X\n";
constexpr const char* kInfoInitFirst = "    init: 0x0000 (players start at the first block, 0x%04X)\n";
constexpr const char* kInfoInterrupt = "    interrupt: 0x%04X\n";
constexpr const char* kInfoBlock = "    block %d: address 0x%04X, %s at byte %ld\n";  // "N bytes"
constexpr const char* kInfoBlockCut = "    block %d: address 0x%04X, %s at byte %ld, players load %u\n";
constexpr const char* kInfoBlockNoBytes = "    block %d: address 0x%04X, %s, pointer 0: players load nothing\n";
constexpr const char* kInfoMoreBlocks = "    block 17 and later: not read\n";
constexpr const char* kInfoNoBlocks = "    blocks: none\n";
constexpr const char* kInfoUnreached = "  unreached: %s at byte %ld\n";  // "N bytes"
constexpr const char* kInfoUnreachedText = "  unreached: %s at byte %ld: %s\n";
constexpr const char* kInfoWarning = "  warning: %s\n";
// /info /json: one document per file, on one line.
constexpr const char* kInfoJsonFile =
    "{\"format\":1,\"file\":%s,\"size\":%ld,\"author\":%s,\"misc\":%s,\"file_version\":%u,\"player_version\":%u,"
    "\"first_song\":%u,\"songs\":[";
constexpr const char* kInfoJsonDropped = "%s{\"song\":%d,\"name\":%s,\"dropped\":true}";
constexpr const char* kInfoJsonSong =
    "%s{\"song\":%d,\"name\":%s,\"dropped\":false,\"length_frames\":%u,\"fade_frames\":%u,"
    "\"high_register\":%u,\"low_register\":%u,\"stack\":%u,\"init\":%u,\"interrupt\":%u,"
    "\"more_blocks\":%s,\"blocks\":[";
constexpr const char* kInfoJsonBlock = "%s{\"address\":%u,\"length\":%u,\"at\":%s,\"loaded\":%u}";
constexpr const char* kInfoJsonSongEnd = "]}";
constexpr const char* kInfoJsonUnreached = "],\"unreached\":[";
constexpr const char* kInfoJsonRun = "%s{\"at\":%ld,\"length\":%ld,\"text\":%s}";
constexpr const char* kInfoJsonWarnings = "],\"warnings\":[";
constexpr const char* kInfoJsonEnd = "]}\n";

// A message with its values filled in, for the texts above (format.h).
using vortil::format;

}  // namespace vortil::msg

#endif
