#include "driver/ioresult.h"

uint16_t IoResult;

bool IoOk() {
    bool ok = IoResult == 0;
    IoResult = 0;
    return ok;
}
