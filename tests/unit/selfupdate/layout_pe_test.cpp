/*
 * These tests check that LocateConstant maps a variable's link address to a file position in a PE
 * image. PeImage builds images whose sections lie around the address of gProbe, and LocateIn opens
 * each from a scratch file and returns result and position. A second test makes each seek and read
 * fail in turn and expects that operation's own error code back. Where the Win64 tools are
 * configured, programs built with them are searched for known constants too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/linkaddress.h"
#include "support/scratch.h"
#include "support/testmachine.h"
#include "unit/selfupdate/layout_files.h"
#if defined(ROTLINE_WIN64_TOOLS)
#include "win/harness/peimage.h"
#endif

namespace {

// Only the address of this variable is used here; its value is never compared.
uint32_t gProbe = 0x5EED1234;

// The fields stand in the order of the section header, where they are written at offsets 8, 12, 16
// and 20 of each entry.
struct Section {
    uint32_t memorySize, address, rawSize, rawAt;
};

// The defaults describe a well-formed PE32+ image, so a case names just the one field it spoils
// and any rejection comes from that field.
struct PeShape {
    std::string stubMagic = "MZ";
    std::string signature = std::string("PE\0\0", 4);
    uint16_t optionalMagic = 0x20B; // PE32+
    uint16_t optionalSize = 240;
    uint32_t peHeaderAt = 0x80;
};

// A DOS stub header, the PE header behind it and its section table.
std::string PeImage(const std::vector<Section>& sections, const PeShape& shape = {}) {
    const size_t at = shape.peHeaderAt;
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header. With the defaults it starts at 0x80 + 24 + 240 = 0x188.
    const size_t tableAt = at + 24 + shape.optionalSize;
    // The 64 spare bytes leave room for the magic word even with no sections and an optional
    // header of size 0.
    std::string bytes(tableAt + sections.size() * 40 + 64, '\0');
    bytes.replace(0, 2, shape.stubMagic);
    PutLittleEndian(bytes, 0x3C, at, 4);
    bytes.replace(at, 4, shape.signature);
    PutLittleEndian(bytes, at + 4, 0x8664, 2); // x86-64
    PutLittleEndian(bytes, at + 6, sections.size(), 2);
    PutLittleEndian(bytes, at + 20, shape.optionalSize, 2);
    PutLittleEndian(bytes, at + 22, 0x22, 2); // an executable image, large address aware
    for (size_t i = 0; i < sections.size(); i++) {
        size_t entry = tableAt + i * 40;
        bytes.replace(entry, 5, ".sect");
        PutLittleEndian(bytes, entry + 8, sections[i].memorySize, 4);
        PutLittleEndian(bytes, entry + 12, sections[i].address, 4);
        PutLittleEndian(bytes, entry + 16, sections[i].rawSize, 4);
        PutLittleEndian(bytes, entry + 20, sections[i].rawAt, 4);
    }
    // Last: with an optional header too small to hold it, the magic word lies in the table.
    PutLittleEndian(bytes, at + 24, shape.optionalMagic, 2);
    return bytes;
}

class LocateConstantPe : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
    }
    void TearDown() override {
        TestResetMachine();
    }
    ScratchDir dir_;
};

struct Case {
    const char* what;
    std::string file;
    uint16_t result;
    uint32_t position;
};

TEST_F(LocateConstantPe, FindsTheSectionWhoseFileBytesHoldTheConstant) {
    const uint32_t a = LinkAddress(&gProbe);
    PeShape pe32;
    pe32.optionalMagic = 0x10B;
    pe32.optionalSize = 224;
    // The position is rawAt plus the distance from the section's start: 0x400 + 0x30 = 0x430. The
    // smaller of the two sizes limits the match, so with 0x300 in memory and 0x200 raw the last
    // hit is 0x400 + 0x1FF = 0x5FF; a memory size of 0 leaves the raw size as the limit. For the
    // offset beyond 32 bits, 0xFFFFFFE0 + 0x30 would wrap to 0x10. The file cut at 0x80 + 25 holds
    // just one byte of the two-byte magic word.
    const Case cases[] = {
        {"in the middle of a section", PeImage({{0x100, a - 0x30, 0x200, 0x400}}), 0, 0x430},
        {"at the section's start", PeImage({{0x10, a, 0x200, 0x400}}), 0, 0x400},
        {"in its last byte in memory", PeImage({{0x10, a - 0xF, 0x200, 0x400}}), 0, 0x40F},
        {"in its last raw byte", PeImage({{0x300, a - 0x1FF, 0x200, 0x400}}), 0, 0x5FF},
        {"in the third section",
         PeImage({{0x1000, 0x1000, 0x200, 0x400},
                  {0x1000, a + 0x1000, 0x200, 0x600},
                  {0x100, a - 8, 0x200, 0x800}}),
         0, 0x808},
        {"no size in memory: the raw data counts", PeImage({{0, a - 0x30, 0x200, 0x400}}), 0,
         0x430},
        {"a PE32 image", PeImage({{0x100, a - 0x30, 0x200, 0x400}}, pe32), 0, 0x430},
        {"the PE header far behind the stub",
         PeImage({{0x100, a - 0x30, 0x200, 0x400}}, {.peHeaderAt = 0x1000}), 0, 0x430},
        {"only in the zero-filled part behind the raw data",
         PeImage({{0x100, a - 0x10, 0x10, 0x400}}), kDosInvalidFormat, 0},
        {"in the raw padding behind the size in memory", PeImage({{0x10, a - 0x10, 0x200, 0x400}}),
         kDosInvalidFormat, 0},
        {"in a section without raw data", PeImage({{0x100, a - 8, 0x100, 0}}), kDosInvalidFormat,
         0},
        {"in front of every section", PeImage({{0x100, a + 1, 0x200, 0x400}}), kDosInvalidFormat,
         0},
        {"no sections at all", PeImage({}), kDosInvalidFormat, 0},
        {"a file offset beyond 32 bits", PeImage({{0x100, a - 0x30, 0x200, 0xFFFFFFE0}}),
         kDosInvalidFormat, 0},
        {"no MZ stub", PeImage({{0x100, a - 0x30, 0x200, 0x400}}, {.stubMagic = "ZM"}),
         kDosInvalidFormat, 0},
        {"no PE signature",
         PeImage({{0x100, a - 0x30, 0x200, 0x400}}, {.signature = std::string("NE\0\0", 4)}),
         kDosInvalidFormat, 0},
        {"an optional header of another kind",
         PeImage({{0x100, a - 0x30, 0x200, 0x400}}, {.optionalMagic = 0x107}), kDosInvalidFormat,
         0},
        {"an optional header too small for its magic word",
         PeImage({{0x100, a - 0x30, 0x200, 0x400}}, {.optionalSize = 0}), kDosInvalidFormat, 0},
        {"not an executable", std::string(512, 'M'), kDosInvalidFormat, 0},
        {"shorter than the stub's header", PeImage({}).substr(0, 63), kShortRead, 0},
        {"the PE header behind the end", PeImage({}, {.peHeaderAt = 0x10000}).substr(0, 0x200),
         kShortRead, 0},
        {"a PE header cut short", PeImage({}).substr(0, 0x80 + 25), kShortRead, 0},
        {"a section table cut short",
         PeImage({{0x100, a - 0x30, 0x200, 0x400}}).substr(0, 0x80 + 24 + 240 + 39), kShortRead, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir_.file("image.exe"), c.file);
        Located located = LocateIn(dir_.file("image.exe"), &gProbe);
        EXPECT_EQ(located.result, c.result);
        if (c.result == 0) {
            // A failed search promises no position, so it is compared only on success.
            EXPECT_EQ(located.position, c.position);
        }
    }
}

TEST_F(LocateConstantPe, GivesTheResultOfTheFileOperationThatFailed) {
    const uint32_t a = LinkAddress(&gProbe);
    WriteWholeFile(dir_.file("image.exe"),
                   PeImage({{0x1000, 0x1000, 0x200, 0x400}, {0x100, a - 8, 0x200, 0x600}}));
    // A run without a fault comes first: it proves the image good and gives the number of file
    // operations to go through below.
    ASSERT_EQ(LocateIn(dir_.file("image.exe"), &gProbe).result, 0);
    // Beside the open and the close: the seeks and reads of LocateConstant.
    const uint32_t operations = TestFileOperationCount() - 2;
    // Guards against a loop that would test next to nothing because the operations were not
    // counted.
    ASSERT_GT(operations, 4u);
    for (uint32_t n = 1; n <= operations; n++) {
        SCOPED_TRACE(n);
        // Clears the fault and the operation count of the previous round, so that counting starts
        // again at the open.
        TestResetMachine();
        const uint16_t code = static_cast<uint16_t>(0x100 + n);
        // Operation 1 is the open, so n = 1 hits the first operation inside LocateConstant. The
        // code differs for each n, 0x101, 0x102 and so on, so a result left from another step
        // can't pass.
        TestSetFault(1 + n, code);
        EXPECT_EQ(LocateIn(dir_.file("image.exe"), &gProbe).result, code);
    }
}

#if defined(ROTLINE_WIN64_TOOLS)

// A variable that the hosted machine says was linked at address, never read.
const void* AtLinkAddress(uint32_t address) {
    // Reverses what LinkAddressOf does by adding the load bias, and the check below confirms the
    // round trip. The pointer need not point at anything readable, so it must never be
    // dereferenced.
    const void* variable = reinterpret_cast<const void*>(ImageLoadBias() + address);
    EXPECT_EQ(LinkAddress(variable), address);
    return variable;
}

// The probe's marked constants, as tests/win/tools/probe.cpp initialises them.
const std::string kMarkedData("RL-DATA-\x9E\x37\x79\xB9\x7F\x4A\x7C\x15", 16);
// The length 16 is the eight letters and the eight bytes after them; both must match the probe's
// initialiser exactly.
const std::string kMarkedReadOnly("RL-RONLY\x85\xEB\xCA\x6B\xC2\xB2\xAE\x35", 16);

TEST_F(LocateConstantPe, FindsTheInitialBytesOfConstantsInProgramsTheToolchainBuilt) {
    const std::string probe = ROTLINE_WIN64_TOOLS "/probe.exe";
    struct Constant {
        const char* symbol;
        // A reference is enough because the strings it is bound to are constants at namespace
        // scope and outlive the table.
        const std::string& bytes;
    };
    const Constant constants[] = {{"MarkedData", kMarkedData}, {"MarkedReadOnly", kMarkedReadOnly}};
    // The stripped copy has no symbols of its own; its sections are the probe's.
    for (const char* program : {"probe.exe", "probe_stripped.exe"}) {
        const std::string path = std::string(ROTLINE_WIN64_TOOLS "/") + program;
        const std::string image = ReadWholeFile(path);
        for (const Constant& c : constants) {
            SCOPED_TRACE(std::string(program) + " " + c.symbol);
            TestResetMachine();
            // The address is looked up in probe.exe for both programs, since the symbol can't be
            // found in the stripped one.
            Located located = LocateIn(path, AtLinkAddress(SymbolRva(probe, c.symbol)));
            ASSERT_EQ(located.result, 0);
            ASSERT_LE(located.position + c.bytes.size(), image.size());
            EXPECT_EQ(image.substr(located.position, c.bytes.size()), c.bytes);
        }
    }
}

#endif

} // namespace
