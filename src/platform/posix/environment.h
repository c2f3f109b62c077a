// The environment the host gives the PC.
#pragma once

// envp, as the process was started with it (or a test builds it), given as the
// host's environment for as long as it lives; nullptr for none.
void UseProgramEnvironment(char** envp);
