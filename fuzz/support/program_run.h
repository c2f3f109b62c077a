// The whole program run in the fuzzer's own process, on the hosted machine of
// the test build: every run starts from a machine as after power-on and from
// the program's globals as its start-up leaves them, and its end (which would
// end the process) comes back here through the test build's end handler.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ProgramSetup {
    // The command tail: the bytes after the program's name (NUL is not possible
    // on a command line; the first 126 bytes are kept, as DOS keeps no more).
    std::string tail;
    // Entries NAME=value; "@" in a value stands for the scratch directory.
    std::vector<std::string> environment;
    bool haveList = true;
    std::string list; // ROTLINE.LST
    bool haveStore = true;
    std::string store; // STORE.DAT
    int16_t storedIndex = 2;
    // The terminal the program starts on; 0 x 0 is no terminal (80 x 25).
    unsigned terminalColumns = 0, terminalRows = 0;
};

struct ProgramOutcome {
    int exitCode = -1;
    bool haveStore = false;
    std::string store;
    int16_t storedIndex = 0;             // the two bytes of the index in the executable afterwards
    bool imageIntact = false;            // the executable's other bytes as they were
    std::vector<std::string> strayFiles; // left in the scratch directory
};

// The scratch directory every run works in, made on first use.
const std::string& ScratchDirectory();
// The current directory is the scratch directory while one of these lives.
class InScratchDirectory {
  public:
    InScratchDirectory();
    ~InScratchDirectory();
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

  private:
    int previous_;
};
ProgramOutcome RunWholeProgram(const ProgramSetup& setup);

// Stops the fuzzer with a report when the program did not do what it should.
[[noreturn]] void Mismatch(const std::string& what);
void Expect(bool condition, const std::string& what);
