// Executable files built byte by byte for the tests of LocateConstant, and the
// call itself on such a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "selfupdate/layout.h"
#include "support/bytes.h"

inline uint32_t LinkAddress(const void* variable) {
    uint16_t segment = 0;
    uint32_t address = 0;
    LinkAddressOf(variable, &segment, &address);
    return address;
}

struct Located {
    uint16_t result;
    uint32_t position;
};

inline Located LocateIn(const std::string& path, const void* constant) {
    uint16_t handle = 0;
    uint16_t result = DosOpen(path.c_str(), kOpenReadOnly, &handle);
    EXPECT_EQ(result, 0) << path;
    Located located{result, 0xFFFFFFFF};
    if (result == 0) {
        located.result = LocateConstant(handle, constant, &located.position);
        DosClose(handle);
    }
    return located;
}
