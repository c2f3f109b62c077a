// The path by which the kernel names an open file again.
#pragma once

// "/proc/self/fd/" and fd, terminated. out has room for 32 characters.
void FormatDescriptorPath(char* out, int fd);
