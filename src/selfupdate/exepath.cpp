#include "platform/config.h"
#include "platform/machine.h"
#include "runtime/envblock.h"
#include "selfupdate/selfupdate.h"

ShortStr OwnExecutablePath() {
    ShortStr path;
    StrClear(&path);
    uint16_t environment = ProgramEnvironmentSegment();

    // The closing empty string: the first two zero bytes in a row, both inside the block.
    uint16_t end = EnvironmentStringEnd(environment, 0);
    while (end + 1 < kEnvironmentBlockMax && PeekByte(environment, end + 1) != 0)
        end = EnvironmentStringEnd(environment, static_cast<uint16_t>(end + 1));
    if (end + 1 >= kEnvironmentBlockMax)
        return path;

    // Behind it a string count, not examined, then the path.
    uint16_t start = end + 4;
    uint16_t length = 0;
    while (length <= kMaxExePath && PeekByte(environment, start + length) != 0)
        length++;
    if (length > kMaxExePath)
        return path;

    for (uint16_t i = 0; i < length; i++)
        StrAppendChar(&path, PeekByte(environment, start + i));
    return path;
}
