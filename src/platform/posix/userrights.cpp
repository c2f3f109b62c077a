#include "platform/posix/userrights.h"

#include <sys/auxv.h>

#include "platform/posix/syscalls.h"

namespace {

// The kernel's secure-execution mode: set for setuid and setgid programs and
// for those that gained capabilities from their file.
bool Elevated() {
    static const bool elevated = getauxval(AT_SECURE) != 0;
    return elevated;
}

struct SavedRights {
    uid_t fsuid;
    gid_t fsgid;
    SysCapData capabilities[2];
};

SavedRights Saved;

SysCapHeader OwnCapabilities() {
    return SysCapHeader{kSysCapVersion3, 0};
}

bool SwitchFsgid(gid_t gid) {
    SysSetfsgid(gid);
    return static_cast<gid_t>(SysSetfsgid(static_cast<gid_t>(-1))) == gid;
}

bool SwitchFsuid(uid_t uid) {
    SysSetfsuid(uid);
    return static_cast<uid_t>(SysSetfsuid(static_cast<uid_t>(-1))) == uid;
}

// The ids first, then the saved capabilities in every case: a file system id
// moving away from 0 clears the file capabilities from the effective set (and
// one moving back to 0 raises them), whether or not they were dropped here, so
// only the saved set puts them right.
void RestoreRights() {
    SysSetfsuid(Saved.fsuid);
    SysSetfsgid(Saved.fsgid);
    SysCapHeader header = OwnCapabilities();
    SysCapset(&header, Saved.capabilities);
}

} // namespace

bool TakeUserRights() {
    if (!Elevated())
        return true;
    SysCapHeader header = OwnCapabilities();
    if (SysCapget(&header, Saved.capabilities) != 0)
        return false;
    Saved.fsuid = static_cast<uid_t>(SysSetfsuid(static_cast<uid_t>(-1)));
    Saved.fsgid = static_cast<gid_t>(SysSetfsgid(static_cast<gid_t>(-1)));
    uid_t user = SysGetuid();
    if (!SwitchFsgid(SysGetgid()) || !SwitchFsuid(user)) {
        RestoreRights();
        return false;
    }
    // Root's capabilities are root's own; anyone else's came with the program.
    if (user != 0 && (Saved.capabilities[0].effective | Saved.capabilities[1].effective) != 0) {
        SysCapData none[2] = {Saved.capabilities[0], Saved.capabilities[1]};
        none[0].effective = none[1].effective = 0;
        header = OwnCapabilities();
        if (SysCapset(&header, none) != 0) {
            RestoreRights();
            return false;
        }
    }
    return true;
}

void GiveBackRights() {
    if (!Elevated())
        return;
    RestoreRights();
}
