#include "common/openmode.h"

// Holds the mode that OpenRecordFile reads afresh at each open.
uint8_t OpenMode = 2;
