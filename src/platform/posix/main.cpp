#include "driver/run.h"
#include "platform/posix/ending.h"
#include "platform/posix/endline.h"
#include "platform/posix/startup.h"
#include "platform/textstream.h"

int main(int argc, char** argv) {
    StartMachine(argc, argv);
    SetEndReporter(ReportEndOnStandardError);
    BindStdOutputToDos();
    RotlineMain();
}
