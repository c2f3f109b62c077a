#include "driver/run.h"
#include "platform/pc/breakline.h"
#include "platform/pc/ending.h"
#include "platform/pc/endline.h"
#include "platform/posix/image.h"
#include "platform/posix/startup.h"
#include "platform/textstream.h"

int main(int argc, char** argv) {
    StartMachine(argc, argv);
    SetEndReporter(ReportEndOnStandardError);
    SetImageBreakReporter(ReportBreakAfterLine);
    BindStdOutputToDos();
    RotlineMain();
}
