/*
 * Turns the command tail in the PSP into words, and numbers and screen contents into files.
 * TailWords records only offsets and lengths, and WordText copies a word out of the PSP before Is
 * and WordNumber examine it. Files take one route: CreateFile, WriteAll, DosClose, with 0 for
 * success and a non-zero code passed up. WriteScreenDump asks CurrentScreenShape for the geometry
 * first, because that decides which segment is read and how many bytes follow the header.
 */
#include "toolkit.h"

#include "platform/machine.h"

namespace {

// Carry decides what AX means: the new handle when clear, the DOS error when set. CX = 0 asks for
// a file without special attributes.
inline bool Int21_3C_Create(const char* path, uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x3C00)), "c"(static_cast<uint16_t>(0)), "d"(path)
                 : "memory");
    return carry;
}

uint8_t TailByte(uint8_t at) {
    return PeekByte(PspSegment(), static_cast<uint16_t>(0x81 + at));
}

} // namespace

// For a tail of " A.B 12", seven bytes long, this yields {1, 3} and {5, 2}. Bytes from 80h up
// belong to words, since TailByte is unsigned.
uint8_t TailWords(Word* words, uint8_t max) {
    uint8_t length = PeekByte(PspSegment(), 0x80);
    uint8_t count = 0;
    uint8_t at = 0;
    while (at < length && count < max) {
        while (at < length && TailByte(at) <= ' ')
            at++;
        // Without this, blanks at the end of the tail would add a word of length 0.
        if (at == length)
            break;
        words[count].start = at;
        while (at < length && TailByte(at) > ' ')
            at++;
        words[count].length = static_cast<uint8_t>(at - words[count].start);
        count++;
    }
    return count;
}

void WordText(Word word, char* out) {
    uint8_t n = word.length < 127 ? word.length : 127;
    for (uint8_t i = 0; i < n; i++)
        out[i] = static_cast<char>(TailByte(static_cast<uint8_t>(word.start + i)));
    out[n] = 0;
}

bool Is(Word word, const char* name) {
    char text[128];
    WordText(word, text);
    uint8_t i = 0;
    for (; name[i] != 0; i++)
        if (text[i] != name[i])
            return false;
    // Refuses a longer word: "/Nx" matches "/N" for two characters and fails here.
    return text[i] == 0;
}

bool WordNumber(Word word, uint16_t* value) {
    char text[128];
    WordText(word, text);
    uint8_t n = word.length;
    // A lone "H" is no number, so the suffix needs a digit before it. "1Fh" gives 1 * 16 + 15 =
    // 31.
    bool hex = n > 1 && (text[n - 1] == 'H' || text[n - 1] == 'h');
    if (hex)
        n--;
    if (n == 0)
        return false;
    uint32_t v = 0;
    for (uint8_t i = 0; i < n; i++) {
        char c = text[i];
        uint8_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint8_t>(c - '0');
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint8_t>(c - 'A' + 10);
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint8_t>(c - 'a' + 10);
        else
            return false;
        v = v * (hex ? 16 : 10) + digit;
        // Tested after each digit, so v enters a step as at most FFFFh and cannot overflow 32
        // bits.
        if (v > 0xFFFF)
            return false;
    }
    *value = static_cast<uint16_t>(v);
    return true;
}

uint16_t CreateFile(const char* path, uint16_t* handle) {
    uint16_t ax;
    if (Int21_3C_Create(path, &ax))
        return ax;
    *handle = ax;
    return 0;
}

uint16_t WriteAll(uint16_t handle, const void* bytes, uint16_t count) {
    uint16_t done;
    // A full disk is no DOS error: the call succeeds with fewer bytes written, hence the
    // comparison with count.
    uint16_t result = DosWrite(handle, bytes, count, &done);
    if (result == 0 && done != count)
        result = kShortWrite;
    return result;
}

uint16_t WriteTextFile(const char* path, const char* text) {
    uint16_t handle = 0;
    uint16_t result = CreateFile(path, &handle);
    if (result != 0)
        return result;
    uint16_t length = 0;
    while (text[length] != 0)
        length++;
    result = WriteAll(handle, text, length);
    // Closed even after a failed write; the write's error then takes precedence.
    uint16_t closed = DosClose(handle);
    return result != 0 ? result : closed;
}

void TaggedPath(const char* tag, const char* ext, char* path) {
    uint8_t n = 0;
    for (; tag[n] != 0 && n < 8; n++)
        path[n] = tag[n];
    for (uint8_t i = 0; ext[i] != 0; i++)
        path[n++] = ext[i];
    path[n] = 0;
}

uint8_t FormatDecimal(uint16_t value, char* out) {
    char digits[5];
    uint8_t n = 0;
    // Digits come out lowest first and are reversed below. The body runs once even for 0, giving
    // "0"; 65535 needs six bytes in out.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (uint8_t i = 0; i < n; i++)
        out[i] = digits[n - 1 - i];
    out[n] = 0;
    return n;
}

ScreenShape CurrentScreenShape() {
    VideoRegs regs = {0x1A00, 0, 0, 0};
    CallVideoBios(&regs);
    bool answered = (regs.ax & 0xFF) == 0x1A;
    if (!answered) {
        regs = {0x1200, 0x0010, 0, 0};
        CallVideoBios(&regs);
        answered = (regs.bx & 0xFF) != 0x10;
    }
    regs = {0x0F00, 0, 0, 0};
    CallVideoBios(&regs);
    ScreenShape shape;
    shape.segment = (regs.ax & 0xFF) == 7 ? 0xB000 : 0xB800;
    shape.columns = PeekByte(0x40, 0x4A);
    uint8_t rowByte = PeekByte(0x40, 0x84);
    // FFh stays FFh, as adding 1 would wrap to 0 rows.
    shape.rows = !answered ? 25 : rowByte == 0xFF ? 0xFF : static_cast<uint8_t>(rowByte + 1);
    return shape;
}

uint16_t WriteScreenDump(const char* path, uint8_t rows) {
    ScreenShape shape = CurrentScreenShape();
    if (rows != 0)
        shape.rows = rows;
    VideoRegs regs = {0x0300, 0, 0, 0};
    CallVideoBios(&regs);
    uint8_t head[6] = {shape.columns,
                       shape.rows,
                       static_cast<uint8_t>(regs.dx),
                       static_cast<uint8_t>(regs.dx >> 8),
                       static_cast<uint8_t>(shape.segment),
                       static_cast<uint8_t>(shape.segment >> 8)};
    uint16_t handle = 0;
    uint16_t result = CreateFile(path, &handle);
    if (result != 0)
        return result;
    result = WriteAll(handle, head, sizeof head);
    // Two bytes a cell: 80 by 25 gives 4000, written as seven chunks of 512 and one of 416.
    uint32_t left = static_cast<uint32_t>(shape.columns) * shape.rows * 2;
    uint16_t from = 0;
    static uint8_t chunk[512];
    uint16_t ds = 0;
    asm("movw %%ds, %0" : "=r"(ds));
    while (result == 0 && left != 0) {
        uint16_t n = left < sizeof chunk ? static_cast<uint16_t>(left) : sizeof chunk;
        MoveFar(ds, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(chunk)), shape.segment, from,
                n);
        result = WriteAll(handle, chunk, n);
        from = static_cast<uint16_t>(from + n);
        left -= n;
    }
    uint16_t closed = DosClose(handle);
    return result != 0 ? result : closed;
}
