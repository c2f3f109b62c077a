#include "platform/hosted/endline.h"

#include <stddef.h>

#include "platform/hosted/numbers.h"
#include "platform/hosted/output.h"
#include "platform/pc/endrecord.h"
#include "platform/pc/files.h"
#include "platform/pc/host.h"
#include "platform/pc/video.h"

namespace {

// The words of the system the program runs on: Windows says "folder".
template <unsigned N, unsigned W>
void PutHostWords(TextSink* out, const HiddenText<N>& posix, const HiddenText<W>& windows) {
    if (kHostDialect == HostDialect::kWindows)
        PutHidden(out, windows);
    else
        PutHidden(out, posix);
}

// A table's entry: a number and its words.
struct Words {
    int number;
    // The count of characters in bytes. PutReason passes it on, so no terminating zero is needed.
    uint8_t length;
    // The longest text in the table, "no place for the position in this file", has 38 characters.
    // One of more than 39 would be written past the array, which a constant expression refuses to
    // compile.
    char bytes[39];
};

// Stores the text in its hidden form at compile time. Revealed is applied here and once more in
// PutHiddenBytes, so it has to be its own inverse for the words to come out plain.
constexpr Words Word(int number, const char* text) {
    Words words{number, 0, {}};
    for (; text[words.length] != 0; words.length++)
        words.bytes[words.length] = Revealed(text[words.length]);
    return words;
}

// The DOS results that the system has no words of its own for.
constexpr Words kDosResults[] = {
    Word(kDosInvalidFunction, "the function is not supported"),
    Word(kDosInvalidFormat, "no place for the position in this file"),
    Word(kDosInvalidAccess, "invalid access mode"),
    Word(kShortRead, "the file ended early"),
    Word(kShortWrite, "the disk is full"),
    Word(kFileNotOpen, "the file is not open"),
};

// The texts from here on are pieces joined around paths and numbers, and their outer blanks and
// punctuation belong to the sentence. kPathIs, 300, kPathLonger, 255 and kPathTaken give "its path
// is 300 characters, longer than the 255 a path may have". A changed piece must still fit its
// neighbours.
constexpr auto kProgramName = Hide("rotline: ");
constexpr auto kTailTooLong = Hide("the arguments are too long: a command line holds at most ");
constexpr auto kCharacters = Hide(" characters");
constexpr auto kCannotWriteOutput = Hide("cannot write to standard output: ");
constexpr auto kIndexStoredBut =
    Hide("the line was written and its position in the list stored in ");
constexpr auto kButItsDirectory = Hide(", but its directory could not be synced to disk");
constexpr auto kButItsFolder = Hide(", but its folder could not be synced to disk");
constexpr auto kFieldLead = Hide("; the text field of ");
constexpr auto kFieldMayBeDamaged = Hide(" may be damaged");
constexpr auto kSeveralNames = Hide(" (names that differ from it only in case: ");
constexpr auto kFailed = Hide(" failed: ");
constexpr auto kAccessListLost = Hide("a new copy of it could not keep its ACL");
constexpr auto kAttributesLost = Hide("a new copy of it could not keep its extended attributes");
constexpr auto kCapabilitiesLost = Hide("a new copy of it could not keep its capabilities");
constexpr auto kSizeLimit = Hide("its new copy is over ulimit -f");
constexpr auto kCannotWriteScreen = Hide("cannot write the screen to standard output: ");
constexpr auto kInvalidArgument = Hide("invalid argument '");
constexpr auto kIndexRange = Hide("' (the index of a line is 1..32766, or $ and hex digits)");
constexpr auto kNoUsableLine = Hide("no usable line in ");
constexpr auto kSkippedLines =
    Hide(" (lines that are empty or begin with ; or a blank are skipped)");
constexpr auto kIndexNotStored =
    Hide("the line was written, but its position in the list could not be stored in ");
constexpr auto kOwnFileUnknown = Hide("the program's own file, which is not known");
// breakline.cpp has a constant of its own with these words; a change here does not reach it.
constexpr auto kSameLineNext = Hide("; the next run writes the same line again");
constexpr auto kCopyAdvice = Hide(" (make a writable copy: install -m 755 ");
constexpr auto kCopyAdviceTail = Hide(" ~/rotline/)");
constexpr auto kCopyAdviceWindows = Hide(" (make a writable copy in a folder of your own: copy \"");
constexpr auto kCopyAdviceWindowsTail = Hide("\" %USERPROFILE%\\rotline\\)");
constexpr auto kEndedWith = Hide("ended with exit code ");
constexpr auto kDosError = Hide("DOS error ");

constexpr auto kCannotOpen = Hide("cannot open ");
constexpr auto kCannotRead = Hide("cannot read ");
constexpr auto kCannotLock = Hide("cannot lock the record of ");
constexpr auto kCannotSeek = Hide("cannot position in ");
constexpr auto kCannotWrite = Hide("cannot write ");
constexpr auto kCannotClose = Hide("cannot close ");
constexpr auto kCannotFind = Hide("cannot find ");
constexpr auto kCannotUpdate = Hide("cannot update ");

constexpr auto kTheDirectory = Hide("the directory ");
constexpr auto kTheFolder = Hide("the folder ");
constexpr auto kDoesNotExist = Hide(" does not exist");
constexpr auto kIsDirectory = Hide("it is a directory");
constexpr auto kIsFolder = Hide("it is a folder");
constexpr auto kNotRegular = Hide("it is not a regular file");
constexpr auto kIsReadOnly = Hide("it is read-only");
constexpr auto kIsOwnFile = Hide("it is this program's own file");
constexpr auto kVariable = Hide("the environment variable ");
constexpr auto kNotSet = Hide(" is not set; it names the directory that holds it");
constexpr auto kNotSetFolder = Hide(" is not set; it names the folder that holds it");
constexpr auto kPathIs = Hide("its path is ");
constexpr auto kPathLonger = Hide(" characters, longer than the ");
constexpr auto kPathTaken = Hide(" a path may have");
constexpr auto kItIs = Hide("it is ");
constexpr auto kTooShort = Hide(" bytes, too short for a record of ");
constexpr auto kVersionIs = Hide("its record's version is ");
constexpr auto kLowestTaken = Hide(", below the lowest taken, ");
constexpr auto kLockedByOther = Hide("its record is locked by another program (waited ");
constexpr auto kSeconds = Hide(" s)");

constexpr auto kNotIdentified = Hide("the running executable could not be identified");
constexpr auto kReplaced = Hide("the executable was replaced during the run");
constexpr auto kItsDirectory = Hide("its directory ");
constexpr auto kItsFolder = Hide("its folder ");
constexpr auto kNotWritable = Hide(" is not writable");
constexpr auto kOwnerLost = Hide("a new copy of it could not keep its owner and group");
constexpr auto kBusy = Hide("another run is replacing it");
constexpr auto kHeldByOtherProgram = Hide("another program has it open");
constexpr auto kPlaceTaken = Hide("its new copy's place is taken by another file");

// FormatNumber ends its digits with no zero, so the count it returns is what bounds the text. The
// 32 characters are the room it asks for.
void PutNumber(TextSink* out, unsigned n) {
    char digits[32];
    PutText(out, digits, FormatNumber(digits, n, 10, 1));
}

void PutSeparator(TextSink* out) {
    PutText(out, ": ");
}

constexpr auto kLockedByAnother = Hide("it is locked by another program");

// The system's words for its error; the DOS result's where the system has none.
// A lock another holder has refuses a transfer without a call of the system's.
void PutReason(TextSink* out, uint32_t hostError, uint16_t dosResult) {
    if (hostError == 0 && dosResult == kDosLockViolation) {
        PutHidden(out, kLockedByAnother);
        return;
    }
    // The host's own error is the more exact one; the DOS result is translated where there is
    // none. A 0 after that means no counterpart, and the system is not asked.
    uint32_t error = hostError != 0 ? hostError : HostErrorOfDosResult(dosResult);
    if (error != 0) {
        char text[512];
        HostErrorText(error, text, sizeof text);
        // An empty text means the system has no words for the error either, and the search goes on
        // in the table.
        if (text[0] != 0) {
            PutText(out, text);
            return;
        }
    }
    for (const Words& words : kDosResults)
        if (words.number == dosResult) {
            PutHiddenBytes(out, words.bytes, words.length);
            return;
        }
    // A result of 99 with no words anywhere ends as "DOS error 99".
    PutHidden(out, kDosError);
    PutNumber(out, dosResult);
}

// The part of a spelled path up to its last separator.
uint16_t DirectoryLength(const HostPath& path) {
    uint16_t length = 0;
    for (uint16_t i = 0; i < path.length; i++)
        if (path.text[i] == '/' || path.text[i] == '\\')
            length = i;
    return length == 0 && path.length > 0 && path.text[0] == '/' ? 1 : length;
}

void PutDirectoryOf(TextSink* out, const HostPath& path) {
    PutText(out, path.text, DirectoryLength(path));
}

// The argument as typed, but for bytes a terminal could take for controls.
void PutQuotedArgument(TextSink* out, const char* arg) {
    for (; *arg != 0; arg++) {
        // Taken as unsigned, so that bytes from 80h up compare as large values and are escaped,
        // not as negative ones.
        uint8_t c = static_cast<uint8_t>(*arg);
        // The blank is escaped too, which makes it visible in the message: "a b" comes out as
        // a\x20b.
        if (c > ' ' && c < 0x7F) {
            PutChar(out, static_cast<char>(c));
            continue;
        }
        char escaped[32] = {'\\', 'x'};
        // The digits go in behind the backslash and the x. Width 2 keeps the leading zero, so a
        // tab, 09h, becomes \x09, four characters in all.
        PutText(out, escaped, 2 + FormatNumber(escaped + 2, c, 16, 2));
    }
}

// Writes the opening words of a failure, up to and with the blank before the path. An end with no
// step recorded shares the words of a failed search.
void PutStep(TextSink* out, EndStep step) {
    switch (step) {
    case EndStep::kOpen:
        return PutHidden(out, kCannotOpen);
    case EndStep::kRead:
        return PutHidden(out, kCannotRead);
    case EndStep::kLock:
        return PutHidden(out, kCannotLock);
    case EndStep::kSeek:
        return PutHidden(out, kCannotSeek);
    case EndStep::kWrite:
        return PutHidden(out, kCannotWrite);
    case EndStep::kClose:
        return PutHidden(out, kCannotClose);
    case EndStep::kFind:
    case EndStep::kNone:
        return PutHidden(out, kCannotFind);
    }
}

// Why an operation on a file failed: the PC's own refusal, a directory on the
// way that is missing, or what the system said.
void PutFileFailure(TextSink* out, const RunEnd& end, const FileFailure* recorded,
                    const HostPath& path) {
    // Stands in for a missing record, so that the code below need not ask for null again.
    FileFailure none = {};
    const FileFailure& failure = recorded != nullptr ? *recorded : none;
    // A refusal is the PC's own decision, so no system error explains it; it is told before any
    // error is looked at.
    switch (failure.refusal) {
    case Refusal::kDirectory:
        return PutHostWords(out, kIsDirectory, kIsFolder);
    case Refusal::kNotRegular:
        return PutHidden(out, kNotRegular);
    case Refusal::kReadOnly:
        return PutHidden(out, kIsReadOnly);
    case Refusal::kOwnImage:
        return PutHidden(out, kIsOwnFile);
    case Refusal::kNone:
        break;
    }
    // The record holds one failure, which need not be the one that ended the run. Its host error
    // is used where both results agree; otherwise it would explain this end with another
    // operation's error.
    bool failureIsThis = failure.result == end.dosResult;
    uint32_t error = failureIsThis ? failure.hostError : 0;
    // A host error other than "not found" speaks against a missing directory, and then the
    // system's words are used. No host error at all leaves the DOS result to stand.
    bool missing = error == 0 || error == HostErrorOfDosResult(kDosFileNotFound) ||
                   error == HostErrorOfDosResult(kDosPathNotFound);
    // For an open of /data/in/x this yields "the directory /data/in does not exist", which names
    // the part to look at and not the whole path.
    if (end.step == EndStep::kOpen && end.dosResult == kDosPathNotFound && missing) {
        PutHostWords(out, kTheDirectory, kTheFolder);
        PutDirectoryOf(out, path);
        PutHidden(out, kDoesNotExist);
        return;
    }
    PutReason(out, error, end.dosResult);
}

} // namespace

void PutProgramName(TextSink* out) {
    PutHidden(out, kProgramName);
}

// What the image's failure cost, and the call and the system's reason for it.
void PutImageFailureReason(TextSink* out, uint16_t dosResult) {
    const char* path = HostImageFailurePath();
    ImageFailure reason = HostImageFailureReason();
    uint32_t error = HostImageFailureError();
    const char* call = HostImageFailureCall();
    bool said = true;
    HostPath spelled;
    switch (reason) {
    case ImageFailure::kNotIdentified:
        PutHidden(out, kNotIdentified);
        break;
    case ImageFailure::kReplaced:
        PutHidden(out, kReplaced);
        break;
    case ImageFailure::kReadOnly:
        PutHidden(out, kIsReadOnly);
        break;
    case ImageFailure::kFolderReadOnly:
        PutHostWords(out, kItsDirectory, kItsFolder);
        spelled.length = 0;
        for (; path[spelled.length] != 0 && spelled.length + 1u < kHostPathMax; spelled.length++)
            spelled.text[spelled.length] = path[spelled.length];
        PutDirectoryOf(out, spelled);
        PutHidden(out, kNotWritable);
        break;
    case ImageFailure::kOwnerLost:
        PutHidden(out, kOwnerLost);
        break;
    case ImageFailure::kAccessListLost:
        PutHidden(out, kAccessListLost);
        break;
    case ImageFailure::kAttributesLost:
        PutHidden(out, kAttributesLost);
        break;
    case ImageFailure::kCapabilitiesLost:
        PutHidden(out, kCapabilitiesLost);
        break;
    case ImageFailure::kBusy:
        PutHidden(out, kBusy);
        break;
    case ImageFailure::kPlaceTaken:
        PutHidden(out, kPlaceTaken);
        break;
    case ImageFailure::kHeldByOtherProgram:
        PutHidden(out, kHeldByOtherProgram);
        break;
    case ImageFailure::kSizeLimit:
        PutHidden(out, kSizeLimit);
        break;
    case ImageFailure::kDiskFull:
    case ImageFailure::kQuotaFull:
        PutReason(out, error, kShortWrite);
        return;
    case ImageFailure::kStoredNotDurable:
    case ImageFailure::kRefused:
    case ImageFailure::kCallFailed:
    case ImageFailure::kNone:
        said = false;
        break;
    }
    // The call that failed and the system's reason: after what it cost, in
    // parentheses, or alone.
    bool withCall = call[0] != 0;
    if (said && !withCall)
        return;
    if (said)
        PutText(out, " (");
    if (withCall) {
        PutText(out, call);
        PutHidden(out, kFailed);
    }
    PutReason(out, error, dosResult);
    if (said)
        PutChar(out, ')');
}

namespace {

// Why the position could not be stored, and where; how to make it storable.
void PutIndexStoreFailure(TextSink* out, uint16_t dosResult) {
    const char* path = HostImageFailurePath();
    if (path[0] == 0)
        PutHidden(out, kOwnFileUnknown);
    else
        PutText(out, path);
    PutSeparator(out);
    PutImageFailureReason(out, dosResult);
    PutHidden(out, kSameLineNext);
    // A writable copy cures these two reasons and no other, and the command needs a path to copy
    // from. For /usr/bin/rotline the advice reads "(make a writable copy: install -m 755
    // /usr/bin/rotline ~/rotline/)"; the tail closes the parenthesis.
    ImageFailure reason = HostImageFailureReason();
    if ((reason == ImageFailure::kReadOnly || reason == ImageFailure::kFolderReadOnly) &&
        path[0] != 0) {
        PutHostWords(out, kCopyAdvice, kCopyAdviceWindows);
        PutText(out, path);
        PutHostWords(out, kCopyAdviceTail, kCopyAdviceWindowsTail);
    }
}

// The new program is in its place, only perhaps not on disk yet.
void PutIndexStoredNotDurable(TextSink* out, uint16_t dosResult) {
    PutHidden(out, kIndexStoredBut);
    PutText(out, HostImageFailurePath());
    PutHostWords(out, kButItsDirectory, kButItsFolder);
    PutText(out, " (");
    PutImageFailureReason(out, dosResult);
    PutChar(out, ')');
}

// The names of which the file's own name could be any, none of them exact.
void PutSeveralNames(TextSink* out, const FileFailure& failure) {
    // In such a record path.text is a list of names with a zero between them, and path.length
    // covers the whole list.
    PutHidden(out, kSeveralNames);
    for (uint16_t at = 0; at < failure.path.length;) {
        const char* name = failure.path.text + at;
        uint16_t length = 0;
        // Bounded by the list's length as well as by the zero, so the last name may end with
        // either.
        while (at + length < failure.path.length && name[length] != 0)
            length++;
        if (at > 0)
            PutText(out, ", ");
        HostPath full;
        FindFullPath(name, &full);
        PutText(out, full.text, full.length);
        // Steps over the name and its zero. For "A.TXT", zero, "a.txt" the starts are 0 and 6, and
        // the next, 12, lies past the length of 11 and ends the loop.
        at = static_cast<uint16_t>(at + length + 1);
    }
    PutChar(out, ')');
}

// What the driver recorded, in the system's words.
void PutRecordedEnd(TextSink* out, const RunEnd& end, const FileFailure* failure) {
    HostPath path;
    // An end without a path leaves this empty, and the cases below then write nothing in its
    // place.
    path.length = 0;
    path.text[0] = 0;
    if (end.path[0] != 0)
        HostSpellPath(end.path, &path);
    switch (end.cause) {
    case EndCause::kFileFailed:
        PutStep(out, end.step);
        PutText(out, path.text, path.length);
        PutSeparator(out);
        PutFileFailure(out, end, failure, path);
        // The rival names matter for an open, where the name had to be matched to one file; for
        // the other steps they would mislead.
        if (failure != nullptr && failure->severalNames && end.step == EndStep::kOpen)
            PutSeveralNames(out, *failure);
        // Added behind the reason, so one line tells both the failure and the harm it may have
        // done.
        if (end.fieldDamaged) {
            PutHidden(out, kFieldLead);
            PutText(out, path.text, path.length);
            PutHidden(out, kFieldMayBeDamaged);
        }
        return;
    case EndCause::kArgumentsTooLong:
        PutHidden(out, kTailTooLong);
        PutNumber(out, end.limit);
        return PutHidden(out, kCharacters);
    case EndCause::kOutputFailed:
        PutHidden(out, kCannotWriteOutput);
        // The driver's record gives no host error for this cause, so the 0 makes PutReason start
        // from the DOS result.
        return PutReason(out, 0, end.dosResult);
    case EndCause::kVariableMissing:
        PutHidden(out, kCannotFind);
        // The path is shown as it was recorded, not in the host's spelling that the other cases
        // use, followed by the variable that should have led to it.
        PutText(out, end.path);
        PutSeparator(out);
        PutHidden(out, kVariable);
        PutText(out, end.name);
        return PutHostWords(out, kNotSet, kNotSetFolder);
    case EndCause::kPathTooLong:
        PutHidden(out, kCannotOpen);
        PutText(out, path.text, path.length);
        PutSeparator(out);
        PutHidden(out, kPathIs);
        PutNumber(out, end.number);
        PutHidden(out, kPathLonger);
        PutNumber(out, end.limit);
        return PutHidden(out, kPathTaken);
    case EndCause::kRecordTooShort:
        PutHidden(out, kCannotRead);
        PutText(out, path.text, path.length);
        PutSeparator(out);
        PutHidden(out, kItIs);
        PutNumber(out, end.number);
        PutHidden(out, kTooShort);
        return PutNumber(out, end.limit);
    case EndCause::kOldVersion:
        PutHidden(out, kCannotUpdate);
        PutText(out, path.text, path.length);
        PutSeparator(out);
        PutHidden(out, kVersionIs);
        PutNumber(out, end.number);
        PutHidden(out, kLowestTaken);
        return PutNumber(out, end.limit);
    case EndCause::kRecordLocked:
        PutHidden(out, kCannotUpdate);
        PutText(out, path.text, path.length);
        PutSeparator(out);
        PutHidden(out, kLockedByOther);
        // The wait is kept in milliseconds and rounded to the nearest second: 2500 gives 3000 /
        // 1000 = 3, and 1499 gives 1999 / 1000 = 1.
        PutNumber(out, (end.number + 500u) / 1000u);
        return PutHidden(out, kSeconds);
    case EndCause::kBadArgument:
        PutHidden(out, kInvalidArgument);
        PutQuotedArgument(out, end.name);
        return PutHidden(out, kIndexRange);
    case EndCause::kNoUsableLine:
        PutHidden(out, kNoUsableLine);
        PutText(out, path.text, path.length);
        return PutHidden(out, kSkippedLines);
    case EndCause::kIndexNotStored:
        // One cause covers two ends: the new program file may be in place with just its durability
        // in doubt. The image's failure reason tells them apart, and saying "could not be stored"
        // for the first would be untrue.
        if (ImageFailureLeavesIndexStored(HostImageFailureReason()))
            return PutIndexStoredNotDurable(out, end.dosResult);
        PutHidden(out, kIndexNotStored);
        return PutIndexStoreFailure(out, end.dosResult);
    case EndCause::kDone:
        // Nothing to add; PutEndLine does not come here with this cause but states the exit code.
        return;
    }
}

// Indexed by the numeric value of a failure's operation, so the order must follow that
// enumeration, and a new operation needs its entry here.
constexpr EndStep kSteps[] = {EndStep::kOpen, EndStep::kRead,  EndStep::kWrite,
                              EndStep::kSeek, EndStep::kClose, EndStep::kLock};

// The run-time error's report, and where a file's failure stopped the run (the
// list's end could not be told), that file, what was done and why.
void PutReport(TextSink* out, uint8_t code, const char* report) {
    const FileFailure* failure = LastFileFailure();
    // The last file failure may have nothing to do with this error. It is taken as the cause where
    // its DOS result equals the run-time error's code.
    bool aboutFile = failure != nullptr && failure->result == code;
    const char* end = report;
    // The first line of the report is enough, since the end line must stay one line.
    while (*end != 0 && *end != '\n')
        end++;
    // Drops the full stop where a colon and the file follow. The test against report comes first,
    // so that an empty report is not read before its start.
    if (aboutFile && end > report && end[-1] == '.')
        end--;
    PutText(out, report, static_cast<size_t>(end - report));
    if (!aboutFile)
        return;
    PutSeparator(out);
    PutStep(out, kSteps[static_cast<uint8_t>(failure->operation)]);
    HostPath path;
    // With several names path.text is a list and not one path, so the name the program used is
    // spelled out instead, as it is when no path was found.
    if (failure->path.length > 0 && !failure->severalNames)
        FindFullPath(failure->path.text, &path);
    else
        HostSpellPath(failure->name, &path);
    PutText(out, path.text, path.length);
    PutSeparator(out);
    PutReason(out, failure->hostError, failure->result);
}

// The help screen's rows: 20, none narrower than 80 columns.
constexpr unsigned kUsageRows = 20;
constexpr unsigned kUsageColumns = 80;

// Whether the screen shows the user all that the line would say: never that
// the index was not stored or that the text field may be damaged, and not
// where it is too small to hold the rows that tell the end.
bool ScreenTellsEnd(uint8_t code, const char* report) {
    // FinishRun has written the report to standard output below the screen, so the user has it
    // before their eyes.
    if (report != nullptr)
        return true;
    if (code == kExitIndexNotStored)
        return false;
    DisplayedScreen screen = DisplayedPage0();
    const RunEnd& end = RecordedEnd();
    if (code == kExitFatal) {
        // Without a recorded end the length of the error row is unknown. A screen of 0 columns is
        // turned away here because the division below would fail on it.
        if (!EndRecorded() || end.fieldDamaged || screen.columns == 0)
            return false;
        unsigned length = end.errorRowLength;
        // Rounds up to whole rows: 100 characters on 80 columns give 179 / 80 = 2, and 80 give 159
        // / 80 = 1. An empty message counts as one row.
        unsigned rows = length == 0 ? 1 : (length + screen.columns - 1) / screen.columns;
        // Two rows are needed besides the message, so a message of two rows asks for a screen of
        // at least four.
        return screen.rows >= 2 + rows;
    }
    if (code == kExitUsage)
        return screen.rows >= kUsageRows && screen.columns >= kUsageColumns;
    return true;
}

void PutEndLine(TextSink* out, uint8_t code, const char* report) {
    // The prefix belongs to the line whichever source follows, so the branches below must not
    // write it again.
    PutHidden(out, kProgramName);
    if (report != nullptr) {
        PutReport(out, code, report);
    } else if (EndRecorded() && RecordedEnd().cause != EndCause::kDone) {
        PutRecordedEnd(out, RecordedEnd(), RecordedFailure());
    } else {
        // Reached with no recorded end, or with one marked done although the code says otherwise;
        // the code is then all there is to tell.
        PutHidden(out, kEndedWith);
        PutNumber(out, code);
    }
    PutChar(out, '\n');
}

} // namespace

// Reveals one byte at a time on its way to the sink. The length alone ends the text, since an
// entry of kDosResults need not hold a zero behind its words.
__attribute__((noinline)) void PutHiddenBytes(TextSink* out, const char* bytes, size_t length) {
    for (size_t i = 0; i < length; i++)
        PutChar(out, Revealed(bytes[i]));
}

namespace {

// Kept out of line: its blocks take three pages of stack, which a run that has
// nothing to report never touches.
__attribute__((noinline)) uint8_t WriteEndReport(uint8_t code, const char* report,
                                                 uint16_t screenResult, uint32_t screenError) {
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(2));
    // This line is separate from the end line: when the run failed as well, both are written, the
    // screen's first.
    if (screenResult != 0) {
        PutHidden(&out, kProgramName);
        PutHidden(&out, kCannotWriteScreen);
        PutReason(&out, screenError, screenResult);
        PutChar(&out, '\n');
    }
    // What the screen shows on the same terminal is not said twice.
    bool shownOnTerminal = screenResult == 0 && HostOutputAndErrorOnOneTerminal();
    bool screenSaysIt = shownOnTerminal && ScreenTellsEnd(code, report);
    if (code != kExitDone && !screenSaysIt)
        PutEndLine(&out, code, report);
    // The text still waiting in the sink must go out before the function returns, as both blocks
    // live in this frame.
    FlushText(&out);
    // A failed screen turns success into a failure. A run that failed already keeps its own code,
    // which says more.
    if (screenResult != 0 && code == kExitDone)
        return kExitOutputFailed;
    return code;
}

} // namespace

uint8_t ReportEndOnStandardError(uint8_t code, const char* report, uint16_t screenResult,
                                 uint32_t screenError) {
    // Nothing went wrong, so the large stack frame of WriteEndReport is spared.
    if (code == kExitDone && screenResult == 0)
        return code;
    // Lines the program writes itself into a pipe whose reader stopped reading
    // (`rotline --list | head`): the reader chose not to read on, as it may for
    // the screen; nothing failed that anyone needs told.
    if (code == kExitOutputFailed && screenResult == 0 && EndRecorded() &&
        RecordedEnd().cause == EndCause::kOutputFailed && WriteMetAGoneReader())
        return kExitDone;
    return WriteEndReport(code, report, screenResult, screenError);
}
