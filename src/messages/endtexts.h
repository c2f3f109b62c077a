// Every word with which a program of the tree tells how a run ended, beside
// its screen: each text once, for the hosted line on standard error and the
// DOS program's note alike. Kept hidden (common/hiddentext.h), as the
// catalogue keeps its texts scrambled. Only the build that puts a text out
// keeps it: a text no one refers to takes no room.
#pragma once

#include "common/hiddentext.h"

namespace endtexts {

inline constexpr auto kProgramName = Hide("rotline: ");

// The position in the list, after the line was written.
inline constexpr auto kIndexNotStored =
    Hide("the line was written, but its position in the list could not be stored");
inline constexpr auto kIndexStoredBut =
    Hide("the line was written and its position in the list stored in ");
inline constexpr auto kSameLineNext = Hide("; the next run writes the same line again");
inline constexpr auto kBrokenOff =
    Hide("broken off after the line was written; its position in the list ");
inline constexpr auto kWasStored = Hide("was stored in ");
inline constexpr auto kCouldNotBeStoredIn = Hide("could not be stored in ");
inline constexpr auto kButItsDirectory = Hide(", but its directory could not be synced to disk");
inline constexpr auto kButItsFolder = Hide(", but its folder could not be synced to disk");
inline constexpr auto kOwnFileUnknown = Hide("the program's own file, which is not known");
inline constexpr auto kCopyAdvice = Hide(" (make a writable copy: install -m 755 ");
inline constexpr auto kCopyAdviceTail = Hide(" ~/rotline/)");
inline constexpr auto kCopyAdviceWindows =
    Hide(" (make a writable copy in a folder of your own: copy \"");
inline constexpr auto kCopyAdviceWindowsTail = Hide("\" %USERPROFILE%\\rotline\\)");

// The target's text field.
inline constexpr auto kFieldLead = Hide("the text field of ");
inline constexpr auto kFieldMayBeDamaged = Hide(" may be damaged");

// The steps on a file.
inline constexpr auto kCannotOpen = Hide("cannot open ");
inline constexpr auto kCannotRead = Hide("cannot read ");
inline constexpr auto kCannotLock = Hide("cannot lock the record of ");
inline constexpr auto kCannotSeek = Hide("cannot position in ");
inline constexpr auto kCannotWrite = Hide("cannot write ");
inline constexpr auto kCannotClose = Hide("cannot close ");
inline constexpr auto kCannotFind = Hide("cannot find ");
inline constexpr auto kCannotUpdate = Hide("cannot update ");
inline constexpr auto kCannotWriteOutput = Hide("cannot write to standard output: ");
inline constexpr auto kCannotWriteScreen = Hide("cannot write the screen to standard output: ");

// What the program found.
inline constexpr auto kTailTooLong =
    Hide("the arguments are too long: a command line holds at most ");
inline constexpr auto kCharacters = Hide(" characters");
inline constexpr auto kInvalidArgument = Hide("invalid argument '");
inline constexpr auto kIndexRange =
    Hide("' (the index of a line is 1..32766, or $ and hex digits)");
inline constexpr auto kNoUsableLine = Hide("no usable line in ");
inline constexpr auto kSkippedLines =
    Hide(" (lines that are empty or begin with ; or a blank are skipped)");
inline constexpr auto kTheDirectory = Hide("the directory ");
inline constexpr auto kTheFolder = Hide("the folder ");
inline constexpr auto kDoesNotExist = Hide(" does not exist");
inline constexpr auto kSeveralNames = Hide(" (names that differ from it only in case: ");
inline constexpr auto kVariable = Hide("the environment variable ");
inline constexpr auto kNotSet = Hide(" is not set; it names the directory that holds it");
inline constexpr auto kNotSetFolder = Hide(" is not set; it names the folder that holds it");
inline constexpr auto kPathIs = Hide("its path is ");
inline constexpr auto kPathLonger = Hide(" characters, longer than the ");
inline constexpr auto kPathTaken = Hide(" a path may have");
inline constexpr auto kItIs = Hide("it is ");
inline constexpr auto kTooShort = Hide(" bytes, too short for a record of ");
inline constexpr auto kVersionIs = Hide("its record's version is ");
inline constexpr auto kLowestTaken = Hide(", below the lowest taken, ");
inline constexpr auto kLockedByOther = Hide("its record is locked by another program (waited ");
inline constexpr auto kSeconds = Hide(" s)");
inline constexpr auto kEndedWith = Hide("ended with exit code ");

// Why: the PC's own refusals, and the reasons no system gives words for.
inline constexpr auto kIsDirectory = Hide("it is a directory");
inline constexpr auto kIsFolder = Hide("it is a folder");
inline constexpr auto kNotRegular = Hide("it is not a regular file");
inline constexpr auto kIsReadOnly = Hide("it is read-only");
inline constexpr auto kIsOwnFile = Hide("it is this program's own file");
inline constexpr auto kLockedByAnother = Hide("it is locked by another program");
inline constexpr auto kHeldByAnother = Hide("another program holds the record");
inline constexpr auto kFailed = Hide(" failed: ");
inline constexpr auto kDosError = Hide("DOS error ");
inline constexpr auto kFunctionUnsupported = Hide("the function is not supported");
inline constexpr auto kNoPlace = Hide("no place for the position in this file");
inline constexpr auto kInvalidAccessMode = Hide("invalid access mode");
inline constexpr auto kEndedEarly = Hide("the file ended early");
inline constexpr auto kDiskFull = Hide("the disk is full");
inline constexpr auto kNotOpen = Hide("the file is not open");
inline constexpr auto kFileNotFound = Hide("file not found");
inline constexpr auto kPathNotFound = Hide("path not found");
inline constexpr auto kAccessDenied = Hide("access denied");
inline constexpr auto kWriteProtected = Hide("the disk is write-protected");
inline constexpr auto kCriticalError = Hide("critical error ");
// Beside the system's own words where they do not say what the user meets.
inline constexpr auto kOverSizeLimit = Hide(" (over the file-size limit, ulimit -f)");
inline constexpr auto kWouldBlock = Hide(" (a pipe or device that does not wait, and is full)");

// The running program's own file.
inline constexpr auto kNotIdentified = Hide("the running executable could not be identified");
inline constexpr auto kReplaced = Hide("the executable was replaced during the run");
inline constexpr auto kItsDirectory = Hide("its directory ");
inline constexpr auto kItsFolder = Hide("its folder ");
inline constexpr auto kNotWritable = Hide(" is not writable");
inline constexpr auto kOwnerLost = Hide("a new copy of it could not keep its owner and group");
inline constexpr auto kAccessListLost = Hide("a new copy of it could not keep its ACL");
inline constexpr auto kAttributesLost =
    Hide("a new copy of it could not keep its extended attributes");
inline constexpr auto kCapabilitiesLost = Hide("a new copy of it could not keep its capabilities");
inline constexpr auto kSizeLimit = Hide("its new copy is over ulimit -f");
inline constexpr auto kBusy = Hide("another run is replacing it");
inline constexpr auto kPlaceTaken = Hide("its new copy's place is taken by another file");

} // namespace endtexts
