/*
 * Gives tests control of the emulated PC, in two ways. A test in the same process resets the
 * machine, starts programs with chosen arguments and environment, and swaps entries of the
 * Syscalls table. A test that runs the whole program steers it through ROTLINE_ variables instead:
 * ApplyTestEnvironment reads them once the machine has its video state, and WriteTestScreenDump
 * later writes the screen to the path kept in ScreenDumpPath. None of it is compiled without
 * ROTLINE_TESTING.
 */
#if defined(ROTLINE_TESTING)

#include "platform/posix/testhooks.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/posix/environment.h"
#include "platform/posix/faults.h"
#include "platform/posix/files.h"
#include "platform/posix/image.h"
#include "platform/posix/memory.h"
#include "platform/posix/programblocks.h"

static std::string ScreenDumpPath;

void TestSetUpVideo(const TestVideo& video) {
    SetVideoAdapter(video.adapter, video.displayCode);
    SetVideoBiosData(video.mode, video.columnByte, video.rowByte);
    SetPageCursor(0, video.cursorColumn, video.cursorRow);
    SetActivePage(video.activePage);
}

// Files are closed before the system calls are restored, so a test's replacements still see those
// closes. The video state is set last because it lies partly in the memory that ClearRealMemory
// wipes.
void TestResetMachine() {
    CloseAllFiles();
    TestRestoreSyscalls();
    ResetFileOperations();
    ForgetRunningImage();
    UseProgramEnvironment(nullptr);
    ScreenDumpPath.clear();
    ClearRealMemory();
    TestSetUpVideo(TestVideo{});
}

void TestCursor(uint8_t page, uint8_t* column, uint8_t* row) {
    PageCursor(page, column, row);
}

uint8_t TestActivePage() {
    return ActivePage();
}

static void BuildBlocks(const std::vector<std::string>& args,
                        const std::vector<std::string>& environment, const char* exePath) {
    // The first entry stands for the program's name, which the command tail leaves out.
    std::vector<std::string> argStore{"rotline"};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // Kept until the next program is started: the environment is looked up in place.
    static std::vector<std::string> envStore;
    // The pointer array has to outlive this call as well as the strings. argv may be local, since
    // its text is copied into the command tail.
    static std::vector<char*> envp;
    // The strings must be in place before their addresses are collected below; assigning envStore
    // later would leave envp dangling.
    envStore = environment;
    envp.clear();
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    ClearProgramBlocks();
    BuildProgramBlocks(static_cast<int>(argStore.size()), argv.data(), envp.data(), exePath);
}

void TestStartProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, const std::string& exePath) {
    ForgetRunningImage();
    BuildBlocks(args, environment, exePath.c_str());
}

// Unlike TestStartProgram, which takes the DOS path as given, this identifies a real host file
// first, and RunningImageDosPath then supplies the path for the environment block.
void TestStartProgramFrom(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment,
                          const std::string& imagePath) {
    IdentifyImageFile(imagePath.c_str());
    BuildBlocks(args, environment, RunningImageDosPath());
}

// Returns the function in force until now, which may itself be a replacement, so that overrides
// can be nested. The replacement must have the exact signature to which the matching Sys function
// casts it.
SysFn TestOverrideSyscall(SyscallId id, SysFn replacement) {
    SysFn previous = Syscalls[id].current;
    Syscalls[id].current = replacement;
    return previous;
}

void TestRestoreSyscall(SyscallId id) {
    Syscalls[id].current = Syscalls[id].original;
}

void TestRestoreSyscalls() {
    for (int id = 0; id < kSyscallCount; id++)
        TestRestoreSyscall(static_cast<SyscallId>(id));
}

// Stops the run at once, so that a mistyped setting cannot pass for a test of the default state.
[[noreturn]] static void RefuseSetting(const char* name, const char* value) {
    fprintf(stderr, "%s: cannot use \"%s\"\n", name, value);
    _exit(125);
}

// Takes the whole text as one number from low to high, and leaves *value alone on failure. Base 0
// lets "0x10" mean 16 and "010" mean 8.
static bool ParseNumber(const std::string& text, unsigned long low, unsigned long high,
                        unsigned long* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long n = strtoul(text.c_str(), &end, 0);
    // strtoul accepts a minus sign and wraps the result around, hence the look at the first
    // character.
    if (errno != 0 || *end != 0 || text[0] == '-' || n < low || n > high)
        return false;
    *value = n;
    return true;
}

// Applies one key and its value to *video. False means an unknown key or a value out of range.
static bool ApplyVideoSetting(const std::string& key, const std::string& value, TestVideo* video,
                              bool* modeGiven) {
    unsigned long n = 0, m = 0;
    if (key == "adapter") {
        static const struct {
            const char* name;
            VideoAdapter adapter;
        } kAdapters[] = {{"vga", VideoAdapter::kVga},
                         {"ega", VideoAdapter::kEga},
                         {"cga", VideoAdapter::kCga},
                         {"hercules", VideoAdapter::kHercules}};
        for (const auto& a : kAdapters)
            if (value == a.name) {
                video->adapter = a.adapter;
                return true;
            }
        return false;
    }
    // Column first, then row: "10:5" is column 10, row 5, both counted from 0.
    if (key == "cursor") {
        size_t colon = value.find(':');
        if (colon == std::string::npos || !ParseNumber(value.substr(0, colon), 0, 255, &n) ||
            !ParseNumber(value.substr(colon + 1), 0, 255, &m))
            return false;
        video->cursorColumn = static_cast<uint8_t>(n);
        video->cursorRow = static_cast<uint8_t>(m);
        return true;
    }
    // A count of rows, where the BIOS keeps the number of the last one: 25 is stored as 24, and
    // 256 still fits the byte as 255. The key "rowbyte" sets the stored byte directly.
    if (key == "rows") {
        if (!ParseNumber(value, 1, 256, &n))
            return false;
        video->rowByte = static_cast<uint8_t>(n - 1);
        return true;
    }
    static const struct {
        const char* key;
        unsigned long high;
        uint8_t TestVideo::*field;
    } kBytes[] = {{"mode", 255, &TestVideo::mode},
                  {"cols", 255, &TestVideo::columnByte},
                  {"rowbyte", 255, &TestVideo::rowByte},
                  {"page", 7, &TestVideo::activePage},
                  {"dcc", 255, &TestVideo::displayCode}};
    for (const auto& b : kBytes)
        if (key == b.key) {
            if (!ParseNumber(value, 0, b.high, &n))
                return false;
            video->*b.field = static_cast<uint8_t>(n);
            // Noted so that the caller's default for Hercules does not replace a mode the setting
            // asked for.
            if (b.field == &TestVideo::mode)
                *modeGiven = true;
            return true;
        }
    return false;
}

// Starts from the machine's present state, so a setting changes just what it names: "cols=40"
// keeps mode, rows and cursor.
static void ApplyTestVideo(const char* setting) {
    TestVideo video;
    video.adapter = CurrentVideoAdapter();
    video.mode = PeekByte(kBiosDataSegment, kBiosVideoMode);
    video.columnByte = PeekByte(kBiosDataSegment, kBiosColumns);
    video.rowByte = PeekByte(kBiosDataSegment, kBiosLastRow);
    PageCursor(0, &video.cursorColumn, &video.cursorRow);
    video.activePage = ActivePage();
    bool modeGiven = false;
    std::string all(setting);
    size_t start = 0;
    // With <= an empty setting or a trailing comma still yields one empty item, which has no
    // equals sign and is refused.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        std::string item =
            all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t equals = item.find('=');
        if (equals == std::string::npos ||
            !ApplyVideoSetting(item.substr(0, equals), item.substr(equals + 1), &video, &modeGiven))
            RefuseSetting("ROTLINE_TEST_VIDEO", setting);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Mode 7 is the monochrome text mode. Decided after the loop, so that "mode" may stand before
    // or after "adapter".
    if (video.adapter == VideoAdapter::kHercules && !modeGiven)
        video.mode = 7;
    TestSetUpVideo(video);
}

// The setting is a count and a code, both at least 1: "3:5" passes 3 and 5 to TestSetFault.
static void ApplyTestFault(const char* setting) {
    std::string all(setting);
    size_t colon = all.find(':');
    unsigned long n = 0, code = 0;
    if (colon == std::string::npos || !ParseNumber(all.substr(0, colon), 1, 0xFFFFFFFFul, &n) ||
        !ParseNumber(all.substr(colon + 1), 1, 0xFFFF, &code))
        RefuseSetting("ROTLINE_FAULT", setting);
    TestSetFault(static_cast<uint32_t>(n), static_cast<uint16_t>(code));
}

void ApplyTestEnvironment() {
    ResetFileOperations();
    if (const char* video = getenv("ROTLINE_TEST_VIDEO"))
        ApplyTestVideo(video);
    if (const char* fault = getenv("ROTLINE_FAULT"))
        ApplyTestFault(fault);
    if (const char* trace = getenv("ROTLINE_FAULT_TRACE"))
        TestSetFaultTrace(trace);
    const char* dump = getenv("ROTLINE_SCREEN_DUMP");
    ScreenDumpPath = dump != nullptr ? dump : "";
}

// Writes six header bytes (columns, rows, cursor column, cursor row, segment low byte first), then
// two bytes for each cell. A screen of 80 by 25 makes 6 + 4000 bytes.
void WriteTestScreenDump() {
    if (ScreenDumpPath.empty())
        return;
    DisplayedScreen screen = DisplayedPage0();
    // The header has one byte for the rows; limiting them here keeps it in step with the number of
    // cells written.
    uint16_t rows = screen.rows > 255 ? 255 : screen.rows;
    std::string dump;
    dump.push_back(static_cast<char>(screen.columns));
    dump.push_back(static_cast<char>(rows));
    dump.push_back(static_cast<char>(screen.cursorColumn));
    dump.push_back(static_cast<char>(screen.cursorRow));
    dump.push_back(static_cast<char>(screen.segment & 0xFF));
    dump.push_back(static_cast<char>(screen.segment >> 8));
    uint32_t bytes = static_cast<uint32_t>(screen.columns) * rows * 2;
    for (uint32_t i = 0; i < bytes; i++)
        dump.push_back(static_cast<char>(PeekByte(screen.segment, static_cast<uint16_t>(i))));
    int fd = open(ScreenDumpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // The dump is best effort: a failed open or write leaves the program's own result as it was.
    ssize_t ignored = write(fd, dump.data(), dump.size());
    (void)ignored;
    close(fd);
}

#endif
