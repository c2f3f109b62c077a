// The hosted program's start on POSIX.
#pragma once

// Keeps the arguments and the environment for the PC, then builds it
// (StartEmulatedPc of pc/startup.h).
void StartPosixProgram(int argc, char** argv);
