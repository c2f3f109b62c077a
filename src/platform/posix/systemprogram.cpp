#include "platform/posix/systemprogram.h"

bool IsSystemProgramPath(const char* path) {
    static const char kSystemTree[] = "/usr/";
    for (unsigned i = 0; kSystemTree[i] != 0; i++)
        if (path[i] != kSystemTree[i])
            return false;
    return true;
}
