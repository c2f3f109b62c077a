#include "driver/run.h"
#include "platform/posix/startup.h"
#include "platform/textstream.h"

int main(int argc, char** argv) {
    StartMachine(argc, argv);
    BindStdOutputToDos();
    RotlineMain();
}
