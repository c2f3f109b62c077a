#include "platform/pc/endline.h"

#include <stddef.h>

#include "common/shortstr.h"
#include "driver/commandline.h"
#include "driver/rotate.h"
#include "driver/target.h"
#include "messages/catalogue.h"
#include "platform/machine.h"
#include "platform/pc/files.h"
#include "platform/pc/host.h"
#include "platform/pc/imagefailure.h"
#include "platform/pc/numbers.h"
#include "platform/pc/output.h"
#include "platform/pc/programblocks.h"
#include "platform/pc/screentext.h"
#include "platform/pc/video.h"

namespace {

constexpr uint8_t kExitDone = 0;
constexpr uint8_t kExitFatal = 1;
constexpr uint8_t kExitUsage = 2;
constexpr uint8_t kExitIndexNotStored = 3;
// The run's work was done, but nobody saw its screen.
constexpr uint8_t kExitScreenNotWritten = 4;

// The catalogue's texts are stored scrambled, so that not even a few words of
// one can be read out of the program; plain, the words of these lines would be
// such words. Each is kept with its high bits flipped and put back on use.
template <size_t N> struct HiddenText { char bytes[N - 1]; };

template <size_t N> constexpr HiddenText<N> Hide(const char (&text)[N]) {
    HiddenText<N> hidden{};
    for (size_t i = 0; i + 1 < N; i++)
        hidden.bytes[i] = static_cast<char>(text[i] ^ 0x80);
    return hidden;
}

__attribute__((noinline)) void PutHiddenBytes(TextSink* out, const char* bytes, size_t length) {
    for (size_t i = 0; i < length; i++)
        PutChar(out, static_cast<char>(bytes[i] ^ 0x80));
}

template <size_t N> void PutHidden(TextSink* out, const HiddenText<N>& text) {
    PutHiddenBytes(out, text.bytes, sizeof text.bytes);
}

// A table's entry: a number and its words.
struct Words {
    int number;
    uint8_t length;
    char bytes[39];
};

constexpr Words Word(int number, const char* text) {
    Words words{number, 0, {}};
    for (; text[words.length] != 0; words.length++)
        words.bytes[words.length] = static_cast<char>(text[words.length] ^ 0x80);
    return words;
}

// The DOS results that storing the index can end with.
constexpr Words kDosResults[] = {
    Word(kDosFileNotFound, "file not found"),
    Word(kDosPathNotFound, "path not found"),
    Word(kDosTooManyOpenFiles, "too many open files"),
    Word(kDosAccessDenied, "access denied"),
    Word(kDosInvalidHandle, "invalid handle"),
    Word(kDosInvalidFormat, "no place for the position in this file"),
    Word(kDosWriteFault, "write fault"),
    Word(kDosReadFault, "read fault"),
    Word(kDosGeneralFailure, "general failure"),
    Word(kDosLockViolation, "lock violation"),
    Word(kShortRead, "the file ended early"),
    Word(kShortWrite, "the disk is full"),
    Word(kDosWriteProtected, "the disk is write-protected"),
};

// What a file's operation that failed was doing.
constexpr Words kOperations[] = {
    Word(static_cast<int>(FileOperation::kOpen), "opening"),
    Word(static_cast<int>(FileOperation::kRead), "reading"),
    Word(static_cast<int>(FileOperation::kWrite), "writing"),
    Word(static_cast<int>(FileOperation::kSeek), "positioning"),
    Word(static_cast<int>(FileOperation::kClose), "closing"),
};

// The results that writing the screen can fail with: a full disk (also a
// quota or a size limit reached) is a short write.
constexpr Words kWriteErrors[] = {
    Word(kShortWrite, "no space left on the device"),
    Word(kDosWriteFault, "input/output error"),
    Word(kDosInvalidHandle, "not open for writing"),
    Word(kDosLockViolation, "it would have to wait"),
};

constexpr auto kCannotWriteScreen = Hide("cannot write the screen to standard output: ");
constexpr auto kInvalidArgument = Hide("invalid argument '");
constexpr auto kIndexRange = Hide("' (the index of a line is 1..32766, or $ and hex digits)");
constexpr auto kTailTooLong =
    Hide("the arguments are too long: a command line holds at most 126 characters");
constexpr auto kCannotWriteOutput = Hide("cannot write to standard output");
constexpr auto kNoUsableLine = Hide("no usable line in ");
constexpr auto kSkippedLines =
    Hide(" (lines that are empty or begin with ; or a blank are skipped)");
constexpr auto kIndexNotStored =
    Hide("the line was written, but its position in the list could not be stored in ");
constexpr auto kIndexStoredBut =
    Hide("the line was written and its position in the list stored in ");
constexpr auto kOwnFileUnknown = Hide("the program's own file, which is not known");
constexpr auto kSameLineNext = Hide("; the next run writes the same line again");
constexpr auto kEndedWith = Hide("ended with exit code ");
constexpr auto kDosError = Hide(" (DOS error ");
constexpr auto kError = Hide("error ");
constexpr auto kFieldLead = Hide("; the text field of ");
constexpr auto kFieldMayBeDamaged = Hide(" may be damaged");
constexpr auto kLockedByOther = Hide("locked by another program");
constexpr auto kSeveralNames = Hide(" (names that differ from it only in case: ");

void PutNumber(TextSink* out, unsigned n) {
    char digits[32];
    PutText(out, digits, FormatNumber(digits, n, 10, 1));
}

template <size_t N> void PutWords(TextSink* out, const Words (&table)[N], int number) {
    for (const Words& words : table)
        if (words.number == number) {
            PutHiddenBytes(out, words.bytes, words.length);
            return;
        }
    PutHidden(out, kError);
    PutNumber(out, static_cast<unsigned>(number));
}

void PutShortStr(TextSink* out, const ShortStr& s) {
    PutText(out, reinterpret_cast<const char*>(s.ch), s.len);
}

// The program's name as its title gives it: the title's first word.
void PutProgramName(TextSink* out) {
    ShortStr title = MessageText(MsgProgramTitle);
    uint8_t length = 0;
    while (length < title.len && title.ch[length] != ' ')
        length++;
    PutText(out, reinterpret_cast<const char*>(title.ch), length);
    PutText(out, ": ");
}

// The error row as the screen holds it: row 2 from column 0 on, through the
// row ends, up to the 255 characters a row holds, trailing blanks left out.
// Returns its length.
unsigned ReadErrorRow(uint8_t (&text)[255]) {
    DisplayedScreen screen = DisplayedPage0();
    uint32_t first = 2u * screen.columns * 2;
    unsigned length = 0;
    for (unsigned i = 0; i < sizeof text && first + 2 * i < 0x10000; i++) {
        text[i] = PeekByte(screen.segment, static_cast<uint16_t>(first + 2 * i));
        if (text[i] != ' ' && text[i] != 0)
            length = i + 1;
    }
    return length;
}

void PutErrorRow(TextSink* out) {
    uint8_t text[255];
    unsigned length = ReadErrorRow(text);
    for (unsigned i = 0; i < length; i++)
        PutCp437AsUtf8(out, text[i]);
}

// The help screen's rows: 20, none narrower than 80 columns.
constexpr unsigned kUsageRows = 20;
constexpr unsigned kUsageColumns = 80;

// Whether the screen shows the user all that the line would say: never that
// the index was not stored or that the text field may be damaged, and not
// where it is too small to hold the rows that tell the end.
bool ScreenTellsEnd(uint8_t code, const char* report) {
    if (report != nullptr)
        return true;
    if (code == kExitIndexNotStored)
        return false;
    DisplayedScreen screen = DisplayedPage0();
    if (code == kExitFatal) {
        if (TargetFieldDamaged || screen.columns == 0)
            return false;
        uint8_t text[255];
        unsigned length = ReadErrorRow(text);
        unsigned rows = length == 0 ? 1 : (length + screen.columns - 1) / screen.columns;
        return screen.rows >= 2 + rows;
    }
    if (code == kExitUsage)
        return screen.rows >= kUsageRows && screen.columns >= kUsageColumns;
    return true;
}

ShortStr CommandTail() {
    ShortStr tail;
    tail.len = PeekByte(kProgramPspSegment, 0x80);
    for (uint8_t i = 0; i < tail.len; i++)
        tail.ch[i] = PeekByte(kProgramPspSegment, static_cast<uint16_t>(0x81 + i));
    return tail;
}

// The argument as typed, but for bytes a terminal could take for controls.
void PutQuotedArgument(TextSink* out, const ShortStr& arg) {
    for (uint8_t i = 0; i < arg.len; i++) {
        uint8_t c = arg.ch[i];
        if (c > ' ' && c < 0x7F) {
            PutChar(out, static_cast<char>(c));
            continue;
        }
        char escaped[32] = {'\\', 'x'};
        PutText(out, escaped, 2 + FormatNumber(escaped + 2, c, 16, 2));
    }
}

// The help screen comes for an argument that is no index, which the driver
// refuses before it opens the list, or for a list without a usable line.
void PutUsageReason(TextSink* out) {
    ShortStr tail = CommandTail();
    // Never quoted: what the PSP holds of it is not what was typed.
    if (tail.len > kCommandTailLongest) {
        PutHidden(out, kTailTooLong);
        return;
    }
    ShortStr arg = FirstArgument(&tail);
    int16_t index = 0;
    if (arg.len > 0 && !ParseIndexArgument(&arg, &index)) {
        PutHidden(out, kInvalidArgument);
        PutQuotedArgument(out, arg);
        PutHidden(out, kIndexRange);
        return;
    }
    PutHidden(out, kNoUsableLine);
    PutShortStr(out, MessageText(MsgLineListName));
    PutHidden(out, kSkippedLines);
}

// Where the next index was to be stored and why it was not: the path the
// image update tried and its reason, or, where it gave none (it failed before
// it began), the DOS result of storing the index.
void PutIndexStoreFailure(TextSink* out) {
    const char* path = HostImageFailurePath();
    if (path[0] == 0)
        PutHidden(out, kOwnFileUnknown);
    else
        PutText(out, path);
    PutText(out, ": ");
    const char* reason = HostImageFailureReason();
    if (reason[0] != 0) {
        PutText(out, reason);
        return;
    }
    PutWords(out, kDosResults, IndexStoreResult);
    PutHidden(out, kDosError);
    PutNumber(out, IndexStoreResult);
    PutChar(out, ')');
}

void PutFullPath(TextSink* out, const char* hostPath) {
    HostPath full;
    FindFullPath(hostPath, &full);
    PutText(out, full.text, full.length);
}

// What the file failure said by the run-time error was: the operation, the
// file as the program named it, its full path and the reason.
void PutFileFailure(TextSink* out, const FileFailure& failure) {
    PutChar(out, ' ');
    PutWords(out, kOperations, static_cast<int>(failure.operation));
    PutChar(out, ' ');
    PutText(out, failure.name);
    if (failure.path.length > 0) {
        PutText(out, " (");
        PutFullPath(out, failure.path.text);
        PutChar(out, ')');
    }
    PutText(out, ": ");
    if (failure.result == kDosLockViolation)
        PutHidden(out, kLockedByOther);
    else
        PutWords(out, kDosResults, failure.result);
}

// The names of which the file's own name could be any, none of them exact.
void PutSeveralNames(TextSink* out, const FileFailure& failure) {
    PutHidden(out, kSeveralNames);
    for (uint16_t at = 0; at < failure.path.length;) {
        const char* name = failure.path.text + at;
        uint16_t length = 0;
        while (at + length < failure.path.length && name[length] != 0)
            length++;
        if (at > 0)
            PutText(out, ", ");
        PutFullPath(out, name);
        at = static_cast<uint16_t>(at + length + 1);
    }
    PutChar(out, ')');
}

void PutEndLine(TextSink* out, uint8_t code, const char* report) {
    PutProgramName(out);
    const FileFailure* failure = LastFileFailure();
    if (report != nullptr) {
        // A file's failure that ended the run names the file in place of the full stop.
        bool aboutFile = failure != nullptr && failure->result == code;
        const char* end = report;
        while (*end != 0 && *end != '\n')
            end++;
        if (aboutFile && end > report && end[-1] == '.')
            end--;
        PutText(out, report, static_cast<size_t>(end - report));
        if (aboutFile)
            PutFileFailure(out, *failure);
    } else if (code == kExitFatal) {
        PutErrorRow(out);
        if (TargetFieldDamaged) {
            PutHidden(out, kFieldLead);
            PutShortStr(out, MessageText(MsgTargetFileName));
            PutHidden(out, kFieldMayBeDamaged);
        }
        if (failure != nullptr && failure->severalNames)
            PutSeveralNames(out, *failure);
    } else if (code == kExitUsage) {
        PutUsageReason(out);
    } else if (code == kExitIndexNotStored &&
               ImageFailureLeavesIndexStored(HostImageFailureReason())) {
        // The new program file is in its place, only perhaps not on disk yet.
        PutHidden(out, kIndexStoredBut);
        PutText(out, HostImageFailurePath());
        PutText(out, ", but ");
        PutText(out, HostImageFailureReason());
    } else if (code == kExitIndexNotStored) {
        PutHidden(out, kIndexNotStored);
        PutIndexStoreFailure(out);
        PutHidden(out, kSameLineNext);
    } else if (code == kExitScreenNotWritten) {
        PutHidden(out, kCannotWriteOutput);
    } else {
        PutHidden(out, kEndedWith);
        PutNumber(out, code);
    }
    PutChar(out, '\n');
}

} // namespace

uint8_t ReportEndOnStandardError(uint8_t code, const char* report, uint16_t screenResult) {
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(2));
    if (screenResult != 0) {
        PutProgramName(&out);
        PutHidden(&out, kCannotWriteScreen);
        PutWords(&out, kWriteErrors, screenResult);
        PutChar(&out, '\n');
    }
    // What the screen shows on the same terminal is not said twice.
    bool shownOnTerminal = screenResult == 0 && HostOutputAndErrorOnOneTerminal();
    bool screenSaysIt = shownOnTerminal && ScreenTellsEnd(code, report);
    if (code != kExitDone && !screenSaysIt)
        PutEndLine(&out, code, report);
    FlushText(&out);
    if (screenResult != 0 && code == kExitDone)
        return kExitScreenNotWritten;
    return code;
}
