#include "platform/hosted/endwords.h"

#include <stddef.h>

#include "endtexts.h"
#include "messages/decode.h"
#include "platform/hosted/numbers.h"
#include "platform/hosted/output.h"
#include "platform/pc/files.h"
#include "platform/pc/host.h"
#include "platform/pc/keptend.h"

using namespace endtexts;

namespace {

size_t LengthOf(const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        length++;
    return length;
}

// The words of the system the program runs on: Windows says "folder".
template <unsigned N, unsigned W>
void PutHostWords(TextSink* out, const StoredText<N>& posix, const StoredText<W>& windows) {
    if (HostWordsDialect() == HostDialect::kWindows)
        PutStored(out, windows);
    else
        PutStored(out, posix);
}

void PutNumber(TextSink* out, uint32_t n) {
    char digits[32];
    PutText(out, digits, FormatNumber(digits, n, 10, 1));
}

void PutSeparator(TextSink* out) {
    PutText(out, ": ");
}

void PutEscape(TextSink* out, uint8_t c) {
    char escaped[32] = {'\\', 'x'};
    if (c == '\t' || c == '\n' || c == '\r') {
        escaped[1] = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
        PutText(out, escaped, 2);
        return;
    }
    PutText(out, escaped, 2 + FormatNumber(escaped + 2, c, 16, 2));
}

// Bytes from outside the program (a variable's value, a path, an argument),
// written so that the line stays one line and no byte of them reaches a
// terminal as a control: each control character, and the UTF-8 form of one,
// is shown escaped as a shell's $'...' would write it (\n, \t, \r, \xHH).
// Where `onlyPrintable`, every byte but a printable ASCII one is shown so.
void PutOutside(TextSink* out, const char* text, size_t length, bool onlyPrintable) {
    for (size_t i = 0; i < length; i++) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        bool control = c < 0x20 || c == 0x7F;
        bool c1 = c == 0xC2 && i + 1 < length && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
                  static_cast<uint8_t>(text[i + 1]) < 0xA0;
        if (onlyPrintable ? c > ' ' && c < 0x7F : !control && !c1) {
            PutChar(out, static_cast<char>(c));
            continue;
        }
        PutEscape(out, c);
        if (c1)
            PutEscape(out, static_cast<uint8_t>(text[++i]));
    }
}

void PutOutsideText(TextSink* out, const char* text, bool onlyPrintable = false) {
    PutOutside(out, text, LengthOf(text), onlyPrintable);
}

void PutOutside(TextSink* out, const HostPath& path) {
    PutOutside(out, path.text, path.length, false);
}

// A table's entry: a key (a DOS result, a step, a reason) and its words.
struct Words {
    uint16_t key;
    const uint8_t* text;
    uint8_t length;
};

template <typename K, unsigned N> constexpr Words Say(K key, const StoredText<N>& text) {
    return Words{static_cast<uint16_t>(key), text.bytes, static_cast<uint8_t>(N)};
}

// The words of key in table; false where it has none.
template <size_t N> bool PutWordsOf(TextSink* out, const Words (&table)[N], uint16_t key) {
    for (const Words& words : table)
        if (words.key == key) {
            PutStoredBytes(out, words.text, words.length);
            return true;
        }
    return false;
}

// The DOS results that no system error stands for.
constexpr Words kDosResultWords[] = {
    Say(kDosInvalidFunction, kFunctionUnsupported),
    Say(kDosInvalidFormat, kNoPlace),
    Say(kDosInvalidAccess, kInvalidAccessMode),
    Say(kShortRead, kEndedEarly),
    Say(kShortWrite, kDiskFull),
    Say(kFileNotOpen, kNotOpen),
};

void PutDosResult(TextSink* out, uint16_t dosResult) {
    if (PutWordsOf(out, kDosResultWords, dosResult))
        return;
    PutStored(out, kDosError);
    PutNumber(out, dosResult);
}

// The system's words for its error; the DOS result's where the system has
// none. A lock another holder has refuses a transfer without a call of the
// system's.
void PutReason(TextSink* out, uint32_t hostError, uint16_t dosResult) {
    if (hostError == 0 && dosResult == kDosLockViolation)
        return PutStored(out, kLockedByAnother);
    uint32_t error = hostError != 0 ? hostError : HostErrorOfDosResult(dosResult);
    if (error != 0) {
        char text[512];
        HostErrorText(error, text, sizeof text);
        if (text[0] != 0) {
            PutText(out, text);
            switch (HostGlossOfError(error)) {
            case HostErrorGloss::kSizeLimit:
                return PutStored(out, kOverSizeLimit);
            case HostErrorGloss::kWouldBlock:
                return PutStored(out, kWouldBlock);
            case HostErrorGloss::kNone:
                return;
            }
        }
    }
    PutDosResult(out, dosResult);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The part of a spelled path up to its last separator. A root keeps its
// separator (/ on POSIX, R:\ on Windows): R: alone names the drive's current
// directory, not its root.
uint16_t DirectoryLength(const char* path, uint16_t length) {
    uint16_t end = 0;
    for (uint16_t i = 0; i < length; i++)
        if (IsSeparator(path[i]))
            end = i;
    if (end == 0 && length > 0 && IsSeparator(path[0]))
        return 1;
    if (end == 2 && path[1] == ':')
        return 3;
    return end;
}

void PutDirectoryOf(TextSink* out, const char* path, uint16_t length) {
    PutOutside(out, path, DirectoryLength(path, length), false);
}

constexpr Words kStepWords[] = {
    Say(EndStep::kOpen, kCannotOpen),   Say(EndStep::kRead, kCannotRead),
    Say(EndStep::kLock, kCannotLock),   Say(EndStep::kSeek, kCannotSeek),
    Say(EndStep::kWrite, kCannotWrite), Say(EndStep::kClose, kCannotClose),
};

void PutStep(TextSink* out, EndStep step) {
    if (!PutWordsOf(out, kStepWords, static_cast<uint16_t>(step)))
        PutStored(out, kCannotFind);
}

// Why an operation on a file failed: the PC's own refusal, a directory on the
// way that is missing, or what the system said.
void PutFileFailure(TextSink* out, const RunEnd& end, const FileFailure* recorded,
                    const HostPath& path) {
    switch (recorded != nullptr ? recorded->refusal : Refusal::kNone) {
    case Refusal::kDirectory:
        return PutHostWords(out, kIsDirectory, kIsFolder);
    case Refusal::kNotRegular:
        return PutStored(out, kNotRegular);
    case Refusal::kReadOnly:
        return PutStored(out, kIsReadOnly);
    case Refusal::kOwnImage:
        return PutStored(out, kIsOwnFile);
    case Refusal::kNone:
        break;
    }
    bool failureIsThis = recorded != nullptr && recorded->result == end.dosResult;
    uint32_t error = failureIsThis ? recorded->hostError : 0;
    bool missing = error == 0 || error == HostErrorOfDosResult(kDosFileNotFound) ||
                   error == HostErrorOfDosResult(kDosPathNotFound);
    if (end.step == EndStep::kOpen && end.dosResult == kDosPathNotFound && missing) {
        PutHostWords(out, kTheDirectory, kTheFolder);
        PutDirectoryOf(out, path.text, path.length);
        PutStored(out, kDoesNotExist);
        return;
    }
    PutReason(out, error, end.dosResult);
}

// The words of each reason the host gives for a failure of the image that
// has words of its own. A full disk or quota is told by the system's error,
// and a refused step or failed call by the call and its error.
constexpr Words kImageWords[] = {
    Say(ImageFailure::kNotIdentified, kNotIdentified),
    Say(ImageFailure::kReplaced, kReplaced),
    Say(ImageFailure::kReadOnly, kIsReadOnly),
    Say(ImageFailure::kOwnerLost, kOwnerLost),
    Say(ImageFailure::kAccessListLost, kAccessListLost),
    Say(ImageFailure::kAttributesLost, kAttributesLost),
    Say(ImageFailure::kCapabilitiesLost, kCapabilitiesLost),
    Say(ImageFailure::kBusy, kBusy),
    Say(ImageFailure::kPlaceTaken, kPlaceTaken),
    Say(ImageFailure::kHeldByOtherProgram, kHeldByOtherProgram),
    Say(ImageFailure::kSizeLimit, kSizeLimit),
    Say(ImageFailure::kSystemProgram, kSystemProgram),
};

// False where the call and its error say it.
bool PutImageReason(TextSink* out, ImageFailure reason, const char* path) {
    if (reason != ImageFailure::kFolderReadOnly)
        return PutWordsOf(out, kImageWords, static_cast<uint16_t>(reason));
    PutHostWords(out, kItsDirectory, kItsFolder);
    uint16_t length = 0;
    while (path[length] != 0 && length + 1u < kHostPathMax)
        length++;
    PutDirectoryOf(out, path, length);
    PutStored(out, kNotWritable);
    return true;
}

} // namespace

void PutProgramName(TextSink* out) {
    PutStored(out, kProgramName);
}

// What the image's failure cost, and the call and the system's reason for it.
void PutImageFailureReason(TextSink* out, uint16_t dosResult) {
    ImageFailure reason = HostImageFailureReason();
    uint32_t error = HostImageFailureError();
    const char* call = HostImageFailureCall();
    if (reason == ImageFailure::kDiskFull || reason == ImageFailure::kQuotaFull)
        return PutReason(out, error, kShortWrite);
    bool said = PutImageReason(out, reason, HostImageFailurePath());
    // The call that failed and the system's reason: after what it cost, in
    // parentheses, or alone.
    bool withCall = call[0] != 0;
    if (said && !withCall)
        return;
    if (said)
        PutText(out, " (");
    if (withCall) {
        PutText(out, call);
        PutStored(out, kFailed);
    }
    PutReason(out, error, dosResult);
    if (said)
        PutChar(out, ')');
}

namespace {

// A path as one word of the host's shell, to be pasted: on POSIX quoted where
// it holds anything but the characters no shell takes for its own; on Windows
// always, between double quotes, which no file name holds.
void PutShellWord(TextSink* out, const char* text, size_t length) {
    bool windows = HostWordsDialect() == HostDialect::kWindows;
    bool plain = !windows && length > 0;
    for (size_t i = 0; i < length && plain; i++) {
        char c = text[i];
        plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' ||
                c == '@' || c == '%';
    }
    if (plain)
        return PutOutside(out, text, length, false);
    char quote = windows ? '"' : '\'';
    PutChar(out, quote);
    for (size_t from = 0, i = 0; i <= length; i++) {
        if (i < length && (windows || text[i] != '\''))
            continue;
        PutOutside(out, text + from, i - from, false);
        if (i < length)
            PutText(out, "'\\''");
        from = i + 1;
    }
    PutChar(out, quote);
}

// What the user can run so that a run may store its position: make the file
// or its folder writable where they are the user's, or make a copy of their
// own and run that (the list is read from the current directory, so from the
// same one as before).
void PutRemedy(TextSink* out, const char* path) {
    size_t length = LengthOf(path);
    size_t nameAt = 0;
    for (size_t i = 0; i < length; i++)
        if (IsSeparator(path[i]))
            nameAt = i + 1;
    const char* name = path + nameAt;
    size_t nameLength = length - nameAt;
    switch (HostImageRemedy()) {
    case ImageRemedy::kNone:
        return;
    case ImageRemedy::kMakeWritable:
        PutHostWords(out, kYoursAdvice, kYoursAdviceWindows);
        PutShellWord(out, path, length);
        break;
    case ImageRemedy::kMakeFolderWritable:
        PutStored(out, kYoursAdvice);
        PutShellWord(out, path, nameAt > 1 ? nameAt - 1 : nameAt);
        break;
    case ImageRemedy::kCopy:
        PutHostWords(out, kCopyAdvice, kCopyAdviceWindows);
        PutOutside(out, name, nameLength, false);
        PutHostWords(out, kCopyAdviceRun, kCopyAdviceRunWindows);
        PutShellWord(out, path, length);
        if (HostWordsDialect() != HostDialect::kWindows)
            return PutStored(out, kCopyAdviceTail);
        PutStored(out, kCopyAdviceTailWindows);
        PutOutside(out, name, nameLength, false);
        PutChar(out, '"');
        break;
    case ImageRemedy::kReplaceInPlace: {
        // A name of its own beside it, then moved over it: a copy onto the
        // file itself would copy nothing.
        char renamed[kHostPathMax + 8];
        if (length + 5 > sizeof renamed)
            return;
        for (size_t i = 0; i < length; i++)
            renamed[i] = path[i];
        for (size_t i = 0; i < 4; i++)
            renamed[length + i] = ".new"[i];
        PutStored(out, kReplaceAdvice);
        PutShellWord(out, path, length);
        PutChar(out, ' ');
        PutShellWord(out, renamed, length + 4);
        PutStored(out, kReplaceAdviceMove);
        PutShellWord(out, renamed, length + 4);
        PutChar(out, ' ');
        PutShellWord(out, path, length);
        break;
    }
    }
    PutChar(out, ')');
}

// Why the position could not be stored, and where; how to make it storable.
void PutIndexStoreFailure(TextSink* out, uint16_t dosResult) {
    const char* path = HostImageFailurePath();
    if (path[0] == 0)
        PutStored(out, kOwnFileUnknown);
    else
        PutOutsideText(out, path);
    PutSeparator(out);
    PutImageFailureReason(out, dosResult);
    PutStored(out, kSameLineNext);
    if (path[0] != 0)
        PutRemedy(out, path);
}

// The new program is in its place, only perhaps not on disk yet.
void PutIndexStoredNotDurable(TextSink* out, uint16_t dosResult) {
    PutStored(out, kIndexStoredBut);
    PutOutsideText(out, HostImageFailurePath());
    PutHostWords(out, kButItsDirectory, kButItsFolder);
    PutText(out, " (");
    PutImageFailureReason(out, dosResult);
    PutChar(out, ')');
}

// The names of which the file's own name could be any, none of them exact.
void PutSeveralNames(TextSink* out, const FileFailure& failure) {
    PutStored(out, kSeveralNames);
    for (uint16_t at = 0; at < failure.path.length;) {
        const char* name = failure.path.text + at;
        uint16_t length = 0;
        while (at + length < failure.path.length && name[length] != 0)
            length++;
        if (at > 0)
            PutText(out, ", ");
        HostPath full;
        FindFullPath(name, &full);
        PutOutside(out, full);
        at = static_cast<uint16_t>(at + length + 1);
    }
    PutChar(out, ')');
}

// Whether the run's position is in the program's file: all but a failure to
// store it, and even that where the new image took its place before it failed.
bool IndexStored(const RunEnd& end) {
    return end.cause != EndCause::kIndexNotStored ||
           ImageFailureLeavesIndexStored(HostImageFailureReason());
}

// Every end the driver records, in the system's words: each cause with its
// file, its figures and its reason.
void PutRecordedEnd(TextSink* out, const RunEnd& end, const FileFailure* failure) {
    HostPath path;
    path.length = 0;
    path.text[0] = 0;
    if (end.path[0] != 0)
        HostSpellPath(end.path, &path);
    switch (end.cause) {
    case EndCause::kFileFailed:
        PutStep(out, end.step);
        PutOutside(out, path);
        PutSeparator(out);
        PutFileFailure(out, end, failure, path);
        if (failure != nullptr && failure->severalNames && end.step == EndStep::kOpen)
            PutSeveralNames(out, *failure);
        if (end.fieldDamaged) {
            PutText(out, "; ");
            PutStored(out, kFieldLead);
            PutOutside(out, path);
            PutStored(out, kFieldMayBeDamaged);
        }
        return;
    case EndCause::kArgumentsTooLong:
        PutStored(out, kTailTooLong);
        PutNumber(out, end.limit);
        return PutStored(out, kCharacters);
    case EndCause::kOutputFailed:
        PutStored(out, kCannotWriteOutput);
        return PutReason(out, StandardOutputError(), end.dosResult);
    case EndCause::kVariableMissing:
        PutStored(out, kCannotFind);
        PutOutsideText(out, end.path);
        PutSeparator(out);
        PutStored(out, kVariable);
        PutOutsideText(out, end.name);
        if (uint32_t codePage = 0; HostValueUnspellable(end.name, &codePage)) {
            PutStored(out, kSetUnspellable);
            PutNumber(out, codePage);
            return PutStored(out, kSetUnspellableTail);
        }
        return PutHostWords(out, kNotSet, kNotSetFolder);
    case EndCause::kPathTooLong: {
        PutStored(out, kCannotOpen);
        PutOutside(out, path);
        // The path as far as the driver kept it: the rest is only counted.
        if (end.number > LengthOf(end.path))
            PutText(out, "...");
        PutSeparator(out);
        PutStored(out, kPathIs);
        PutNumber(out, end.number);
        PutStored(out, kPathLonger);
        PutNumber(out, end.limit);
        return PutStored(out, kPathTaken);
    }
    case EndCause::kRecordTooShort:
        PutStored(out, kCannotRead);
        PutOutside(out, path);
        PutSeparator(out);
        PutStored(out, kItIs);
        PutNumber(out, end.number);
        PutStored(out, kTooShort);
        return PutNumber(out, end.limit);
    case EndCause::kOldVersion:
        PutStored(out, kCannotUpdate);
        PutOutside(out, path);
        PutSeparator(out);
        PutStored(out, kVersionIs);
        PutNumber(out, end.number);
        PutStored(out, kLowestTaken);
        return PutNumber(out, end.limit);
    case EndCause::kRecordLocked:
        PutStored(out, kCannotUpdate);
        PutOutside(out, path);
        PutSeparator(out);
        PutStored(out, kLockedByOther);
        PutNumber(out, (end.number + 500u) / 1000u);
        return PutStored(out, kSeconds);
    case EndCause::kBadArgument:
        PutStored(out, kInvalidArgument);
        PutOutsideText(out, end.name, true);
        return PutStored(out, kIndexRange);
    case EndCause::kNoUsableLine:
        PutStored(out, kNoUsableLine);
        PutOutside(out, path);
        return PutStored(out, kSkippedLines);
    case EndCause::kIndexNotStored:
        if (IndexStored(end))
            return PutIndexStoredNotDurable(out, end.dosResult);
        PutStored(out, kIndexNotStored);
        PutText(out, " in ");
        return PutIndexStoreFailure(out, end.dosResult);
    case EndCause::kDone:
        return;
    }
}

// The run-time error's report, and where a file's failure stopped the run (the
// list's end could not be told), that file, what was done and why.
void PutReport(TextSink* out, uint8_t code, const char* report) {
    const FileFailure* failure = LastFileFailure();
    bool aboutFile = failure != nullptr && failure->result == code;
    const char* end = report;
    while (*end != 0 && *end != '\n')
        end++;
    if (aboutFile && end > report && end[-1] == '.')
        end--;
    PutText(out, report, static_cast<size_t>(end - report));
    if (!aboutFile)
        return;
    PutSeparator(out);
    PutStep(out, failure->operation);
    HostPath path;
    if (failure->path.length > 0 && !failure->severalNames)
        FindFullPath(failure->path.text, &path);
    else
        HostSpellPath(failure->name, &path);
    PutOutside(out, path);
    PutSeparator(out);
    PutReason(out, failure->hostError, failure->result);
}

void PutEndLine(TextSink* out, uint8_t code, const char* report) {
    PutStored(out, kProgramName);
    if (report != nullptr) {
        PutReport(out, code, report);
    } else if (EndRecorded() && RecordedEnd().cause != EndCause::kDone) {
        PutRecordedEnd(out, RecordedEnd(), RecordedFailure());
    } else {
        PutStored(out, kEndedWith);
        PutNumber(out, code);
    }
    PutText(out, kOwnLineEnd);
}

} // namespace

__attribute__((noinline)) void PutStoredBytes(TextSink* out, const uint8_t* bytes, uint8_t length) {
    uint8_t plain[255];
    for (uint8_t i = 0; i < length; i++)
        plain[i] = bytes[i];
    DecodeText(plain, length);
    PutText(out, reinterpret_cast<const char*>(plain), length);
}

namespace {

// Kept out of line: its blocks take three pages of stack, which a run that has
// nothing to report never touches.
__attribute__((noinline)) void WriteEndReport(uint8_t code, const char* report,
                                              uint16_t screenResult, uint32_t screenError) {
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(2));
    if (screenResult != 0) {
        PutStored(&out, kProgramName);
        PutStored(&out, kCannotWriteScreen);
        PutReason(&out, screenError, screenResult);
        PutText(&out, kOwnLineEnd);
    }
    // Also where the screen is on the same terminal, below it: the screen says
    // what the program found, the line why, as the system tells it.
    if (code != kExitDone)
        PutEndLine(&out, code, report);
    FlushText(&out);
}

} // namespace

uint8_t ReportEndOnStandardError(uint8_t code, const char* report, uint16_t screenResult,
                                 uint32_t screenError) {
    bool recorded = EndRecorded();
    const RunEnd* end = recorded ? &RecordedEnd() : nullptr;
    // Lines the program writes itself into a pipe whose reader stopped reading
    // (`rotline --list | head`): the reader chose not to read on, as it may for
    // the screen; nothing failed that anyone needs told.
    bool ownLinesFailed =
        code == kExitOutputFailed && end != nullptr && end->cause == EndCause::kOutputFailed;
    OutputFate fate = OutputFate::kWritten;
    if (screenResult != 0)
        fate = OutputFate::kFailed;
    else if (ownLinesFailed)
        fate = WriteMetAGoneReader() ? OutputFate::kReaderGone : OutputFate::kFailed;
    uint8_t exit = ExitCodeOf(code, end == nullptr || IndexStored(*end), fate);
    if (fate == OutputFate::kReaderGone)
        return exit;
    if (code != kExitDone || screenResult != 0)
        WriteEndReport(code, report, screenResult, screenError);
    return exit;
}

void ReportBreakAfterLine(bool indexStored, const char* path) {
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(2));
    PutProgramName(&out);
    PutStored(&out, kBrokenOff);
    if (indexStored)
        PutStored(&out, kWasStored);
    else
        PutStored(&out, kCouldNotBeStoredIn);
    PutOutsideText(&out, path);
    if (HostImageFailureReason() != ImageFailure::kNone) {
        PutText(&out, indexStored ? ", but " : ": ");
        PutImageFailureReason(&out, 0);
    }
    if (!indexStored)
        PutStored(&out, kSameLineNext);
    PutText(&out, kOwnLineEnd);
    FlushText(&out);
}
