// The trace the test build's fault hook writes (ROTLINE_FAULT_TRACE): one line
// per file operation, "number kind what", numbered from 1.
#pragma once

#include <string>
#include <vector>

struct TracedOperation {
    int number = 0;
    std::string kind; // open, read, write, lock, ..., image-create, ...
    std::string what; // the path opened, the handle used, or the image step's file
};

std::vector<TracedOperation> ParseFaultTrace(const std::string& text);
// The trace in a file; none when there is no such file.
std::vector<TracedOperation> ReadFaultTrace(const std::string& path);
// The number the run gave the first operation of kind (counted from 1), as
// the fault hook counts it; 0 when there is none.
size_t NumberOfFirst(const std::vector<TracedOperation>& ops, const std::string& kind);
size_t CountOf(const std::vector<TracedOperation>& ops, const std::string& kind);
