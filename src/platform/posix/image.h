// The running executable's file on POSIX: found once at start-up by what the
// kernel started, told apart from every other file by device and inode, and
// rewritten only by replacing it whole. These are the host's image calls of
// pc/host.h; here what finds the image.
#pragma once

// Finds the file this process was started from (directly, through a link or
// PATH) and the directory entry that holds it. Where the file cannot be proven
// to be that one (a dynamic loader started as the program), there is none.
void IdentifyRunningImage();
// The file at host path (a symbolic link followed) is from now on the running
// image, as if the process had been started from it; false where it cannot be.
bool IdentifyImageFile(const char* path);
void ForgetRunningImage();

// Said on standard error by a run that a break or termination ends right after
// its image was replaced (or not), before it ends: whether the index is stored.
using ImageBreakReporter = void (*)(bool indexStored, const char* path);
void SetImageBreakReporter(ImageBreakReporter reporter);
