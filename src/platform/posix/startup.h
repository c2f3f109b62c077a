// The hosted machine's start-up, before the program's own start-up runs.
#pragma once

// Builds the emulated PC and DOS for this process: memory, the video adapter
// sized like the terminal, the handle table, the PSP with the command tail and
// the environment, the running image, and the break handler. In the test
// build, the test environment variables are read last.
void StartMachine(int argc, char** argv);
