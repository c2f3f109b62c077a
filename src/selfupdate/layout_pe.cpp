#include "platform/machine.h"
#include "selfupdate/layout.h"

namespace {

// The DOS stub's header, which names where the PE header begins.
constexpr uint16_t kStubHeaderSize = 64;
constexpr uint8_t kPeHeaderAtField = 0x3C;
// The signature "PE\0\0", the file header and the optional header's magic word.
constexpr uint16_t kPeHeaderSize = 4 + 20 + 2;
constexpr uint8_t kSectionCountField = 4 + 2;
constexpr uint8_t kOptionalHeaderSizeField = 4 + 16;
constexpr uint8_t kMagicField = 4 + 20;
constexpr uint32_t kSectionTableAt = 4 + 20; // from the PE header, behind the optional header
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint16_t kSectionHeaderSize = 40;

uint32_t LittleEndian(const uint8_t* bytes, uint8_t count) {
    uint32_t value = 0;
    for (uint8_t i = count; i > 0; i--)
        value = value << 8 | bytes[i - 1];
    return value;
}

bool IsPeHeader(const uint8_t* header) {
    uint32_t magic = LittleEndian(header + kMagicField, 2);
    return header[0] == 'P' && header[1] == 'E' && header[2] == 0 && header[3] == 0 &&
           (magic == kPe32Magic || magic == kPe32PlusMagic);
}

} // namespace

// The constant's address is relative to the image's base, as the section table's
// addresses are, so the place the system loaded the image at does not matter.
uint16_t LocateConstant(uint16_t handle, const void* constant, uint32_t* position) {
    uint8_t stub[kStubHeaderSize];
    uint16_t result = ReadExactlyAt(handle, 0, stub, kStubHeaderSize);
    if (result != 0)
        return result;
    if (stub[0] != 'M' || stub[1] != 'Z')
        return kDosInvalidFormat;
    uint32_t peHeaderAt = LittleEndian(stub + kPeHeaderAtField, 4);

    uint8_t header[kPeHeaderSize];
    result = ReadExactlyAt(handle, peHeaderAt, header, kPeHeaderSize);
    if (result != 0)
        return result;
    if (!IsPeHeader(header))
        return kDosInvalidFormat;
    uint32_t sectionCount = LittleEndian(header + kSectionCountField, 2);
    uint32_t optionalHeaderSize = LittleEndian(header + kOptionalHeaderSizeField, 2);
    // The magic word is the optional header's first; the table lies behind all of it.
    if (optionalHeaderSize < 2)
        return kDosInvalidFormat;
    uint32_t tableSize = sectionCount * kSectionHeaderSize;
    if (peHeaderAt > 0xFFFFFFFF - kSectionTableAt - optionalHeaderSize - tableSize)
        return kDosInvalidFormat;
    result = DosSeek(handle, peHeaderAt + kSectionTableAt + optionalHeaderSize);
    if (result != 0)
        return result;

    uint16_t segment = 0;
    uint32_t address = 0;
    LinkAddressOf(constant, &segment, &address);

    for (uint32_t i = 0; i < sectionCount; i++) {
        uint8_t section[kSectionHeaderSize];
        result = ReadExactly(handle, section, kSectionHeaderSize);
        if (result != 0)
            return result;
        uint32_t memorySize = LittleEndian(section + 8, 4);
        uint32_t sectionAddress = LittleEndian(section + 12, 4);
        uint32_t rawSize = LittleEndian(section + 16, 4);
        uint32_t rawAt = LittleEndian(section + 20, 4);
        // What the loader takes from the file: the raw data, but not the padding
        // behind a smaller size in memory. Past it the section is zero-filled.
        uint32_t fileBytes = memorySize != 0 && memorySize < rawSize ? memorySize : rawSize;
        if (rawAt == 0 || address < sectionAddress || address - sectionAddress >= fileBytes)
            continue;
        uint32_t offset = address - sectionAddress;
        if (rawAt > 0xFFFFFFFF - offset)
            return kDosInvalidFormat;
        *position = rawAt + offset;
        return 0;
    }
    return kDosInvalidFormat;
}
