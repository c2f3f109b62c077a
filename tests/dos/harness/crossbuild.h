// One scenario run through both builds: ROTLINE.EXE under DOSBox and the
// hosted rotline on Linux, each in a folder of its own with its own copy of the
// program, the list, and the target folder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/run_place.h"
#include "support/screendump.h"
#include "support/target_record.h"

struct Scenario {
    std::string name;
    std::vector<std::string> args;                 // joined by blanks after the program's name
    std::optional<std::string> list;               // ROTLINE.LST; none: no such file
    std::optional<std::string> targetDir = "DATA"; // RL; none: not set
    std::map<std::string, std::string> files;      // more files, by DOS path relative to the folder
    std::optional<int16_t> index;     // the stored index before the run; none: as built
    std::vector<std::string> dosPrep; // batch lines before the run
    // Batch lines after the run; the files *.DMP they leave go to dosDumps.
    std::vector<std::string> dosAfter;
    std::string hostedVideo = "adapter=vga,mode=3,cols=80,rows=25,cursor=0:0";
};

struct ScenarioEnd {
    int exitCode = -1;
    ScreenDump screen;
    std::map<std::string, std::string> files; // every file of the scenario after the run
    int16_t storedIndex = 0;
    std::string output;                          // standard output (DOS: redirected to a file)
    std::map<std::string, std::string> dosDumps; // the *.DMP files of dosAfter, by name
};

struct BothEnds {
    ScenarioEnd dos, hosted;
};

// Runs every scenario through both builds; the DOS runs share one DOSBox
// session of the given machine type.
std::vector<BothEnds> RunBothBuilds(const std::vector<Scenario>& scenarios,
                                    const std::string& machine = "svga_s3");

// The same exit code, files (byte for byte), stored index, screen cells and
// cursor. (Standard output is not compared: the hosted build prints the screen
// there when it is not a terminal.)
void ExpectSameEnds(const Scenario& scenario, const BothEnds& ends);
