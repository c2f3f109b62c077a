// The DOS file services of the seam, on the int 21h calls of filecalls.h.

#include "platform/dos/dosresult.h"
#include "platform/dos/filecalls.h"
#include "platform/dos/runtime.h"
#include "platform/machine.h"

namespace {

// Each call starts with no critical error noted, so that only its own counts.
inline void ForgetCriticalError() {
    DosCriticalError = kNoCriticalError;
}

// A transfer that moved fewer bytes than asked after its critical error was
// failed: FreeDOS reports a read from a drive whose disk went as done, with
// no bytes, which would read as the file's end. It failed.
inline uint16_t ShortAfterCriticalError(uint16_t result, uint16_t moved, uint16_t count) {
    if (result == 0 && moved < count && DosCriticalError != kNoCriticalError)
        return static_cast<uint16_t>(kCriticalErrorBase + (DosCriticalError & 0xFF));
    return result;
}

} // namespace

// A path that is too long is answered as "path not found" without calling DOS. On any failure
// *handle keeps its old value, because AX then holds an error code and not a handle.
uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle) {
    if (!DosPathFits(path))
        return kDosPathNotFound;
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_3D_Open(path, mode, &ax);
    // DosCriticalError is read only after the call, since the int 24h handler sets it while DOS is
    // still working.
    uint16_t result = DosCallResult(carry, ax, DosCriticalError);
    if (result == 0)
        *handle = ax;
    return result;
}

uint16_t DosClose(uint16_t handle) {
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_3E_Close(handle, &ax);
    return DosCallResult(carry, ax, DosCriticalError);
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    if (count == 0)
        return 0;
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_3F_Read(handle, buffer, count, &ax);
    uint16_t result = DosCallResult(carry, ax, DosCriticalError);
    result = ShortAfterCriticalError(result, ax, count);
    if (result == 0)
        *done = ax;
    return result;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    if (count == 0)
        return 0;
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_40_Write(handle, buffer, count, &ax);
    uint16_t result = DosCallResult(carry, ax, DosCriticalError);
    result = ShortAfterCriticalError(result, ax, count);
    if (result == 0)
        *done = ax;
    return result;
}

// The position counts from the start of the file. The new position that DOS returns is dropped,
// and AX matters only when the carry is set.
uint16_t DosSeek(uint16_t handle, uint32_t position) {
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_4200_Seek(handle, position, &ax);
    return DosCallResult(carry, ax, DosCriticalError);
}

uint16_t DosLockRegion(uint16_t handle, uint32_t offset, uint32_t length) {
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_5C_LockRegion(0, handle, offset, length, &ax);
    return DosCallResult(carry, ax, DosCriticalError);
}

// DOS releases a region only when offset and length are the same as those it was locked with.
uint16_t DosUnlockRegion(uint16_t handle, uint32_t offset, uint32_t length) {
    uint16_t ax;
    ForgetCriticalError();
    bool carry = Int21_5C_LockRegion(1, handle, offset, length, &ax);
    return DosCallResult(carry, ax, DosCriticalError);
}
