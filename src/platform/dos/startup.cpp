// The C entry of ROTLINE.EXE: the run-time's start-up, then the program.

#include "driver/run.h"
#include "platform/dos/exitnote.h"
#include "platform/dos/runtime.h"
#include "runtime/textstream.h"

void ProgramMain() {
    BindStdOutputToDos();
    UseRotlineEndNote();
    RotlineMain();
}
