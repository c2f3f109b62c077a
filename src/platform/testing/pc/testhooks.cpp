/*
 * Turns the ROTLINE_ environment variables into the state of a test run at start-up, and writes
 * out the screen and hands over the exit code at its end. ApplyTestEnvironment fetches one
 * variable after another into a single static buffer, and the parsers work on Text slices that
 * point into it, so each value must be used up before the next is fetched. A video, fault or host
 * fault setting that cannot be used ends the run with a message instead of being passed over. The
 * screen dump's path is kept in a static of its own until the end of the run, and an empty path
 * means no dump.
 */
#include "platform/testing/pc/testhooks.h"

#include <stddef.h>

#include "platform/machine.h"
#include "platform/pc/host.h"
#include "platform/pc/video.h"

static char ScreenDumpPath[kHostPathMax];

void TestSetUpVideo(const TestVideo& video) {
    SetVideoAdapter(video.adapter, video.displayCode);
    SetVideoBiosData(video.mode, video.columnByte, video.rowByte);
    // The cursor is set on page 0, whichever page is made active next; WriteTestScreenDump shows
    // page 0 too.
    SetPageCursor(0, video.cursorColumn, video.cursorRow);
    SetActivePage(video.activePage);
}

void TestCursor(uint8_t page, uint8_t* column, uint8_t* row) {
    PageCursor(page, column, row);
}

uint8_t TestActivePage() {
    return ActivePage();
}

namespace {

// A piece of a setting's text.
struct Text {
    // Not zero-terminated at length: a slice usually ends in the middle of a longer value, so
    // every reader has to count.
    const char* bytes;
    size_t length;
};

// The whole text must match, not just its beginning. A word shorter than the text stops the loop
// at its own zero, which differs from the text's byte there, so nothing past the word is read.
bool Is(Text text, const char* word) {
    size_t i = 0;
    for (; i < text.length; i++)
        if (word[i] != text.bytes[i])
            return false;
    return word[i] == 0;
}

// The text before the first `mark` in text, and *rest what follows it; false
// where there is no mark, and then *before is the whole text.
bool Split(Text text, char mark, Text* before, Text* rest) {
    // Only the first mark divides: split at "=", a=b=c gives a and b=c.
    for (size_t i = 0; i < text.length; i++)
        if (text.bytes[i] == mark) {
            *before = {text.bytes, i};
            *rest = {text.bytes + i + 1, text.length - i - 1};
            return true;
        }
    *before = text;
    *rest = {text.bytes + text.length, 0};
    return false;
}

// Prints the variable's name and the refused value to standard error. The exit code 125 is none of
// those named in results.h, so a test can tell a bad setting from an end of the program itself.
[[noreturn]] void RefuseSetting(const char* name, Text value) {
    static char line[kHostPathMax * 2 + 64];
    size_t length = 0;
    auto put = [&](const char* bytes, size_t count) {
        for (size_t i = 0; i < count && length < sizeof line; i++)
            line[length++] = bytes[i];
    };
    for (size_t n = 0; name[n] != 0; n++)
        put(name + n, 1);
    put(": cannot use \"", 14);
    put(value.bytes, value.length);
    put("\"\n", 2);
    uint32_t done = 0;
    HostWrite(HostStandardFile(2), line, static_cast<uint32_t>(length), &done);
    HostExit(125);
}

unsigned DigitOf(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    // Not below any base in use, so the callers' comparison with the base also turns away
    // characters that are no digits.
    return 16;
}

// A number as strtoul takes one in base 0 (decimal, 0x-prefixed hex, or octal
// with a leading 0, after blanks and a "+"), the whole text, in low..high.
bool ParseNumber(Text text, unsigned long low, unsigned long high, unsigned long* value) {
    size_t i = 0;
    const char* b = text.bytes;
    while (i < text.length && (b[i] == ' ' || (b[i] >= '\t' && b[i] <= '\r')))
        i++;
    if (i < text.length && b[i] == '+')
        i++;
    unsigned base = 10;
    if (i < text.length && b[i] == '0') {
        base = 8;
        // The prefix counts only with a hex digit after it: 0x1F is 31, but a bare 0x stays octal,
        // reads its 0, stops at the x and is refused below as not read to its end.
        if (i + 2 < text.length && (b[i + 1] == 'x' || b[i + 1] == 'X') && DigitOf(b[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    size_t first = i;
    unsigned long long n = 0;
    for (; i < text.length && DigitOf(b[i]) < base; i++) {
        n = n * base + DigitOf(b[i]);
        // Tested after each digit, so n never goes into a step above 32 bits, and n * 16 + 15
        // cannot overflow its 64.
        if (n > 0xFFFFFFFFull)
            return false;
    }
    // No digits at all, or something left over: 08 stops at the 8, which is no octal digit, and -1
    // at its sign.
    if (i == first || i != text.length || n < low || n > high)
        return false;
    *value = static_cast<unsigned long>(n);
    return true;
}

// Puts one key=value item into *video; false for an unknown key or a value out of range. Items are
// taken in order, so a later one overrides an earlier one, also between rows and rowbyte, which
// set the same field.
bool ApplyVideoSetting(Text key, Text value, TestVideo* video, bool* modeGiven) {
    unsigned long n = 0, m = 0;
    if (Is(key, "adapter")) {
        static const struct {
            const char* name;
            VideoAdapter adapter;
        } kAdapters[] = {{"vga", VideoAdapter::kVga},
                         {"ega", VideoAdapter::kEga},
                         {"cga", VideoAdapter::kCga},
                         {"hercules", VideoAdapter::kHercules}};
        for (const auto& a : kAdapters)
            if (Is(value, a.name)) {
                video->adapter = a.adapter;
                return true;
            }
        return false;
    }
    if (Is(key, "cursor")) {
        Text column, row;
        if (!Split(value, ':', &column, &row) || !ParseNumber(column, 0, 255, &n) ||
            !ParseNumber(row, 0, 255, &m))
            return false;
        video->cursorColumn = static_cast<uint8_t>(n);
        video->cursorRow = static_cast<uint8_t>(m);
        return true;
    }
    if (Is(key, "rows")) {
        if (!ParseNumber(value, 1, 256, &n))
            return false;
        // The field holds the number of the last row, counted from 0: rows=25 stores 24, and
        // rows=256 just fits as 255.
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
        if (Is(key, b.key)) {
            if (!ParseNumber(value, 0, b.high, &n))
                return false;
            video->*b.field = static_cast<uint8_t>(n);
            // Noted so that ApplyTestVideo does not put its Hercules default over a mode the test
            // chose.
            if (b.field == &TestVideo::mode)
                *modeGiven = true;
            return true;
        }
    return false;
}

void ApplyTestVideo(Text setting) {
    TestVideo video;
    // Starting from the machine's present state lets a setting name only what it changes.
    video.adapter = CurrentVideoAdapter();
    video.mode = PeekByte(kBiosDataSegment, kBiosVideoMode);
    video.columnByte = PeekByte(kBiosDataSegment, kBiosColumns);
    video.rowByte = PeekByte(kBiosDataSegment, kBiosLastRow);
    PageCursor(0, &video.cursorColumn, &video.cursorRow);
    video.activePage = ActivePage();
    bool modeGiven = false;
    Text rest = setting;
    bool more = true;
    while (more) {
        Text item, key, value;
        // Split takes its text by value, so rest can be both the input and the output. An empty
        // item, as after a trailing comma or in an empty setting, has no "=" and is refused.
        more = Split(rest, ',', &item, &rest);
        if (!Split(item, '=', &key, &value) || !ApplyVideoSetting(key, value, &video, &modeGiven))
            RefuseSetting("ROTLINE_TEST_VIDEO", setting);
    }
    // adapter=hercules alone gets mode 7; adapter=hercules,mode=3 keeps 3.
    if (video.adapter == VideoAdapter::kHercules && !modeGiven)
        video.mode = 7;
    // Reached only when every item was accepted, so the video state is never set from half a
    // setting.
    TestSetUpVideo(video);
}

void ApplyTestFault(Text setting) {
    Text operation, code;
    unsigned long n = 0, result = 0;
    // Operations count from 1, since CountFileOperation adds one before it compares; 0 would never
    // be met. For example, 12:5 fails the twelfth with kDosAccessDenied, and 12:kill ends the run
    // just before it.
    if (!Split(setting, ':', &operation, &code) || !ParseNumber(operation, 1, 0xFFFFFFFFul, &n))
        RefuseSetting("ROTLINE_FAULT", setting);
    if (Is(code, "kill") || Is(code, "stop"))
        TestSetCrash(static_cast<uint32_t>(n),
                     Is(code, "kill") ? FaultAction::kKill : FaultAction::kPause);
    else if (ParseNumber(code, 1, 0xFFFF, &result))
        TestSetFault(static_cast<uint32_t>(n), static_cast<uint16_t>(result));
    else
        RefuseSetting("ROTLINE_FAULT", setting);
}

// A setting as getenv finds it: the first string of the host's environment
// that begins with name (with its "="), in any length, not only as far as the
// environment block holds it.
struct Setting {
    const char* name;
    size_t nameLength;
    bool found;
    // The value's full length, even where the buffer holds less of it; FindSetting tells a cut
    // value by this.
    size_t length;
    char value[kHostPathMax * 2];
};

void TakeIfNamed(void* context, const char* entry, uint32_t length) {
    Setting* setting = static_cast<Setting*>(context);
    // The first match wins, and an entry shorter than the name is passed over before its bytes are
    // compared.
    if (setting->found || length < setting->nameLength)
        return;
    for (size_t i = 0; i < setting->nameLength; i++)
        if (entry[i] != setting->name[i])
            return;
    setting->found = true;
    setting->length = length - setting->nameLength;
    for (size_t i = 0; i < setting->length && i + 1 < sizeof setting->value; i++)
        setting->value[i] = entry[setting->nameLength + i];
    size_t kept =
        setting->length < sizeof setting->value ? setting->length : sizeof setting->value - 1;
    setting->value[kept] = 0;
}

// True where the variable is set; *text is its value, or none where it is too
// long to be kept (a path that long names no file).
bool FindSetting(const char* name, Setting* setting, Text* text) {
    // The "=" belongs to the name: without it, ROTLINE_FAULT would also match an entry for
    // ROTLINE_FAULT_TRACE.
    setting->name = name;
    setting->nameLength = 0;
    while (name[setting->nameLength] != 0)
        setting->nameLength++;
    setting->found = false;
    HostVisitEnvironment(TakeIfNamed, setting);
    bool kept = setting->length < sizeof setting->value;
    *text = {setting->value, kept ? setting->length : 0};
    // Emptied as well as *text, because some callers read the buffer directly and would otherwise
    // use a cut path.
    if (!kept)
        setting->value[0] = 0;
    return setting->found;
}

} // namespace

void ApplyTestEnvironment() {
    static Setting setting;
    // Has to come first: it also clears the fault and the trace path that the settings below put
    // in place.
    ResetFileOperations();
    Text value;
    if (FindSetting("ROTLINE_TEST_VIDEO=", &setting, &value))
        ApplyTestVideo(value);
    if (FindSetting("ROTLINE_FAULT=", &setting, &value))
        ApplyTestFault(value);
    if (FindSetting("ROTLINE_FAULT_TRACE=", &setting, &value))
        TestSetFaultTrace(setting.value);
    if (FindSetting("ROTLINE_HOST_FAULT=", &setting, &value) && !HostSetTestFault(setting.value))
        RefuseSetting("ROTLINE_HOST_FAULT", value);
    // An unset variable leaves the previous one's value in the buffer, so it is emptied here; the
    // copy below then stores just the zero.
    if (!FindSetting("ROTLINE_SCREEN_DUMP=", &setting, &value) ||
        value.length >= sizeof ScreenDumpPath)
        setting.value[0] = 0;
    for (size_t n = 0; n < sizeof ScreenDumpPath; n++)
        if ((ScreenDumpPath[n] = setting.value[n]) == 0)
            break;
}

static TestEndHandler EndHandler = nullptr;

void TestSetEndHandler(TestEndHandler handler) {
    EndHandler = handler;
}

void PassEndToTest(uint8_t code) {
    if (EndHandler != nullptr)
        EndHandler(code);
}

void ForgetTestScreenDump() {
    ScreenDumpPath[0] = 0;
}

void WriteTestScreenDump() {
    if (ScreenDumpPath[0] == 0)
        return;
    // Room for the header of 6 bytes and the largest screen its one-byte counts can tell of, with
    // two bytes to a cell; 80 by 25 takes 4006 bytes in all.
    static uint8_t dump[6 + 255 * 255 * 2];
    DisplayedScreen screen = DisplayedPage0();
    uint16_t rows = screen.rows > 255 ? 255 : screen.rows;
    dump[0] = static_cast<uint8_t>(screen.columns);
    dump[1] = static_cast<uint8_t>(rows);
    dump[2] = screen.cursorColumn;
    dump[3] = screen.cursorRow;
    // The segment goes low byte first: 0xB800 is written as 00 B8.
    dump[4] = static_cast<uint8_t>(screen.segment & 0xFF);
    dump[5] = static_cast<uint8_t>(screen.segment >> 8);
    uint32_t bytes = static_cast<uint32_t>(screen.columns) * rows * 2;
    for (uint32_t i = 0; i < bytes; i++)
        dump[6 + i] = PeekByte(screen.segment, static_cast<uint16_t>(i));
    // Replaces what the file held, unlike the fault trace, which is appended line by line.
    HostWriteTestFile(ScreenDumpPath, dump, 6 + bytes, false);
}
