// The int 21h file calls, each named by its register contract. The carry flag
// comes back as it came from DOS; AX is handed back whatever it holds.
#pragma once

#include <stdint.h>

// DS:DX path, AL mode -> AX handle or error.
inline bool Int21_3D_Open(const char* path, uint8_t mode, uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x3D00 | mode)), "d"(path)
                 : "memory");
    return carry;
}

// BX handle -> AX error.
inline bool Int21_3E_Close(uint16_t handle, uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x3E00)), "b"(handle)
                 : "memory");
    return carry;
}

// BX handle, CX count, DS:DX buffer -> AX bytes read or error.
inline bool Int21_3F_Read(uint16_t handle, void* buffer, uint16_t count, uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x3F00)), "b"(handle), "c"(count), "d"(buffer)
                 : "memory");
    return carry;
}

// BX handle, CX count, DS:DX buffer -> AX bytes written or error. CX = 0 would
// truncate the file at its position: callers never pass it.
inline bool Int21_40_Write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x4000)), "b"(handle), "c"(count), "d"(buffer)
                 : "memory");
    return carry;
}

// BX handle, CX:DX position from the start -> DX:AX new position, or AX error.
inline bool Int21_4200_Seek(uint16_t handle, uint32_t position, uint16_t* ax) {
    bool carry;
    uint16_t dx = static_cast<uint16_t>(position);
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax), "+d"(dx)
                 : "a"(static_cast<uint16_t>(0x4200)), "b"(handle),
                   "c"(static_cast<uint16_t>(position >> 16))
                 : "memory");
    return carry;
}

// AL 0 lock / 1 unlock, BX handle, CX:DX offset, SI:DI length -> AX error.
inline bool Int21_5C_LockRegion(uint8_t unlock, uint16_t handle, uint32_t offset, uint32_t length,
                                uint16_t* ax) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(*ax)
                 : "a"(static_cast<uint16_t>(0x5C00 | unlock)), "b"(handle),
                   "c"(static_cast<uint16_t>(offset >> 16)), "d"(static_cast<uint16_t>(offset)),
                   "S"(static_cast<uint16_t>(length >> 16)), "D"(static_cast<uint16_t>(length))
                 : "memory");
    return carry;
}
