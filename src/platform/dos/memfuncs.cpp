// The block moves that GCC emits calls to for structure copies and clears,
// even in freestanding code. Written as string instructions, so the compiler
// cannot turn them back into calls to themselves. ES equals DS throughout.

extern "C" {

void* memcpy(void* to, const void* from, __SIZE_TYPE__ count) {
    void* result = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memmove(void* to, const void* from, __SIZE_TYPE__ count) {
    void* result = to;
    if (to <= from) {
        asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    } else {
        to = static_cast<char*>(to) + count - 1;
        from = static_cast<const char*>(from) + count - 1;
        asm volatile("std\n\t"
                     "rep movsb\n\t"
                     "cld"
                     : "+D"(to), "+S"(from), "+c"(count)
                     :
                     : "memory");
    }
    return result;
}

void* memset(void* to, int value, __SIZE_TYPE__ count) {
    void* result = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return result;
}

int memcmp(const void* a, const void* b, __SIZE_TYPE__ count) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; count != 0; count--, p++, q++)
        if (*p != *q)
            return *p < *q ? -1 : 1;
    return 0;
}
}
