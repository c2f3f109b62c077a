#include "driver/run.h"

#include "driver/commandline.h"
#include "driver/rotate.h"
#include "driver/screens.h"
#include "runtime/textstream.h"
#include "screen/console.h"
#include "screen/geometry.h"

// Initialised data on purpose: these two bytes are the ones written back into
// the executable image.
int16_t RotationIndex = 2;

void RotlineMain() {
    StartConsoleSupport();
    InitScreen();
    ConsoleStart(StartCursorColumn, StartCursorRow);
    StartRun();
    RotateLine();
    CompletionScreen();
}
