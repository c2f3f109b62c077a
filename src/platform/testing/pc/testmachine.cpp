/*
 * Resets the emulated PC, or rebuilds its program blocks with or without a running image behind
 * them.
 */
#include "platform/pc/files.h"
#include "platform/pc/memory.h"
#include "platform/pc/ownimage.h"
#include "platform/pc/programblocks.h"
#include "platform/testing/pc/testhooks.h"

void TestResetPc() {
    CloseAllFiles();
    ResetFileOperations();
    ForgetOwnImage();
    ForgetTestScreenDump();
    ClearRealMemory();
    // Must follow ClearRealMemory, which would wipe the BIOS data written here.
    TestSetUpVideo(TestVideo{});
}

void TestStartProgram(const char* exePath) {
    ForgetOwnImage();
    ClearProgramBlocks();
    BuildProgramBlocks(exePath);
}

void TestStartProgramFromImage() {
    FindOwnImage();
    ClearProgramBlocks();
    BuildProgramBlocks(OwnImageDosPath());
}
