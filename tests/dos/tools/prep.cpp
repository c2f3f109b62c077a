// PREP.EXE command ...: sets the machine up before a program runs.
//   MODE n       int 10h AH=00h, video mode n
//   FONT8        mode 3, then the 8x8 font (int 10h AX=1112h): 43 rows on an
//                EGA, 50 on a VGA
//   FILL         every cell of the screen "#" in attribute 4Fh, so that a
//                cell the program leaves alone shows
//   CURSOR c r   the cursor of page 0 at column c, row r
//   ROWBYTE n    the BIOS row byte at 0040:0084h
//   READONLY f   the DOS read-only attribute on file f (int 21h AX=4301h)
//   FILL n       as FILL, over n rows whatever the BIOS says
//   DUMP f n     the screen dump of RUN.EXE to file f, over n rows
//   LOCK f       opens f (read/write, deny none) and ends with the result of
//                locking its first 6,331 bytes (int 21h AX=5C00h)
//   CTRLC        puts Ctrl-C into the BIOS keyboard buffer (int 16h AH=05h)
//   FONT14       mode 3, then the 8x14 font (int 10h AX=1111h): 28 rows on a VGA
//   SIGNAL       writes a byte to COM1, which the host sees as it happens
//   OFF          powers a QEMU machine off (a 0 to its isa-debug-exit port)
// Numbers are decimal or hexadecimal with a trailing H. The exit code is 0, or
// 1 for a command it does not know, or the DOS error of a failed call.

#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

namespace {

inline bool Int21_4301_SetAttributes(const char* path, uint16_t attributes, uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x4301)), "c"(attributes), "d"(path)
                 : "memory");
    return carry;
}

void Fill(uint16_t rows) {
    ScreenShape shape = CurrentScreenShape();
    uint32_t cells = static_cast<uint32_t>(shape.columns) * rows;
    for (uint32_t i = 0; i < cells; i++)
        PokeWord(shape.segment, static_cast<uint16_t>(i * 2), 0x4F23);
}

} // namespace

void ProgramMain() {
    Word words[16];
    uint8_t count = TailWords(words, 16);
    for (uint8_t i = 0; i < count; i++) {
        uint16_t a = 0, b = 0;
        if (Is(words[i], "MODE") && i + 1 < count && WordNumber(words[i + 1], &a)) {
            VideoRegs regs = {static_cast<uint16_t>(a & 0xFF), 0, 0, 0};
            CallVideoBios(&regs);
            i += 1;
        } else if (Is(words[i], "FONT8")) {
            VideoRegs regs = {0x0003, 0, 0, 0};
            CallVideoBios(&regs);
            regs = {0x1112, 0x0000, 0, 0};
            CallVideoBios(&regs);
        } else if (Is(words[i], "FILL") && i + 1 < count && WordNumber(words[i + 1], &a)) {
            Fill(a);
            i += 1;
        } else if (Is(words[i], "FILL")) {
            Fill(CurrentScreenShape().rows);
        } else if (Is(words[i], "DUMP") && i + 2 < count && WordNumber(words[i + 2], &a)) {
            char path[128];
            WordText(words[i + 1], path);
            uint16_t result = WriteScreenDump(path, static_cast<uint8_t>(a));
            if (result != 0)
                DosExit(static_cast<uint8_t>(result));
            i += 2;
        } else if (Is(words[i], "LOCK") && i + 1 < count) {
            char path[128];
            WordText(words[i + 1], path);
            uint16_t handle = 0;
            uint16_t result = DosOpen(path, kOpenReadWriteDenyNone, &handle);
            if (result == 0)
                result = DosLockRegion(handle, 0, 6331);
            DosExit(static_cast<uint8_t>(result));
        } else if (Is(words[i], "FONT14")) {
            VideoRegs regs = {0x0003, 0, 0, 0};
            CallVideoBios(&regs);
            regs = {0x1111, 0x0000, 0, 0};
            CallVideoBios(&regs);
        } else if (Is(words[i], "SIGNAL")) {
            asm volatile("outb %%al, %%dx"
                         :
                         : "a"(static_cast<uint8_t>('!')), "d"(static_cast<uint16_t>(0x3F8)));
        } else if (Is(words[i], "OFF")) {
            asm volatile("outb %%al, %%dx"
                         :
                         : "a"(static_cast<uint8_t>(0)), "d"(static_cast<uint16_t>(0xF4)));
        } else if (Is(words[i], "CTRLC")) {
            uint16_t ax = 0x0500;
            asm volatile("int $0x16" : "+a"(ax) : "c"(static_cast<uint16_t>(0x2E03)) : "cc");
        } else if (Is(words[i], "CURSOR") && i + 2 < count && WordNumber(words[i + 1], &a) &&
                   WordNumber(words[i + 2], &b)) {
            VideoRegs regs = {0x0200, 0x0000, 0, static_cast<uint16_t>((b << 8) | (a & 0xFF))};
            CallVideoBios(&regs);
            i += 2;
        } else if (Is(words[i], "ROWBYTE") && i + 1 < count && WordNumber(words[i + 1], &a)) {
            PokeByte(0x40, 0x84, static_cast<uint8_t>(a));
            i += 1;
        } else if (Is(words[i], "READONLY") && i + 1 < count) {
            char path[128];
            WordText(words[i + 1], path);
            uint16_t ax;
            if (Int21_4301_SetAttributes(path, 0x01, &ax))
                DosExit(static_cast<uint8_t>(ax));
            i += 1;
        } else {
            DosExit(1);
        }
    }
    DosExit(0);
}
