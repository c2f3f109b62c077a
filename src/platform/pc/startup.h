// The emulated PC's start-up, before the program's own start-up runs.
#pragma once

// Builds the emulated PC and DOS from the host: memory, the video adapter sized
// like the terminal, the handle table, the running image, the PSP with the
// command tail and the environment, and the break handler (HostStart). In the
// test build, the test environment variables are read last.
void StartEmulatedPc();
