#include "platform/pc/startup.h"

#include "platform/pc/files.h"
#include "platform/pc/host.h"
#include "platform/pc/ownimage.h"
#include "platform/pc/programblocks.h"
#include "platform/pc/video.h"
#include "platform/testing/hooks.h"

void StartEmulatedPc() {
    HostStart();
    // The emulated memory needs no clearing: it is static storage, zero at start.
    StartFiles();
    FindOwnImage();
    StartVideoFromTerminal();
    BuildProgramBlocks(OwnImageDosPath());
    ApplyTestEnvironment();
}
