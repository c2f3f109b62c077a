#include "platform/pc/locks.h"

#include "platform/machine.h"
#include "platform/pc/files.h"
#include "platform/pc/keptend.h"
#include "platform/testing/hooks.h"

static bool MeetsRefusedRegion(const OpenFile& f, uint64_t offset, uint32_t length) {
    // The sum is 64 bits wide, so a region that ends at 4 GiB does not wrap to 0. Regions that
    // only touch do not meet: 10 bytes refused at 100 end at 110, where a transfer may start.
    uint64_t end = uint64_t{f.refusedOffset} + f.refusedLength;
    return f.refused && f.refusedOffset < offset + length && offset < end;
}

static bool InsideHeldRegion(const OpenFile& f, uint64_t offset, uint32_t length) {
    return f.holdsExclusive && f.heldOffset <= offset &&
           offset + length <= uint64_t{f.heldOffset} + f.heldLength;
}

// A handle open for reading only is held to no lock by the PC itself: it reads
// as the host's own readers read, which on Linux no other program's lock keeps
// out (Windows enforces its locks itself), so a list that another program has
// locked is still read. A handle that may write is a record file's, whose locks
// stop a transfer as DOS would.
bool TransferRefused(OpenFile* f, uint64_t offset, uint32_t count) {
    if (!CanWrite(*f))
        return false;
    if (MeetsRefusedRegion(*f, offset, count)) {
        f->refused = false;
        return true;
    }
    if (InsideHeldRegion(*f, offset, count))
        return false;
    uint64_t first = 0;
    return HostFindLockByOther(f->file, offset, count, &first);
}

static uint16_t ChangeRegionLock(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (f->kind != HandleKind::kFile)
        return kDosInvalidFunction;
    if (length == 0)
        return 0;
    uint64_t end = uint64_t{offset} + length;
    // Any overlap drops the whole record: after a lock of 100 bytes at 0, unlocking 10 at 50
    // leaves nothing recorded, and later transfers ask the host.
    if (f->holdsExclusive && offset < uint64_t{f->heldOffset} + f->heldLength &&
        f->heldOffset < end)
        f->holdsExclusive = false; // whatever the host does with it, no longer known held
    if (!lock)
        return HostUnlockRange(f->file, offset, length);
    // A read-only handle takes a shared lock, which still keeps every writer out.
    bool shared = !CanWrite(*f);
    uint16_t result = HostLockRange(f->file, offset, length, shared);
    if (result == 0 && !shared) {
        // One region is remembered, so this lock replaces the record of an earlier one elsewhere;
        // transfers there go back to asking the host.
        f->holdsExclusive = true;
        f->heldOffset = offset;
        f->heldLength = length;
    }
    if (result == kDosLockViolation) {
        f->refused = true;
        f->refusedOffset = offset;
        f->refusedLength = length;
    } else if (result == 0 && MeetsRefusedRegion(*f, offset, length)) {
        f->refused = false;
    }
    return result;
}

// A refused lock is kept with the host's error for it; the unlock's result is
// never told, so it never takes the place of the failure that came before it.
uint16_t DosLockRegion(uint16_t handle, uint32_t offset, uint32_t length) {
    BeginFileOperation();
    uint16_t result;
    if (CountFileOperation("lock", handle, &result))
        return NoteLockFailure(handle, result);
    return NoteLockFailure(handle, ChangeRegionLock(handle, offset, length, true));
}

uint16_t DosUnlockRegion(uint16_t handle, uint32_t offset, uint32_t length) {
    uint16_t result;
    if (CountFileOperation("unlock", handle, &result))
        return result;
    return ChangeRegionLock(handle, offset, length, false);
}
