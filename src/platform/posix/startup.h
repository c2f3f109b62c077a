// The hosted program's start on POSIX.
#pragma once

// Keeps the arguments and the environment for the PC, then builds it
// (StartMachine() of pc/startup.h).
void StartMachine(int argc, char** argv);
