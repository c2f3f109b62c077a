// A machine as a program finds it at its start, with an environment block that
// a test lays out itself where it needs to.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "selfupdate/selfupdate.h"
#include "support/testmachine.h"

inline constexpr uint32_t kBlockMax = 0x8000;

class EnvironmentBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        Start({}, "");
    }
    void TearDown() override {
        TestResetMachine();
    }

    void Start(const std::vector<std::string>& environment, const std::string& exePath) {
        TestResetMachine();
        TestStartProgram({}, environment, exePath);
        segment_ = PeekWord(PspSegment(), 0x2C);
    }
    // Started from the host file imagePath, as a real start finds it.
    void StartFrom(const std::vector<std::string>& environment, const std::string& imagePath) {
        TestResetMachine();
        TestStartProgramFrom({}, environment, imagePath);
        segment_ = PeekWord(PspSegment(), 0x2C);
    }
    void Put(uint32_t at, const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); i++)
            PokeByte(segment_, static_cast<uint16_t>(at + i), static_cast<uint8_t>(bytes[i]));
    }
    std::string Path() {
        ShortStr path = OwnExecutablePath();
        return std::string(reinterpret_cast<const char*>(path.ch), path.len);
    }

    uint16_t segment_ = 0;
};
