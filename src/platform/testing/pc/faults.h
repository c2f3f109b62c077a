// Counting the run's file operations, so that a test can list them and make
// any one of them fail: the PC's DOS file calls, and each step a host takes to
// rewrite the running image. Only the test build counts; the shipped one has
// none, and its callers take the empty forms of testing/hooks.h.
#pragma once

#include <stdint.h>

// One file operation begins. True when it must fail with *result and do nothing.
bool CountFileOperation(const char* kind, const char* detail, uint16_t* result);
bool CountFileOperation(const char* kind, uint16_t handle, uint16_t* result);
// Count from 0 again, no fault, no trace.
void ResetFileOperations();
