/*
 * These tests check that LocateConstant turns a variable's address into the file position of its
 * initial bytes in an ELF file. ElfImage builds small images whose segments are placed around the
 * link address of gProbe, and each goes through a scratch file and LocateIn. The last test does
 * the same with the running test program itself and compares the bytes found there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/machine.h"
#include "selfupdate/layout.h"
#include "support/scratch.h"
#include "support/testmachine.h"
#include "unit/selfupdate/layout_files.h"

namespace {

// The synthetic images use only its address, but the test on the running image expects this
// initial value, so the two must change together. Nothing may rely on it being modified.
uint32_t gProbe = 0x5EED1234;

struct Segment {
    uint32_t type;
    uint64_t offset, vaddr, filesz, memsz;
};

// An ELF64 little-endian header and its program header table right behind it.
std::string ElfImage(const std::vector<Segment>& segments, uint8_t elfClass = 2,
                     uint8_t byteOrder = 1, uint16_t entrySize = 56) {
    // An entry smaller than an ELF64 one still gets all its fields, overlapping the next.
    std::string bytes(64 + segments.size() * entrySize + 56, '\0');
    // The literal is split because a hex escape takes all hex digits that follow: in one piece,
    // the E of ELF would be read as part of \x7F.
    bytes.replace(0, 4,
                  "\x7F"
                  "ELF");
    bytes[4] = static_cast<char>(elfClass);
    bytes[5] = static_cast<char>(byteOrder);
    bytes[6] = 1;
    PutLittleEndian(bytes, 16, 3, 2);  // ET_DYN
    PutLittleEndian(bytes, 18, 62, 2); // x86-64
    PutLittleEndian(bytes, 32, 64, 8); // e_phoff
    PutLittleEndian(bytes, 52, 64, 2);
    // The entry size in the header is also the step between entries below, so a case with 32 gives
    // a table that agrees with its own header but is too small for ELF64.
    PutLittleEndian(bytes, 54, entrySize, 2);
    PutLittleEndian(bytes, 56, segments.size(), 2);
    for (size_t i = 0; i < segments.size(); i++) {
        size_t at = 64 + i * entrySize;
        PutLittleEndian(bytes, at, segments[i].type, 4);
        PutLittleEndian(bytes, at + 8, segments[i].offset, 8);
        PutLittleEndian(bytes, at + 16, segments[i].vaddr, 8);
        // The physical address simply repeats the virtual one.
        PutLittleEndian(bytes, at + 24, segments[i].vaddr, 8);
        PutLittleEndian(bytes, at + 32, segments[i].filesz, 8);
        PutLittleEndian(bytes, at + 40, segments[i].memsz, 8);
    }
    return bytes;
}

class LocateConstantElf : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
    }
    void TearDown() override {
        TestResetMachine();
    }
};

// The position counts only where result is 0; the failing cases leave it at 0 as a filler.
struct Case {
    const char* what;
    std::string file;
    uint16_t result;
    uint32_t position;
};

TEST_F(LocateConstantElf, FindsTheLoadSegmentHoldingTheConstant) {
    const uint64_t a = LinkAddress(&gProbe);
    const uint32_t kPT_LOAD = 1, kPT_NOTE = 4;
    // The position is the segment's offset plus the distance of the constant from its start:
    // 0x2000 + 0x30 = 0x2030. Only filesz bytes exist in the file, so a segment starting at a -
    // 0x10 with filesz 0x10 ends just before the constant, although its memsz covers it. The short
    // files stop one byte early, at 63 of the header's 64 bytes and at 55 of the entry's 56, and
    // must give kShortRead instead of a format error.
    const Case cases[] = {
        {"in the middle of a segment", ElfImage({{kPT_LOAD, 0x2000, a - 0x30, 0x100, 0x100}}), 0,
         0x2030},
        {"at the segment's start", ElfImage({{kPT_LOAD, 0x1000, a, 0x10, 0x10}}), 0, 0x1000},
        {"in its last file byte", ElfImage({{kPT_LOAD, 0x1000, a - 0xF, 0x10, 0x10}}), 0, 0x100F},
        {"in the second segment",
         ElfImage({{kPT_LOAD, 0, 0, 0x1000, 0x1000}, {kPT_LOAD, 0x3000, a - 8, 0x100, 0x200}}), 0,
         0x3008},
        {"only in the zero-filled part behind the file bytes",
         ElfImage({{kPT_LOAD, 0x1000, a - 0x10, 0x10, 0x100}}), kDosInvalidFormat, 0},
        {"in a segment that is not loaded", ElfImage({{kPT_NOTE, 0x1000, a - 8, 0x100, 0x100}}),
         kDosInvalidFormat, 0},
        {"in no segment", ElfImage({{kPT_LOAD, 0, a + 1, 0x100, 0x100}}), kDosInvalidFormat, 0},
        {"no program headers at all", ElfImage({}), kDosInvalidFormat, 0},
        {"a file offset beyond 32 bits",
         ElfImage({{kPT_LOAD, 0x100000000ull, a - 8, 0x100, 0x100}}), kDosInvalidFormat, 0},
        {"a 32-bit ELF", ElfImage({{kPT_LOAD, 0x2000, a - 0x30, 0x100, 0x100}}, 1),
         kDosInvalidFormat, 0},
        {"a big-endian ELF", ElfImage({{kPT_LOAD, 0x2000, a - 0x30, 0x100, 0x100}}, 2, 2),
         kDosInvalidFormat, 0},
        {"program headers too small to be ELF64 ones",
         ElfImage({{kPT_LOAD, 0x2000, a - 0x30, 0x100, 0x100}}, 2, 1, 32), kDosInvalidFormat, 0},
        {"not an ELF file", std::string(200, 'M'), kDosInvalidFormat, 0},
        {"shorter than the ELF header", ElfImage({}).substr(0, 63), kShortRead, 0},
        {"a program header table cut short",
         ElfImage({{kPT_LOAD, 0x2000, a - 0x30, 0x100, 0x100}}).substr(0, 64 + 55), kShortRead, 0},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir.file("image"), c.file);
        Located located = LocateIn(dir.file("image"), &gProbe);
        EXPECT_EQ(located.result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(located.position, c.position);
        }
    }
}

// The link text comes without a closing zero, so the string is built from the returned length. A
// failed call returns -1, which is reported and gives an empty path.
std::string OwnImagePath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    EXPECT_GT(n, 0);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// In the real image, the located bytes are the ones the variable started with.
TEST_F(LocateConstantElf, FindsTheInitialBytesOfAVariableInTheRunningImage) {
    std::string image = ReadWholeFile(OwnImagePath());
    struct Variable {
        const char* name;
        const void* address;
        std::string initialBytes;
    };
    // The bytes are in little-endian order as the file stores them: 0x5EED1234 starts with 34 12.
    // For RotationIndex the file must hold the value 2, whatever the variable holds at run time.
    const Variable variables[] = {
        {"a variable of this test", &gProbe, std::string("\x34\x12\xED\x5E", 4)},
        {"the rotation index", &RotationIndex, std::string("\x02\x00", 2)},
    };
    for (const Variable& v : variables) {
        SCOPED_TRACE(v.name);
        Located located = LocateIn(OwnImagePath(), v.address);
        ASSERT_EQ(located.result, 0);
        // This has to stop the test before substr, which throws when the position lies behind the
        // end of the image.
        ASSERT_LT(located.position + v.initialBytes.size(), image.size());
        EXPECT_EQ(image.substr(located.position, v.initialBytes.size()), v.initialBytes);
    }
}

} // namespace
