// A program on the machine seam alone, for the hosted backend's own end-to-end
// tests. The first word of its DOS command tail says what it does:
//   draw     ten rows of coloured CP437 cells, the cursor at column 10, row 12
//   hidden   the same rows, the cursor two rows below the screen's last
//   runerror the same screen, then run-time error 201
//   persist  shows the counter stored in its own image, then stores it plus one
//   wait     says "ready" on standard error and waits to be interrupted
//   open     the screen, then opens TARGET.DAT of the current directory and ends
//            with it open
#include <string>

#include "platform/machine.h"
#include "platform/posix/startup.h"

namespace {

volatile char Counter[] = "seamdemo-counter=00";
constexpr unsigned kCounterDigits = 17;

struct Screen {
    uint16_t segment;
    unsigned columns, rows;
};

Screen TheScreen() {
    VideoRegs regs = {0x0F00, 0, 0, 0};
    CallVideoBios(&regs);
    Screen s;
    s.segment = (regs.ax & 0x7F) == 7 ? 0xB000 : 0xB800;
    s.columns = PeekByte(0x40, 0x4A);
    s.rows = PeekByte(0x40, 0x84) + 1u;
    return s;
}

void Put(const Screen& s, unsigned column, unsigned row, const std::string& text,
         uint8_t attribute) {
    for (size_t i = 0; i < text.size(); i++) {
        auto at = static_cast<uint16_t>((row * s.columns + column + i) * 2);
        PokeByte(s.segment, at, static_cast<uint8_t>(text[i]));
        PokeByte(s.segment, static_cast<uint16_t>(at + 1), attribute);
    }
}

void SetCursor(unsigned column, unsigned row) {
    VideoRegs regs = {0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column)};
    CallVideoBios(&regs);
}

void Draw(const Screen& s) {
    for (unsigned row = 0; row < s.rows; row++)
        Put(s, 0, row, std::string(s.columns, ' '), 0x07);
    std::string title = " Seam demo";
    Put(s, 0, 0, title + std::string(s.columns - title.size(), ' '), 0x1F);
    Put(s, 2, 2, "\xC9" + std::string(10, '\xCD') + "\xBB", 0x0E);
    Put(s, 2, 3, "\xBA", 0x0E);
    Put(s, 3, 3, " \x01 smile  ", 0x4F);
    Put(s, 13, 3, "\xBA", 0x0E);
    Put(s, 2, 4, "\xC8" + std::string(10, '\xCD') + "\xBC", 0x0E);
    Put(s, 0, 6, std::string(20, '\xB0'), 0x02);
    Put(s, 0, 7, "caf\x82 \x9B\x9C \xE3\xE4 \xFB", 0x0B);
    // Rows that fill their last column, the last rows in use.
    Put(s, 0, 8, std::string(s.columns, '-'), 0x07);
    Put(s, 0, 9, std::string(s.columns, '#'), 0x70);
}

std::string FirstWord() {
    uint16_t psp = PspSegment();
    uint8_t length = PeekByte(psp, 0x80);
    std::string word;
    for (uint16_t i = 0; i < length; i++) {
        auto c = static_cast<char>(PeekByte(psp, static_cast<uint16_t>(0x81 + i)));
        if (c == ' ')
            break;
        word += c;
    }
    return word;
}

std::string OwnPath() {
    uint16_t env = PeekWord(PspSegment(), 0x2C);
    uint16_t i = 0;
    while (PeekByte(env, i) != 0 || PeekByte(env, static_cast<uint16_t>(i + 1)) != 0)
        i++;
    std::string path;
    for (auto at = static_cast<uint16_t>(i + 4); PeekByte(env, at) != 0; at++)
        path += static_cast<char>(PeekByte(env, at));
    return path;
}

// Finds the counter's text in the image file and stores the next value there.
uint16_t Persist(unsigned next) {
    uint16_t handle = 0, done = 0;
    uint16_t result = DosOpen(OwnPath().c_str(), kOpenReadWriteDenyNone, &handle);
    if (result != 0)
        return result;
    std::string image;
    static char buffer[60000];
    do {
        result = DosRead(handle, buffer, sizeof buffer, &done);
        image.append(buffer, done);
    } while (result == 0 && done == sizeof buffer);
    // The counter's own bytes, read from memory: no other copy of them is in the image.
    std::string loaded;
    for (char c : Counter)
        loaded += c;
    size_t at = image.find(loaded);
    if (result == 0 && at == std::string::npos)
        result = 2;
    char digits[2] = {static_cast<char>('0' + next / 10 % 10), static_cast<char>('0' + next % 10)};
    if (result == 0)
        result = DosSeek(handle, static_cast<uint32_t>(at + kCounterDigits));
    if (result == 0)
        result = DosWrite(handle, digits, 2, &done);
    if (result == 0 && done != 2)
        result = 101;
    DosClose(handle);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    StartPosixProgram(argc, argv);
    Screen s = TheScreen();
    std::string what = FirstWord();
    if (what == "persist") {
        unsigned value =
            (Counter[kCounterDigits] - '0') * 10u + (Counter[kCounterDigits + 1] - '0');
        Put(s, 0, 0, "counter " + std::to_string(value), 0x07);
        DosExit(static_cast<uint8_t>(Persist(value + 1)));
    }
    if (what == "wait") {
        uint16_t done = 0;
        DosWrite(2, "ready\n", 6, &done);
        for (;;)
            DelayMilliseconds(1000);
    }
    if (what == "open") {
        Draw(s);
        uint16_t handle = 0;
        DosExit(static_cast<uint8_t>(DosOpen("TARGET.DAT", kOpenReadWriteDenyNone, &handle)));
    }
    Draw(s);
    if (what == "hidden") {
        SetCursor(0, s.rows + 1);
    } else {
        SetCursor(10, 12);
    }
    if (what == "runerror")
        RunError(201);
    DosExit(0);
}
