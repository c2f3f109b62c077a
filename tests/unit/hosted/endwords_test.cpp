// The words of every end and the exit code, on a host of the test's own: the
// end the driver records, what the PC and the host kept of the failure, and
// what became of the screen go in; the line on standard error and the code come
// out. No system call is made.
#include "platform/hosted/endwords.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "platform/hosted/imagefailure.h"
#include "platform/pc/files.h"
#include "platform/pc/host.h"

namespace {

// The stub host's state, set by each case.
struct StubHost {
    // One switch for the dialect, the path spelling, the error texts and their glosses, so a case
    // cannot mix the two kinds of host.
    bool windows = false;
    // Also the answer itself: any value but 0 makes RL unspellable.
    uint32_t unspellableIn = 0; // the code page that lacks a character of RL's; 0 for none
    bool failed = false;
    // Seen only while failed is true; until then LastFileFailure gives null, not a zeroed record.
    FileFailure failure = {};
    // An errno value, given back as it is by StandardOutputError.
    uint32_t outputError = 0;
    bool readerGone = false;
    ImageRemedy remedy = ImageRemedy::kCopy;
    // Gathers every write to handle 2 in order; EndOf empties it before each end.
    std::string err;
} Host;

} // namespace

// ---- The host and the PC, as far as the end's words reach them ---------------

uint32_t HostTakeError() {
    // No host error is ever pending, so an errno the test process happens to hold cannot get into
    // the words.
    return 0;
}

// The host's error for a DOS result, or 0 where there is none. Lock violation and file-not-open
// give 0, and the cases that use them expect words such as "it is locked by another program"
// instead of a system text.
uint32_t HostErrorOfDosResult(uint16_t result) {
    switch (result) {
    case kDosFileNotFound:
    case kDosPathNotFound:
        return ENOENT;
    case kDosAccessDenied:
        return EACCES;
    case kDosInvalidHandle:
        return EBADF;
    case kShortWrite:
        return ENOSPC;
    default:
        return 0;
    }
}

// On POSIX the text is the C library's, and the cases expect its English wording. On Windows it is
// only the number, so error 112 reads "Windows error 112" and shows that the right number came
// through.
void HostErrorText(uint32_t error, char* text, uint32_t capacity) {
    // The temporary string lives until snprintf returns, so its c_str() is good for the call;
    // snprintf cuts the text to capacity and ends it with a zero.
    snprintf(text, capacity, "%s",
             Host.windows ? ("Windows error " + std::to_string(error)).c_str()
                          : strerror(static_cast<int>(error)));
}

// Picks the remark put in brackets after the system's text: EFBIG brings the one on ulimit -f,
// EAGAIN the one on a full pipe or device that does not wait.
HostErrorGloss HostGlossOfError(uint32_t error) {
    // Windows numbers its errors differently, so comparing them with errno values would gloss the
    // wrong ones.
    if (Host.windows)
        return HostErrorGloss::kNone;
    return error == EFBIG    ? HostErrorGloss::kSizeLimit
           : error == EAGAIN ? HostErrorGloss::kWouldBlock
                             : HostErrorGloss::kNone;
}

// The code page is filled in even when the answer is false. With 850 set, RL is unspellable and
// any other name is not; with 0, RL too counts as plainly not set.
bool HostValueUnspellable(const char* name, uint32_t* codePage) {
    *codePage = Host.unspellableIn;
    return Host.unspellableIn != 0 && strcmp(name, "RL") == 0;
}

HostDialect HostWordsDialect() {
    return Host.windows ? HostDialect::kWindows : HostDialect::kPosix;
}

// A DOS path spelled as the host would: under /run on POSIX, under R:\ on Windows.
void HostSpellPath(const char* dosPath, HostPath* path) {
    // D\A\STORE.DAT becomes /run/D/A/STORE.DAT on POSIX and R:\D\A\STORE.DAT on Windows. The
    // prefix shows in the expected lines that a path went through this function.
    std::string spelled = Host.windows ? "R:\\" : "/run/";
    for (const char* c = dosPath; *c != 0; c++)
        spelled += !Host.windows && *c == '\\' ? '/' : *c;
    // The length leaves out the ending zero, while the copy below takes it along with the one
    // extra byte.
    path->length = static_cast<uint16_t>(spelled.size());
    memcpy(path->text, spelled.c_str(), spelled.size() + 1);
}

// The handle is the standard file's own number, which is how HostWrite knows standard error by 2.
HostFile HostStandardFile(uint8_t which) {
    return HostFile{which};
}

// Takes every write whole and reports success, so the end's words are never cut short here. Bytes
// for handles other than 2 are dropped.
uint16_t HostWrite(HostFile file, const void* buffer, uint32_t count, uint32_t* done) {
    if (file.value == 2)
        Host.err.append(static_cast<const char*>(buffer), count);
    *done = count;
    return 0;
}

// The pointer leads into Host, so what it shows changes as soon as a case resets or sets the stub.
const FileFailure* LastFileFailure() {
    return Host.failed ? &Host.failure : nullptr;
}

// The remedy is handed over and not worked out from the path, so a case can pair any remedy with
// any failure.
ImageRemedy HostImageRemedy() {
    return Host.remedy;
}

// Parts a view whose reader left, which ends with kExitDone and no words, from one whose lines
// could not be written.
bool WriteMetAGoneReader() {
    return Host.readerGone;
}

uint32_t StandardOutputError() {
    return Host.outputError;
}

// A stored text that does not decode is a fault of the build's.
void RunError(uint16_t) {
    // Ends the whole test program instead of failing one case, since there would be no words left
    // to compare.
    abort();
}

// Gives the path back unchanged: the program paths in these cases are already absolute, and no
// file system is asked. The extra byte copied is the ending zero.
void FindFullPath(const char* hostPath, HostPath* full) {
    full->length = static_cast<uint16_t>(strlen(hostPath));
    memcpy(full->text, hostPath, full->length + 1u);
}

namespace {

// Makes the record a driver would leave. Name, number and limit stay zero here; the cases that
// need them set them on the result before passing it to EndOf.
RunEnd End(EndCause cause, EndStep step = EndStep::kNone, uint16_t dosResult = 0,
           const char* path = "") {
    RunEnd end = {};
    end.cause = cause;
    end.step = step;
    end.dosResult = dosResult;
    end.screenRows = 3;
    snprintf(end.path, sizeof end.path, "%s", path);
    return end;
}

// The line holds all that went to standard error, which can be two lines when the screen failed as
// well as the run.
struct Said {
    uint8_t exit;
    std::string line;
};

// The run ends as recorded, halted with code; the screen written or not.
Said EndOf(const RunEnd& end, uint8_t code, uint16_t screenResult = 0, uint32_t screenError = 0) {
    // Some tests end several runs in one body; without this the words of the earlier ends would
    // stand before the new ones.
    Host.err.clear();
    // The record must come before the report, which is handed only the code and the screen's
    // outcome and takes the cause, step and path from what was recorded.
    RecordRunEnd(&end);
    uint8_t exit = ReportEndOnStandardError(code, nullptr, screenResult, screenError);
    return Said{exit, Host.err};
}

// Host and the image failure outlive a single test, so both are put back before each one. SetUp
// runs once per test and not per table row, which is why the loops reset Host themselves.
class EndWords : public testing::Test {
  protected:
    void SetUp() override {
        Host = StubHost{};
        // The image failure is not kept in Host, so a fresh StubHost would leave an earlier test's
        // failure standing.
        ClearImageFailure();
    }
};

// The host's own error, where one was kept, tells more than the DOS result: three rows share
// kShortWrite, yet ENOSPC, EFBIG and EDQUOT each give their own reason. Without one, the words
// come from the refusal or the DOS result. For a missing path the line names the directory, the
// file's path cut at its last separator: /run/D/A/STORE.DAT gives /run/D/A.
TEST_F(EndWords, EachFailureOnAFileNamesItsStepItsFileAndItsRealReason) {
    struct Case {
        const char* what;
        EndStep step;
        uint16_t dosResult;
        uint32_t hostError; // kept by the PC with the failure; 0 for none
        Refusal refusal;
        bool windows;
        std::string line;
    } cases[] = {
        {"a directory on the way missing", EndStep::kOpen, kDosPathNotFound, 0, Refusal::kNone,
         false, "cannot open /run/D/A/STORE.DAT: the directory /run/D/A does not exist"},
        {"a folder on the way missing", EndStep::kOpen, kDosPathNotFound, 0, Refusal::kNone, true,
         "cannot open R:\\D\\A\\STORE.DAT: the folder R:\\D\\A does not exist"},
        {"a full disk", EndStep::kWrite, kShortWrite, ENOSPC, Refusal::kNone, false,
         "cannot write /run/D/A/STORE.DAT: No space left on device"},
        {"a file-size limit", EndStep::kWrite, kShortWrite, EFBIG, Refusal::kNone, false,
         "cannot write /run/D/A/STORE.DAT: File too large (over the file-size limit, ulimit -f)"},
        {"a quota", EndStep::kWrite, kShortWrite, EDQUOT, Refusal::kNone, false,
         "cannot write /run/D/A/STORE.DAT: Disk quota exceeded"},
        {"a read-only file system", EndStep::kOpen, kDosWriteProtected, EROFS, Refusal::kNone,
         false, "cannot open /run/D/A/STORE.DAT: Read-only file system"},
        {"a busy text file", EndStep::kOpen, kDosAccessDenied, ETXTBSY, Refusal::kNone, false,
         "cannot open /run/D/A/STORE.DAT: Text file busy"},
        {"another program's lock", EndStep::kRead, kDosLockViolation, 0, Refusal::kNone, false,
         "cannot read /run/D/A/STORE.DAT: it is locked by another program"},
        {"Windows' own words", EndStep::kWrite, kShortWrite, 112, Refusal::kNone, true,
         "cannot write R:\\D\\A\\STORE.DAT: Windows error 112"},
        {"the PC's refusal of a directory", EndStep::kOpen, kDosAccessDenied, 0,
         Refusal::kDirectory, true, "cannot open R:\\D\\A\\STORE.DAT: it is a folder"},
        {"a DOS result no system has words for", EndStep::kSeek, kFileNotOpen, 0, Refusal::kNone,
         false, "cannot position in /run/D/A/STORE.DAT: the file is not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh host for each row, so that no refusal or error is carried over from the row
        // before.
        Host = StubHost{};
        Host.windows = c.windows;
        Host.failed = true;
        // Step and result match those in the recorded end below, so the kept failure and the
        // record speak of the same event; the host error and the refusal are what it adds.
        Host.failure.operation = c.step;
        Host.failure.result = c.dosResult;
        Host.failure.hostError = c.hostError;
        Host.failure.refusal = c.refusal;
        // The path goes in as DOS spells it; the expected lines have it in the host's spelling.
        Said said =
            EndOf(End(EndCause::kFileFailed, c.step, c.dosResult, "D\\A\\STORE.DAT"), kExitFatal);
        // The whole text is compared, so a second line or a missing line end fails too.
        EXPECT_EQ(said.line, "rotline: " + c.line + "\n");
        EXPECT_EQ(said.exit, kExitFatal);
    }
}

// Control bytes come out as visible escapes: a newline as \n, a tab as \t, others as \x and two
// hex digits. Printed raw, they could break the message into lines or drive the terminal.
TEST_F(EndWords, WhatComesFromOutsideStaysOneLineOfNoControls) {
    RunEnd end = End(EndCause::kBadArgument);
    // A newline that would start a second line, then the escape sequence that clears a terminal's
    // screen.
    snprintf(end.name, sizeof end.name, "1\n\x1B[2J");
    EXPECT_EQ(EndOf(end, kExitUsage).line,
              "rotline: invalid argument '1\\n\\x1B[2J' (the index of a line is 1..32766, or $ "
              "and hex digits)\n");
    // A path keeps its blanks and its UTF-8, but no C0 or C1 control.
    end = End(EndCause::kNoUsableLine, EndStep::kNone, 0,
              "caf\xC3\xA9 \t\r\xC2\x9B"
              "1m");
    // C3 A9 is a printable character in UTF-8 and stays. C2 9B is the control U+009B, which some
    // terminals take like ESC [, so both its bytes are escaped. The literal is split before "1m"
    // because a hex escape would otherwise swallow the 1 as a further digit.
    EXPECT_EQ(EndOf(end, kExitUsage).line,
              "rotline: no usable line in /run/caf\xC3\xA9 \\t\\r\\xC2\\x9B1m (lines that are "
              "empty or begin with ; or a blank are skipped)\n");
    // With the variable missing the directory is unknown, so the line gives the bare file name
    // without the host's prefix.
    end = End(EndCause::kVariableMissing, EndStep::kNone, 0, "STORE.DAT");
    snprintf(end.name, sizeof end.name, "R\x07L");
    EXPECT_EQ(EndOf(end, kExitFatal).line,
              "rotline: cannot find STORE.DAT: the environment variable R\\x07L is not set; it "
              "names the directory that holds it\n");
}

// A variable that is there, only not in the code page's characters, is not
// said to be missing.
TEST_F(EndWords, AVariableIsToldMissingOrUnspellableAsItIs) {
    struct Case {
        // 0 makes the stub deny that the value is unspellable, which leaves "not set" as the
        // reason.
        uint32_t unspellableIn;
        std::string line;
    } cases[] = {
        {0, "the environment variable RL is not set; it names the folder that holds it"},
        {850, "the environment variable RL is set, but holds a character that the console's code "
              "page (850) lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unspellableIn);
        Host = StubHost{};
        Host.windows = true;
        Host.unspellableIn = c.unspellableIn;
        RunEnd end = End(EndCause::kVariableMissing, EndStep::kNone, 0, "STORE.DAT");
        // The name has to be RL, the only one the stub ever calls unspellable.
        snprintf(end.name, sizeof end.name, "RL");
        EXPECT_EQ(EndOf(end, kExitFatal).line, "rotline: cannot find STORE.DAT: " + c.line + "\n");
    }
}

// A directory in a root is the root with its separator: R: alone would be
// the drive's current directory.
TEST_F(EndWords, TheDirectoryOfAFileInARootIsTheRoot) {
    struct Case {
        bool windows;
        // The full path of the program, from which the report takes the folder.
        const char* program;
        std::string directory;
    } cases[] = {
        {true, "R:\\rotline.exe", "its folder R:\\ is not writable"},
        {true, "R:\\p\\rotline.exe", "its folder R:\\p is not writable"},
        {false, "/rotline", "its directory / is not writable"},
        {false, "/p/rotline", "its directory /p is not writable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Host = StubHost{};
        Host.windows = c.windows;
        SetImageCallFailure(ImageFailure::kFolderReadOnly, "", 0, c.program);
        std::string line = EndOf(End(EndCause::kIndexNotStored), kExitIndexNotStored).line;
        EXPECT_NE(line.find(std::string(": ") + c.directory + ";"), std::string::npos) << line;
    }
}

// The same number field is a count of characters for one cause and a waiting time for another, so
// each is checked with its own unit.
TEST_F(EndWords, TheFiguresSaidAreTheOnesRecorded) {
    RunEnd end = End(EndCause::kPathTooLong, EndStep::kNone, 0, "D\\STORE.DAT");
    // Far longer than the path recorded: the line must take its figure from here and not measure
    // the path. The dots after the path mark it as cut.
    end.number = 4010;
    end.limit = 255;
    EXPECT_EQ(EndOf(end, kExitFatal).line,
              "rotline: cannot open /run/D/STORE.DAT...: its path is 4010 characters, longer "
              "than the 255 a path may have\n");
    end = End(EndCause::kRecordLocked, EndStep::kNone, 0, "STORE.DAT");
    // In thousandths of a second: 1490 is told as 1 s.
    end.number = 1490;
    EXPECT_EQ(EndOf(end, kExitFatal).line,
              "rotline: cannot update /run/STORE.DAT: its record is locked by another program "
              "(waited 1 s)\n");
}

// 3 exactly when the position is not in the program's file; a view whose lines
// did not go out 4, unless their reader went away; a screen not written turns
// only a success into 4.
TEST_F(EndWords, TheExitCodeFollowsWhatTheRunDidAndWhatBecameOfItsOutput) {
    struct Case {
        const char* what;
        EndCause cause;
        // The code the run halted with; exit below is what the process should return, and the two
        // differ where the outcome overrides the halt.
        uint8_t halted;
        ImageFailure image;
        bool readerGone;
        // A DOS result, 0 for a screen that was written; any other value goes in together with
        // ENOSPC.
        uint16_t screenResult;
        uint8_t exit;
        std::string lineStart; // "" for no line at all
    } cases[] = {
        {"done", EndCause::kDone, kExitDone, ImageFailure::kNone, false, 0, kExitDone, ""},
        {"a screen into a full disk", EndCause::kDone, kExitDone, ImageFailure::kNone, false,
         kShortWrite, kExitOutputFailed,
         "rotline: cannot write the screen to standard output: No space left on device\n"},
        {"a failure and no screen", EndCause::kNoUsableLine, kExitUsage, ImageFailure::kNone, false,
         kShortWrite, kExitUsage,
         "rotline: cannot write the screen to standard output: No space left on device\n"
         "rotline: no usable line"},
        {"not stored", EndCause::kIndexNotStored, kExitIndexNotStored, ImageFailure::kReadOnly,
         false, 0, kExitIndexNotStored,
         "rotline: the line was written, but its position in the list could not be stored in "
         "/p/rotline: it is read-only; the next run writes the same line again (make a copy of "
         "your own, ~/.local/bin/rotline, and run it from this directory: mkdir -p ~/.local/bin "
         "&& install -m 755 /p/rotline ~/.local/bin/)\n"},
        {"stored, its folder not synced", EndCause::kIndexNotStored, kExitIndexNotStored,
         ImageFailure::kStoredNotDurable, false, 0, kExitDone,
         "rotline: the line was written and its position in the list stored in /p/rotline, but "
         "its directory could not be synced to disk (Input/output error)\n"},
        {"a view's lines not written", EndCause::kOutputFailed, kExitOutputFailed,
         ImageFailure::kNone, false, 0, kExitOutputFailed,
         "rotline: cannot write to standard output: Resource temporarily unavailable (a pipe or "
         "device that does not wait, and is full)\n"},
        {"a view's reader gone", EndCause::kOutputFailed, kExitOutputFailed, ImageFailure::kNone,
         true, 0, kExitDone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host = StubHost{};
        Host.readerGone = c.readerGone;
        // Set in every row, though only a failed view may show it; in the others its text would
        // spoil the expected line.
        Host.outputError = EAGAIN;
        // Resetting Host does not touch the image failure, so a row without one must clear what
        // the row before set.
        if (c.image != ImageFailure::kNone)
            SetImageCallFailure(c.image, "", EIO, "/p/rotline");
        else
            ClearImageFailure();
        // For a failed view the DOS result is a lock violation, which has other words of its own.
        // The expected "Resource temporarily unavailable" can thus come only from the host's
        // output error.
        RunEnd end = End(c.cause, EndStep::kNone,
                         c.cause == EndCause::kOutputFailed ? kDosLockViolation : kDosAccessDenied);
        Said said = EndOf(end, c.halted, c.screenResult, c.screenResult != 0 ? ENOSPC : 0);
        EXPECT_EQ(said.exit, c.exit);
        // Every text begins with the empty string, so a row that expects silence needs a
        // comparison of the whole.
        if (c.lineStart.empty())
            EXPECT_EQ(said.line, "");
        else
            EXPECT_EQ(said.line.substr(0, c.lineStart.size()), c.lineStart) << said.line;
    }
}

// What to run so that the next run stores its position, as one command of the
// host's shell: every path in it one word there, however it is spelled.
TEST_F(EndWords, TheAdviceIsACommandOfTheHostsShell) {
    struct Case {
        const char* what;
        bool windows;
        ImageFailure reason;
        // The same reason can lead to different commands: kReadOnly appears with a copy, a chmod
        // and a replacement in place, as the remedy decides.
        ImageRemedy remedy;
        // Quoted only where the shell needs it: /usr/bin/rotline stays bare, while the blank and
        // the apostrophe in /srv/it's mine/rotline call for quotes. The apostrophe closes the
        // quotes, stands escaped by a backslash, and opens them again.
        const char* path;
        std::string advice; // after "again"; "" for none
    } cases[] = {
        {"a copy", false, ImageFailure::kSystemProgram, ImageRemedy::kCopy, "/usr/bin/rotline",
         " (make a copy of your own, ~/.local/bin/rotline, and run it from this directory: mkdir "
         "-p ~/.local/bin && install -m 755 /usr/bin/rotline ~/.local/bin/)"},
        {"a path a shell would split", false, ImageFailure::kReadOnly, ImageRemedy::kCopy,
         "/srv/it's mine/rotline",
         " (make a copy of your own, ~/.local/bin/rotline, and run it from this directory: mkdir "
         "-p ~/.local/bin && install -m 755 '/srv/it'\\''s mine/rotline' ~/.local/bin/)"},
        {"your own file", false, ImageFailure::kReadOnly, ImageRemedy::kMakeWritable,
         "/home/u/bin/rotline", " (it is yours: chmod u+w /home/u/bin/rotline)"},
        {"your own folder", false, ImageFailure::kFolderReadOnly, ImageRemedy::kMakeFolderWritable,
         "/home/u/.local/bin/rotline", " (it is yours: chmod u+w /home/u/.local/bin)"},
        {"another's file in your place", false, ImageFailure::kReadOnly,
         ImageRemedy::kReplaceInPlace, "/home/u/.local/bin/rotline",
         " (make it a copy of your own: install -m 755 /home/u/.local/bin/rotline "
         "/home/u/.local/bin/rotline.new && mv -f /home/u/.local/bin/rotline.new "
         "/home/u/.local/bin/rotline)"},
        {"nothing that would help", false, ImageFailure::kFolderReadOnly, ImageRemedy::kNone,
         "/home/u/.local/bin/rotline", ""},
        {"a copy on Windows", true, ImageFailure::kReadOnly, ImageRemedy::kCopy,
         "C:\\Program Files\\rotline\\rotline.exe",
         " (make a copy of your own, %LOCALAPPDATA%\\Programs\\rotline\\rotline.exe, and run it "
         "from this folder: mkdir \"%LOCALAPPDATA%\\Programs\\rotline\" 2>nul & copy /y "
         "\"C:\\Program Files\\rotline\\rotline.exe\" \"%LOCALAPPDATA%\\Programs\\rotline\\\" && "
         "attrib -r \"%LOCALAPPDATA%\\Programs\\rotline\\rotline.exe\")"},
        {"your own file on Windows", true, ImageFailure::kReadOnly, ImageRemedy::kMakeWritable,
         "C:\\Users\\u\\rotline.exe", " (it is yours: attrib -r \"C:\\Users\\u\\rotline.exe\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host = StubHost{};
        Host.windows = c.windows;
        Host.remedy = c.remedy;
        SetImageCallFailure(c.reason, "", EIO, c.path);
        Said said = EndOf(End(EndCause::kIndexNotStored, EndStep::kNone, kDosAccessDenied),
                          kExitIndexNotStored);
        // The advice begins right after these words, so they serve as the mark to cut at.
        const std::string again = "the next run writes the same line again";
        size_t at = said.line.find(again);
        // Must stop the test here: adding to npos would wrap round to a small offset and compare
        // the wrong part of the line.
        ASSERT_NE(at, std::string::npos) << said.line;
        // Compares up to the very end, so an empty advice means that the line ends straight after
        // "again".
        EXPECT_EQ(said.line.substr(at + again.size()), c.advice + "\n");
    }
}

// Every reason a host gives for the image's failure is told, each in words of
// its own or by the call and the system's error.
TEST_F(EndWords, EveryImageFailureHasItsWords) {
    std::set<std::string> lines;
    // The count rests on kSystemProgram being the last reason; one added after it would not be
    // tried until this bound is moved.
    const int kReasons = static_cast<int>(ImageFailure::kSystemProgram) + 1;
    for (int reason = 1; reason < kReasons; reason++) {
        SCOPED_TRACE(reason);
        Host = StubHost{};
        ImageFailure failure = static_cast<ImageFailure>(reason);
        // A full disk and a full quota get the error that belongs to them. All the others share
        // EIO, so their lines can differ only by the words for the reason.
        uint32_t error = failure == ImageFailure::kDiskFull    ? ENOSPC
                         : failure == ImageFailure::kQuotaFull ? EDQUOT
                                                               : EIO;
        SetImageCallFailure(failure, "", error, "/p/rotline");
        Said said = EndOf(End(EndCause::kIndexNotStored, EndStep::kNone, kDosAccessDenied),
                          kExitIndexNotStored);
        // The first line end is also the last character, so each reason is told in a single line.
        EXPECT_EQ(said.line.find('\n'), said.line.size() - 1) << said.line;
        // The set drops repeats, so two reasons told in the same words show up as a smaller count
        // below.
        lines.insert(said.line);
    }
    // kRefused and kCallFailed both come down to the call and its error.
    EXPECT_EQ(lines.size(), static_cast<size_t>(kReasons - 2));
}

// The decision alone, without host or record. A halt for an index not stored falls back to success
// once the index is stored, and then the output counts: with kFailed it becomes kExitOutputFailed.
// A failed output becomes kExitDone if the reader is gone. Fatal, usage and unlisted codes such as
// 30 pass through, even with a failed output.
TEST(ExitCodeOf, OneDecisionForEveryEnd) {
    struct Case {
        uint8_t halted;
        bool indexStored;
        OutputFate output;
        uint8_t exit;
    } cases[] = {
        {kExitDone, true, OutputFate::kWritten, kExitDone},
        {kExitDone, true, OutputFate::kReaderGone, kExitDone},
        {kExitDone, true, OutputFate::kFailed, kExitOutputFailed},
        {kExitIndexNotStored, false, OutputFate::kWritten, kExitIndexNotStored},
        {kExitIndexNotStored, false, OutputFate::kFailed, kExitIndexNotStored},
        {kExitIndexNotStored, true, OutputFate::kWritten, kExitDone},
        {kExitIndexNotStored, true, OutputFate::kFailed, kExitOutputFailed},
        {kExitOutputFailed, true, OutputFate::kFailed, kExitOutputFailed},
        {kExitOutputFailed, true, OutputFate::kReaderGone, kExitDone},
        {kExitFatal, true, OutputFate::kFailed, kExitFatal},
        {kExitUsage, true, OutputFate::kFailed, kExitUsage},
        {30, true, OutputFate::kFailed, 30},
    };
    // The halted code is cast for the message because a uint8_t would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(ExitCodeOf(c.halted, c.indexStored, c.output), c.exit)
            << int(c.halted) << " " << c.indexStored << " " << int(c.output);
}

} // namespace
