// Target files as the other application keeps them: records of 6,331 bytes,
// the version word at 0, the text field's length at 1,297 and its characters
// at 1,298..1,357. The one way the tests and the fuzz targets make and read them.
#pragma once

#include <cstdint>
#include <string>

inline constexpr size_t kRecordSize = 6331;
inline constexpr size_t kVersionAt = 0;
inline constexpr size_t kSlotLengthAt = 1297;
inline constexpr size_t kSlotTextAt = 1298;
inline constexpr size_t kSlotCapacity = 60;

// One record whose other bytes carry a pattern, each unlike its neighbours, so
// that a test sees any of them change; the text field holds text.
inline std::string MakeTargetRecord(uint16_t version = 512, const std::string& text = "OLD",
                                    uint8_t seed = 1) {
    std::string r(kRecordSize, '\0');
    for (size_t i = 0; i < kRecordSize; i++)
        r[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    r[kVersionAt] = static_cast<char>(version & 0xFF);
    r[kVersionAt + 1] = static_cast<char>(version >> 8);
    r[kSlotLengthAt] = static_cast<char>(text.size());
    r.replace(kSlotTextAt, text.size(), text);
    return r;
}

// The text field of record 0 as its length byte gives it; a short file or a
// length beyond the field is named instead.
inline std::string SlotText(const std::string& file) {
    if (file.size() < kSlotTextAt + kSlotCapacity)
        return "<short file>";
    size_t n = static_cast<uint8_t>(file[kSlotLengthAt]);
    if (n > kSlotCapacity)
        return "<length " + std::to_string(n) + ">";
    return file.substr(kSlotTextAt, n);
}

// The 60 character bytes of the text field, including those behind the text.
inline std::string SlotBytes(const std::string& file) {
    return file.substr(kSlotTextAt, kSlotCapacity);
}

// record with its text field changed as the program writes it: the length
// byte and the first characters, the bytes behind the text left as they were.
inline std::string WithSlotText(std::string record, const std::string& text) {
    record[kSlotLengthAt] = static_cast<char>(text.size());
    record.replace(kSlotTextAt, text.size(), text);
    return record;
}
