// The environment block of the emulated PSP, laid out by a test and put back
// as it was afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "selfupdate/selfupdate.h"

inline constexpr uint32_t kBlockMax = 0x8000;

class EnvironmentBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        segment_ = PeekWord(PspSegment(), 0x2C);
        for (uint32_t i = 0; i < saved_.size(); i++)
            saved_[i] = PeekByte(segment_, static_cast<uint16_t>(i));
    }
    void TearDown() override {
        for (uint32_t i = 0; i < saved_.size(); i++)
            PokeByte(segment_, static_cast<uint16_t>(i), saved_[i]);
    }
    void Put(uint32_t at, const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); i++)
            PokeByte(segment_, static_cast<uint16_t>(at + i), static_cast<uint8_t>(bytes[i]));
    }
    // NAME=value strings, the closing empty string, the count and the path.
    void Lay(const std::vector<std::string>& strings, const std::string& behind) {
        std::string block;
        for (auto& s : strings)
            block += s + '\0';
        block += std::string("\0\x01\x00", 3) + behind;
        Put(0, block);
    }
    std::string Path() {
        ShortStr path = OwnExecutablePath();
        return std::string(reinterpret_cast<const char*>(path.ch), path.len);
    }

    uint16_t segment_ = 0;
    std::vector<uint8_t> saved_ = std::vector<uint8_t>(kBlockMax + 4 + 512);
};
