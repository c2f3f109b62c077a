// A run with more rights than the user who started it (setuid, setgid, file
// capabilities) looks up and opens the list and the target with that user's
// rights alone, so that the kernel checks each of those opens as it would
// check the user's own.
#pragma once

// The file system from now on sees the real user and group, and no effective
// capability of a user who is not root; false, with nothing changed, where
// that cannot be had: then nothing may be opened for the user. Where the run
// has no more rights than its user, true at once.
bool TakeUserRights();
// The rights in force before TakeUserRights, after it returned true.
void GiveBackRights();
