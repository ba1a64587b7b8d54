// Every text that VORTIL prints, kept in one place. The standard output
// texts are part of the tool's interface (build scripts match on them) and
// must not change; the standard error texts are our own diagnostics.
#ifndef VORTIL_MESSAGES_H
#define VORTIL_MESSAGES_H

namespace vortil::msg {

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
constexpr const char* kTooManyFiles = "EXTREMELY SERIOUS ERROR!!!!  Too many filenames!\n";
constexpr const char* kCantCreate = "Can't create file %s\n";
constexpr const char* kCantWrite = "Can't write file %s\n";
constexpr const char* kOverstretched1 = "VERY SERIOUS WARNING.\n";
constexpr const char* kOverstretched2 = "Relative Pointer Overstretched\n";

// Standard error.
constexpr const char* kOpenErrorPrefix = "Error:";          // for perror()
constexpr const char* kNotAFile = "Error:: Is a device or a socket, not a file\n";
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

}  // namespace vortil::msg

#endif
