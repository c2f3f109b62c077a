/*
 * Writes a descriptor's path into the caller's buffer.
 */
#include "platform/posix/descriptorpath.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/hosted/numbers.h"

void FormatDescriptorPath(char* out, int fd) {
    constexpr char kHead[] = "/proc/self/fd/";
    // sizeof counts the NUL, left out here so the digits follow directly.
    memcpy(out, kHead, sizeof kHead - 1);
    size_t length = sizeof kHead - 1;
    length += FormatNumber(out + length, static_cast<uint32_t>(fd < 0 ? 0 : fd), 10, 1);
    out[length] = 0;
}
