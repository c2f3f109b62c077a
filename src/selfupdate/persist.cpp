#include "common/openmode.h"
#include "platform/machine.h"
#include "selfupdate/layout.h"
#include "selfupdate/selfupdate.h"

uint16_t PersistConstant(const void* constant, uint16_t byteCount) {
    ShortStr path = OwnExecutablePath();
    // No path means no file of ours: nothing is opened, not even a device.
    if (path.len == 0)
        return kDosFileNotFound;
    char name[256];
    StrToAsciiz(&path, name);

    uint16_t handle = 0;
    uint16_t result = DosOpen(name, OpenMode, &handle);
    if (result != 0)
        return result;
    uint32_t position = 0;
    result = LocateConstant(handle, constant, &position);
    if (result == 0)
        result = DosSeek(handle, position);
    // A write of no bytes would cut the file short at the position on DOS.
    if (result == 0 && byteCount > 0) {
        uint16_t done = 0;
        result = DosWrite(handle, constant, byteCount, &done);
        if (result == 0 && done != byteCount)
            result = kShortWrite;
    }
    // DOS may keep the bytes in its buffers until the close, and only then
    // find the disk write-protected or failing: the close's result counts.
    uint16_t closed = DosClose(handle);
    return result != 0 ? result : closed;
}
