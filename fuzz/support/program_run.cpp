/*
 * Runs the whole program inside the fuzzer's own process and collects what it left on disk.
 * RunWholeProgram writes the input files into one scratch directory, resets the test machine and
 * the program's globals, and calls RotlineMain. The end handler jumps back out of the program,
 * after which the files are read into a ProgramOutcome. The directory is shared by all runs of the
 * process, so each run must first replace what the last one left. Expect and Mismatch, which the
 * fuzz entries also use, end the process on a difference.
 */
#include "support/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/openmode.h"
#include "driver/ioresult.h"
#include "driver/rotate.h"
#include "driver/run.h"
#include "driver/target.h"
#include "platform/machine.h"
#include "platform/pc/video.h"
#include "runtime/textstream.h"
#include "screen/console.h"
#include "screen/direct.h"
#include "screen/geometry.h"
#include "support/testmachine.h"

namespace {

const char kList[] = "ROTLINE.LST";
const char kStore[] = "STORE.DAT";
const char kImage[] = "rotline";

// Prefers /dev/shm when it is writable, then TMPDIR, then /tmp. mkdtemp fills in the X's in place,
// so the string's own buffer is handed over.
std::string MakeScratchDirectory() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : getenv("TMPDIR");
    std::string templ = std::string(base != nullptr ? base : "/tmp") + "/rotline-fuzz-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
        perror("rotline fuzz: scratch directory");
        exit(1);
    }
    return templ;
}

// Empty until the first call of ScratchDirectory, which is how both that function and the removal
// know whether there is a directory.
std::string Scratch;

// Runs at normal exit only. Since abort skips atexit handlers, a mismatch leaves the directory
// behind with the files of the failing run.
void RemoveScratch() {
    if (Scratch.empty())
        return;
    if (DIR* dir = opendir(Scratch.c_str())) {
        while (struct dirent* e = readdir(dir))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                unlink((Scratch + "/" + e->d_name).c_str());
        closedir(dir);
    }
    rmdir(Scratch.c_str());
}

// Removing the old file first gives a new one, with nothing left of the earlier mode. The mode is
// set afterwards because fopen creates files without execute permission.
void WriteFile(const char* name, const std::string& bytes, mode_t mode) {
    unlink(name);
    FILE* f = fopen(name, "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
        Mismatch(std::string("cannot write ") + name);
    chmod(name, mode);
}

bool ReadFile(const char* name, std::string* bytes) {
    FILE* f = fopen(name, "rb");
    if (f == nullptr)
        return false;
    bytes->clear();
    char block[8192];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        bytes->append(block, n);
    fclose(f);
    return true;
}

// Overwrites bytes that must already exist: 0x1000 with count 8 gives 00 10 and six zeros. Count
// may be at most 8, the width of the value.
void PutLittleEndian(std::string* bytes, size_t at, uint64_t value, int count) {
    for (int i = 0; i < count; i++)
        (*bytes)[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The executable the program rewrites: not a copy of this (large) fuzzer but
// a small ELF file whose one loadable segment holds the index where the
// running program has it, so the program finds and rewrites those two bytes.
constexpr size_t kSegmentOffset = 0x1000;
constexpr size_t kImageSize = 0x2000;

// The offset within the 4096-byte page is kept: an address of 0x404A2C would put the index at
// 0x1A2C in the file.
size_t IndexPosition() {
    uint16_t segment = 0;
    uint32_t address = 0;
    LinkAddressOf(&RotationIndex, &segment, &address);
    return kSegmentOffset + (address & 0xFFF);
}

std::string ImageBytes(int16_t index) {
    uint16_t segment = 0;
    uint32_t address = 0;
    LinkAddressOf(&RotationIndex, &segment, &address);
    std::string image(kImageSize, '\0');
    // A pattern rather than zeros, so that a stray write anywhere is likely to show in the
    // comparison after the run. The header fields and the index are then laid over it.
    for (size_t i = 0; i < kImageSize; i++)
        image[i] = static_cast<char>(i * 7 + 3);
    // The ELF magic, then 64-bit, little-endian, version 1.
    const char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
    std::copy(ident, ident + 8, image.begin());
    PutLittleEndian(&image, 16, 2, 2);  // e_type: executable
    PutLittleEndian(&image, 32, 64, 8); // e_phoff
    PutLittleEndian(&image, 54, 56, 2); // e_phentsize
    PutLittleEndian(&image, 56, 1, 2);  // e_phnum
    PutLittleEndian(&image, 64, 1, 4);  // p_type: PT_LOAD
    PutLittleEndian(&image, 64 + 8, kSegmentOffset, 8);
    // The address rounded down to its page, matching the segment's file offset. For 0x404A2C this
    // is 0x404000, and adding 0xA2C leads back to the index.
    PutLittleEndian(&image, 64 + 16, address & ~0xFFFu, 8);
    PutLittleEndian(&image, 64 + 32, 0x1000, 8); // p_filesz
    PutLittleEndian(&image, 64 + 40, 0x1000, 8); // p_memsz
    PutLittleEndian(&image, IndexPosition(), static_cast<uint16_t>(index), 2);
    return image;
}

// What the run-time start-up and the initialised data give a fresh process.
void ResetProgramGlobals(int16_t storedIndex) {
    // All runs share one process, so a global missing from this list would carry its value from
    // one input to the next.
    RotationIndex = storedIndex;
    OpenMode = 2;
    TextAttr = 0x07;
    IoResult = 0;
    IndexStoreResult = 0;
    UsableLineCount = 0;
    ListLine = FirstLine = SelectedLine = TargetPath = ShortStr{};
    TargetRecord = TargetRecordRec{};
    TargetFile = RecordFile{};
    StdOutput = TextStream{};
    ScreenGeometry = ScreenGeometryRec{};
    StartCursorColumn = StartCursorRow = 0;
    ConsoleWindow = ConsoleWindowRec{};
    ConsolePos = ConsolePosRec{};
    // The list's own file record is private to the driver; left open by the
    // last run, it only makes the next open close a handle that no longer
    // exists, which that close reports and the open ignores.
}

jmp_buf EndOfRun;
int EndCode;

// The program expects its end never to return, so this jumps to the setjmp in RunWholeProgram,
// which must still be active. The code travels in a global.
[[noreturn]] void LeaveRun(uint8_t code) {
    EndCode = code;
    longjmp(EndOfRun, 1);
}

} // namespace

// The old directory is held as an open descriptor, so the way back does not depend on its path.
InScratchDirectory::InScratchDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (previous_ < 0 || chdir(ScratchDirectory().c_str()) != 0)
        Mismatch("cannot change into the scratch directory");
}

InScratchDirectory::~InScratchDirectory() {
    if (fchdir(previous_) != 0)
        Mismatch("cannot change back from the scratch directory");
    close(previous_);
}

const std::string& ScratchDirectory() {
    if (Scratch.empty()) {
        Scratch = MakeScratchDirectory();
        atexit(RemoveScratch);
        // Every end shows its screen on standard output; the fuzzer reports on
        // standard error.
        int null = open("/dev/null", O_WRONLY);
        // Descriptor 1 now refers to /dev/null by itself, so the extra one can go.
        if (null >= 0 && dup2(null, 1) >= 0)
            close(null);
    }
    return Scratch;
}

ProgramOutcome RunWholeProgram(const ProgramSetup& setup) {
    const std::string& dir = ScratchDirectory();
    InScratchDirectory here;
    // Both go before anything is written; otherwise a setup without a list or target would find
    // the last run's file.
    unlink(kList);
    unlink(kStore);
    if (setup.haveList)
        WriteFile(kList, setup.list, 0644);
    if (setup.haveStore)
        WriteFile(kStore, setup.store, 0644);
    std::string image = ImageBytes(setup.storedIndex);
    WriteFile(kImage, image, 0755);

    std::vector<std::string> environment;
    for (std::string entry : setup.environment) {
        // Each @ becomes the scratch path, so "RL=@/missing" names an entry inside it.
        for (size_t at; (at = entry.find('@')) != std::string::npos;)
            entry.replace(at, 1, dir);
        environment.push_back(entry);
    }
    std::string tail;
    // Must drop the same bytes as Predict, or the two would judge different tails. What remains is
    // passed as one argument; an empty tail passes none at all.
    for (char c : setup.tail)
        if (c != '\0')
            tail.push_back(c);
    std::vector<std::string> args;
    if (!tail.empty())
        args.push_back(tail);

    TestResetMachine();
    // With both sizes zero the machine stays as the reset left it.
    if (setup.terminalColumns != 0 || setup.terminalRows != 0) {
        uint8_t columnByte = 0, lastRowByte = 0;
        CapTextGeometry(setup.terminalColumns, setup.terminalRows, &columnByte, &lastRowByte);
        SetVideoBiosData(3, columnByte, lastRowByte);
    }
    ResetProgramGlobals(setup.storedIndex);
    TestStartProgramFrom(args, environment, dir + "/" + kImage);
    TestSetEndHandler(LeaveRun);
    // The first pass gets 0 and runs the program. LeaveRun comes back here with 1, which skips the
    // block and goes on to collect the results.
    if (setjmp(EndOfRun) == 0) {
        BindStdOutputToDos();
        RotlineMain();
    }
    // Taken off before returning, since a jump to EndOfRun is valid only while this function is
    // active.
    TestSetEndHandler(nullptr);

    ProgramOutcome outcome;
    outcome.exitCode = EndCode;
    outcome.haveStore = ReadFile(kStore, &outcome.store);
    std::string after;
    if (ReadFile(kImage, &after) && after.size() == image.size()) {
        size_t at = IndexPosition();
        outcome.storedIndex = static_cast<int16_t>(static_cast<uint8_t>(after[at]) |
                                                   static_cast<uint8_t>(after[at + 1]) << 8);
        // The index may change, so its old bytes are put back before comparing; any difference
        // left lies elsewhere in the file.
        after[at] = image[at];
        after[at + 1] = image[at + 1];
        outcome.imageIntact = after == image;
    }
    // The working directory is still the scratch one, as "here" lives until the return. Names
    // other than the three files count as left behind.
    if (DIR* d = opendir(".")) {
        while (struct dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name != kList && name != kStore && name != kImage)
                outcome.strayFiles.push_back(name);
        }
        closedir(d);
    }
    return outcome;
}

// Ends by abort, which libFuzzer catches as a crash, so it keeps the input that led here.
void Mismatch(const std::string& what) {
    fprintf(stderr, "\n*** rotline fuzz: %s\n", what.c_str());
    abort();
}

// Callers build the message before the condition is looked at, so its expressions must be valid
// even when the check holds.
void Expect(bool condition, const std::string& what) {
    if (!condition)
        Mismatch(what);
}
