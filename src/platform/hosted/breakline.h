// The line on standard error of a run broken off while its program file was
// being replaced: the line was written by then, and that is said, with whether
// its position in the list was stored.
#pragma once

// path is the program file's host path.
void ReportBreakAfterLine(bool indexStored, const char* path);
