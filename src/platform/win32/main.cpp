// rotline.exe's entry. There is no C run-time to start the program, so the
// system starts it here, on the emulated PC of platform/pc/ and this host.
#include "driver/run.h"
#include "platform/hosted/endwords.h"
#include "platform/hosted/finishrun.h"
#include "platform/hosted/screentext.h"
#include "platform/pc/startup.h"
#include "runtime/textstream.h"

extern "C" [[noreturn]] void StartWindowsProgram() {
    StartEmulatedPc();
    SetEndReporter(ReportEndOnStandardError);
    SetScreenHoldsHostText(true);
    BindStdOutputToDos();
    RotlineMain();
}
