// The environment lookup of the seam, hosted: the whole environment of the
// process, as the host looks names up. The block holds only what fits in 32 KB,
// and a variable behind a large environment would not be found there.
#include "platform/machine.h"
#include "platform/pc/host.h"

uint32_t FindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value, uint8_t room) {
    return HostFindEnvironmentValue(key, keyLength, value, room);
}
