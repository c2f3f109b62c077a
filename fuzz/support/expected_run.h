// What a whole run must leave behind, from the rules alone.
#pragma once

#include "support/program_run.h"

// The environment entries a run may be given, each with what it means for the
// target file; "@" is the scratch directory.
struct EnvironmentChoice {
    std::vector<std::string> entries;
    bool findsTarget; // the variable names the scratch directory
};
const std::vector<EnvironmentChoice>& EnvironmentChoices();

// A target file: one record (or a little less or more) with the given version,
// its other bytes a fixed pattern.
std::string StoreBytes(uint16_t version, size_t size);

// Checks exit code, target file, stored index, the executable and the scratch
// directory against the rules; stops the fuzzer with a report on a difference.
void CheckWholeRun(const ProgramSetup& setup, bool findsTarget, const ProgramOutcome& outcome);
