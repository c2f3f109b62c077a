#include "platform/machine.h"
#include "selfupdate/layout.h"
#include "selfupdate/mzposition.h"

namespace {

// The header size in paragraphs lies at this offset of the MZ header.
constexpr uint32_t kHeaderParagraphsField = 8;

} // namespace

uint16_t LocateConstant(uint16_t handle, const void* constant, uint32_t* position) {
    uint8_t field[2];
    uint16_t result = ReadExactlyAt(handle, kHeaderParagraphsField, field, 2);
    if (result != 0)
        return result;
    uint16_t headerParagraphs = static_cast<uint16_t>(field[0] | field[1] << 8);

    uint16_t segment = 0;
    uint32_t offset = 0;
    LinkAddressOf(constant, &segment, &offset);
    int32_t found =
        MzConstantPosition(headerParagraphs, segment, static_cast<uint16_t>(offset), PspSegment());
    // In front of the file, the write would land wherever a negative seek goes.
    if (found < 0)
        return kDosInvalidFormat;
    *position = static_cast<uint32_t>(found);
    return 0;
}
