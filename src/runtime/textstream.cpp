/*
 * Buffers standard output and hands it to whichever device is bound. A device's open operation
 * fills in the other three, so a binding sets only open and the buffer before OpenStreamForOutput.
 * Characters then gather until the buffer fills, a flush or the close.
 */
#include "runtime/textstream.h"

#include "platform/machine.h"

TextStream StdOutput;

static uint16_t DosDeviceWrite(TextStream* stream) {
    uint16_t done = 0;
    uint16_t result = 0;
    // With nothing pending DOS is not called: its write of zero bytes would cut a redirected file
    // off at the current position.
    if (stream->pending != 0) {
        result = DosWrite(stream->handle, stream->buffer, stream->pending, &done);
        if (result == 0 && done != stream->pending)
            result = kShortWrite;
    }
    // Cleared after a failure too, since StreamWriteChar stores at pending before it compares it
    // with capacity.
    stream->pending = 0;
    return result;
}

static uint16_t DosDeviceClose(TextStream*) {
    // Handle 1 belongs to DOS; the program never closes it itself.
    return 0;
}

static uint16_t DosDeviceOpen(TextStream* stream) {
    stream->inOut = DosDeviceWrite;
    stream->flush = DosDeviceWrite;
    stream->close = DosDeviceClose;
    return 0;
}

void BindStdOutputToDos() {
    StdOutput.handle = 1;
    StdOutput.state = kStreamClosed;
    StdOutput.capacity = kStreamBufferSize;
    StdOutput.buffer = StdOutput.ownBuffer;
    StdOutput.open = DosDeviceOpen;
    StdOutput.name[0] = 0;
    OpenStreamForOutput(&StdOutput);
}

void OpenStreamForOutput(TextStream* stream) {
    stream->pending = 0;
    stream->state = kStreamOutput;
    uint16_t result = stream->open(stream);
    if (result != 0) {
        // Closed again first, so a later CloseStream returns at once and calls no operation the
        // failed open left unset.
        stream->state = kStreamClosed;
        RunError(result);
    }
}

void StreamWriteChar(TextStream* stream, uint8_t c) {
    if (stream->state != kStreamOutput)
        RunError(kFileNotOpenForOutput);
    stream->buffer[stream->pending] = c;
    stream->pending++;
    if (stream->pending >= stream->capacity)
        stream->inOut(stream);
}

void FlushStream(TextStream* stream) {
    if (stream->state == kStreamOutput)
        stream->flush(stream);
}

void CloseStream(TextStream* stream) {
    if (stream->state != kStreamOutput)
        return;
    stream->inOut(stream);
    stream->close(stream);
    stream->state = kStreamClosed;
}

void StartConsoleSupport() {
    VideoRegs regs = {0x0F00, 0, 0, 0};
    CallVideoBios(&regs);
    uint8_t mode = static_cast<uint8_t>(regs.ax & 0x7F);
    // Modes 0 to 3 and 7 are text and stay; 13h, for example, is replaced.
    if (mode > 3 && mode != 7) {
        regs = {0x0003, 0, 0, 0};
        CallVideoBios(&regs);
    }
}

void Halt(uint8_t code) {
    CloseStream(&StdOutput);
    DosExit(code);
}
