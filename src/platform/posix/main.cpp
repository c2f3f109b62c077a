#include "driver/run.h"
#include "platform/hosted/breakline.h"
#include "platform/hosted/ending.h"
#include "platform/hosted/endline.h"
#include "platform/hosted/screentext.h"
#include "platform/posix/image.h"
#include "platform/posix/startup.h"
#include "runtime/textstream.h"

int main(int argc, char** argv) {
    StartMachine(argc, argv);
    SetEndReporter(ReportEndOnStandardError);
    SetScreenHoldsHostText(true);
    SetImageBreakReporter(ReportBreakAfterLine);
    BindStdOutputToDos();
    RotlineMain();
}
