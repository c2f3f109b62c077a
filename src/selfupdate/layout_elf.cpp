/*
 * Finds where a constant lies in a 64-bit little-endian ELF file. The header leads to the program
 * header table, whose loadable segments are searched for the one that holds the constant's link
 * address; its distance from the segment's start then carries over to the file.
 */
#include "platform/machine.h"
#include "selfupdate/layout.h"

namespace {

constexpr uint16_t kElfHeaderSize = 64;
constexpr uint16_t kProgramHeaderSize = 56;
constexpr uint32_t kLoadSegment = 1; // PT_LOAD

// Starts at the last byte, the most significant: 38h 00h gives 56. count may be at most 8.
uint64_t LittleEndian(const uint8_t* bytes, uint8_t count) {
    uint64_t value = 0;
    for (uint8_t i = count; i > 0; i--)
        value = value << 8 | bytes[i - 1];
    return value;
}

// ELF offsets are 64-bit; one beyond what a DOS seek takes cannot be ours.
uint16_t ReadAt(uint16_t handle, uint64_t position, uint8_t* buffer, uint16_t count) {
    if (position > 0xFFFFFFFF)
        return kDosInvalidFormat;
    return ReadExactlyAt(handle, static_cast<uint32_t>(position), buffer, count);
}

// Behind the four signature bytes, 2 means 64-bit and 1 little-endian; the field offsets below
// hold only for that class.
bool IsLittleEndianElf64(const uint8_t* header) {
    return header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F' &&
           header[4] == 2 && header[5] == 1;
}

} // namespace

uint16_t LocateConstant(uint16_t handle, const void* constant, uint32_t* position) {
    uint8_t header[kElfHeaderSize];
    uint16_t result = ReadAt(handle, 0, header, kElfHeaderSize);
    if (result != 0)
        return result;
    if (!IsLittleEndianElf64(header))
        return kDosInvalidFormat;
    uint64_t tableOffset = LittleEndian(header + 32, 8);
    uint16_t entrySize = static_cast<uint16_t>(LittleEndian(header + 54, 2));
    uint16_t entryCount = static_cast<uint16_t>(LittleEndian(header + 56, 2));
    // Longer entries are accepted, since the loop steps by entrySize and reads the first 56 bytes.
    // The limit on tableOffset keeps the sum in the loop from wrapping.
    if (entrySize < kProgramHeaderSize || tableOffset > 0xFFFFFFFF)
        return kDosInvalidFormat;

    uint16_t segment = 0;
    uint32_t address = 0;
    LinkAddressOf(constant, &segment, &address);

    for (uint16_t i = 0; i < entryCount; i++) {
        uint8_t entry[kProgramHeaderSize];
        result = ReadAt(handle, tableOffset + static_cast<uint64_t>(i) * entrySize, entry,
                        kProgramHeaderSize);
        if (result != 0)
            return result;
        if (LittleEndian(entry, 4) != kLoadSegment)
            continue;
        uint64_t fileOffset = LittleEndian(entry + 8, 8);
        uint64_t loadAddress = LittleEndian(entry + 16, 8);
        uint64_t fileSize = LittleEndian(entry + 32, 8);
        // Only the part of the segment that comes from the file: the rest is zero-filled.
        if (address < loadAddress || address - loadAddress >= fileSize)
            continue;
        // With fileOffset 1000h, loadAddress 401000h and address 401234h, found is 1234h.
        uint64_t found = fileOffset + (address - loadAddress);
        // fileOffset is tested by itself because a huge one could wrap the 64-bit sum to a small
        // value.
        if (fileOffset > 0xFFFFFFFF || found > 0xFFFFFFFF)
            return kDosInvalidFormat;
        *position = static_cast<uint32_t>(found);
        return 0;
    }
    return kDosInvalidFormat;
}
