/*
 * Turns trace text into one record per line, in order, which the two queries then search by exact
 * kind.
 */
#include "support/fault_trace.h"

#include <sstream>

#include "support/scratch.h"

std::vector<TracedOperation> ParseFaultTrace(const std::string& text) {
    std::vector<TracedOperation> ops;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        TracedOperation op;
        std::istringstream fields(line);
        fields >> op.number >> op.kind;
        // Takes the rest of the line, so a path with blanks stays whole; with nothing after the
        // kind, what stays empty.
        std::getline(fields >> std::ws, op.what);
        ops.push_back(op);
    }
    return ops;
}

std::vector<TracedOperation> ReadFaultTrace(const std::string& path) {
    if (!FileExists(path))
        return {};
    return ParseFaultTrace(ReadWholeFile(path));
}

// Returns the number read from the line, not the position in ops: "4 lock 3" as the first element
// gives 4.
size_t NumberOfFirst(const std::vector<TracedOperation>& ops, const std::string& kind) {
    for (const TracedOperation& op : ops)
        if (op.kind == kind)
            return static_cast<size_t>(op.number);
    return 0;
}

size_t CountOf(const std::vector<TracedOperation>& ops, const std::string& kind) {
    size_t n = 0;
    for (const TracedOperation& op : ops)
        n += op.kind == kind;
    return n;
}
