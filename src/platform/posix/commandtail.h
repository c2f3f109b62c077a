// The arguments the host gives the PC as its command tail.
#pragma once

// argv[1..argc-1], as the process was started with them (or a test builds
// them), for as long as they live; none where argc is 0.
void UseProgramArguments(int argc, char** argv);
