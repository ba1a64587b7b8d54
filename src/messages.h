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
constexpr const char* kFaultAt = "%s:%lu: %s\n";            // description, line, reason
constexpr const char* kSystemError = "vortil: %s: %s\n";    // path, system text
constexpr const char* kNotWritten = "vortil: %s: not written: %s\n";
constexpr const char* kStdoutFailed = "vortil: cannot write standard output: %s\n";

// Why a description is faulty (after "path:line: ").
constexpr const char* kWhyBeforeNewsong = " comes before the first newsong";  // after the key
constexpr const char* kWhyTooLong = " value is longer than 199 characters";  // after the key
constexpr const char* kWhyTooManySongs = "more than 256 songs";
constexpr const char* kWhyTooManyFiles = "more than 128 different code files";
constexpr const char* kWhyNoSong = "the description has no newsong line";
constexpr const char* kWhyStartSong = "startsong names song %d, but the last song is %d";
constexpr const char* kWhyUnreadable = "cannot be read: ";
constexpr const char* kWhyNotALength = " is not a length (frames, or M:SS or M:SS.CC)";  // after key, value
constexpr const char* kWhyLengthTooLong = " is longer than 65535 frames (21:50.70)";
constexpr const char* kWhyNotAByte = " is not a number from 0 to 255";

}  // namespace vortil::msg

#endif
