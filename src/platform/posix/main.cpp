#include "driver/run.h"
#include "platform/hosted/endwords.h"
#include "platform/hosted/finishrun.h"
#include "platform/hosted/screentext.h"
#include "platform/posix/image.h"
#include "platform/posix/startup.h"
#include "runtime/textstream.h"

int main(int argc, char** argv) {
    StartPosixProgram(argc, argv);
    SetEndReporter(ReportEndOnStandardError);
    SetScreenHoldsHostText(true);
    SetImageBreakReporter(ReportBreakAfterLine);
    BindStdOutputToDos();
    RotlineMain();
}
