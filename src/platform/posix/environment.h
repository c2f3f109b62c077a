// The environment the hosted program looks its variables up in.
#pragma once

// envp, as the process was started with it (or a test builds it), searched
// by FindEnvironmentValue for as long as it lives; nullptr for none.
void UseProgramEnvironment(char** envp);
