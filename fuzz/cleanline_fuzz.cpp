// CleanLine on any string a short string can hold, against the rules.
#include <stdint.h>

#include <string>

#include "driver/target.h"
#include "support/program_run.h"
#include "support/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A short string counts its bytes in one byte, so anything past 255 is dropped.
    std::string bytes(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    ShortStr line{};
    line.len = static_cast<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        line.ch[i] = static_cast<uint8_t>(bytes[i]);
    // CleanLine works in place and gets a copy. The comparison goes by the length byte, so zero
    // bytes inside the text count too.
    ShortStr cleaned = line;
    CleanLine(&cleaned);
    Expect(std::string(reinterpret_cast<const char*>(cleaned.ch), cleaned.len) ==
               rules::Clean(bytes),
           "CleanLine differs");
    return 0;
}
