#include "driver/run.h"
#include "platform/hosted/endwords.h"
#include "platform/hosted/finishrun.h"
#include "platform/posix/image.h"
#include "platform/posix/startup.h"
#include "runtime/textstream.h"

int main(int argc, char** argv) {
    StartPosixProgram(argc, argv);
    SetEndReporter(ReportEndOnStandardError);
    SetImageBreakReporter(ReportBreakAfterLine);
    BindStdOutputToDos();
    RotlineMain();
}
