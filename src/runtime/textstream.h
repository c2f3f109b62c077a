// The run-time's text stream for standard output: a 128-character buffer and a
// pluggable device of four operations. Portable: both backends share it.
#pragma once

#include <stdint.h>

enum StreamState : uint8_t { kStreamClosed = 0, kStreamOutput = 1 };

struct TextStream;
typedef uint16_t (*StreamOp)(TextStream* stream);

inline constexpr uint16_t kStreamBufferSize = 128;
inline constexpr uint16_t kNoHandle = 0xFFFF;

struct TextStream {
    uint16_t handle;
    StreamState state;
    uint16_t capacity;
    uint16_t pending; // characters at the start of buffer not yet passed on
    uint8_t* buffer;
    StreamOp open;
    StreamOp inOut;
    StreamOp flush;
    StreamOp close;
    uint8_t name[80]; // zero-terminated; empty for a device
    uint8_t ownBuffer[kStreamBufferSize];
};

extern TextStream StdOutput;

// Run-time start-up: standard output bound to DOS handle 1.
void BindStdOutputToDos();
// Opens for output: pending := 0, state := output, then the device's open.
// A non-zero result from the device stops the run with that run-time error.
void OpenStreamForOutput(TextStream* stream);
// Appends one character; a full buffer goes to the device's in-out operation.
void StreamWriteChar(TextStream* stream, uint8_t c);
// Hands what is pending to the device's flush operation.
void FlushStream(TextStream* stream);
// In-out with what is pending, then close; the stream is closed afterwards.
void CloseStream(TextStream* stream);

// Start-up of the console support: a graphics mode is replaced by text mode 3.
// The bell's delay is timed when a bell first rings (DelayMilliseconds).
void StartConsoleSupport();

// The program's end: standard output closed, then DOS exit with `code`.
[[noreturn]] void Halt(uint8_t code);
