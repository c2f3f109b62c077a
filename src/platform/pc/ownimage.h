// The running program's own file as the PC gives it to the core: one DOS path,
// recorded behind the environment, through which the DOS calls on it reach the
// host's image calls. No host path leads there.
#pragma once

#include <stdint.h>

inline constexpr char kRunningImageDosPath[] = "C:\\SELF.EXE";

// Asks the host for the file this process was started from; false where it
// cannot be proven, and then there is no image.
bool FindOwnImage();
void ForgetOwnImage();
// kRunningImageDosPath where there is an image, else empty.
const char* OwnImageDosPath();
bool IsOwnImageDosPath(const char* path);
// DosOpen of kRunningImageDosPath: 0, 2 where there is no image, 5 where it may
// not be written.
uint16_t OpenOwnImage(bool forWriting);
