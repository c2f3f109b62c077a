// DOS result codes for what the host reports.
#pragma once

#include <stdint.h>

#include "platform/results.h"

enum class Transfer : uint8_t { kNone, kRead, kWrite };

// The DOS result for errno `error`, from an operation of the given direction.
// The error is kept as the host's last (NoteHostError).
uint16_t DosResultFromErrno(int error, Transfer direction = Transfer::kNone);

// Keeps error as the host's last, for HostTakeError; 0 keeps what is kept.
void NoteHostError(int error);
