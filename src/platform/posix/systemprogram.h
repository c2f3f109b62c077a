// Whether a program file is the system's: one under /usr is installed and
// checked by the system's package manager, and a run never rewrites it, whoever
// runs it (root too), so that the package stays as it was installed.
#pragma once

// path is the program's real path, as the kernel names the running image:
// absolute, without links, "." or "..".
bool IsSystemProgramPath(const char* path);
