/*
 * Tests exchange files with the machine through the host's file system: DOS names become paths
 * below the scratch directory, written before a session and read after it. End joins the
 * launcher's two records for a tag into one DosEnd, so it is called once the batch has run.
 */
#include "dosmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

std::string DosHostName(const std::string& dosName) {
    // DATA\STORE.DAT becomes DATA/STORE.DAT; letter case is kept and a drive letter is not
    // removed, so names are given relative to C:\.
    std::string name = dosName;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

DosMachine::DosMachine() {
    PutTool("RUN.EXE");
    PutTool("PREP.EXE");
}

std::string DosMachine::file(const std::string& dosName) const {
    return scratch_.file(DosHostName(dosName));
}

void DosMachine::Put(const std::string& dosName, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(file(dosName)).parent_path());
    WriteWholeFile(file(dosName), bytes);
}

std::string DosMachine::Get(const std::string& dosName) const {
    return ReadWholeFile(file(dosName));
}

bool DosMachine::Has(const std::string& dosName) const {
    return FileExists(file(dosName));
}

void DosMachine::PutRotline(const std::string& dosName) const {
    std::filesystem::create_directories(std::filesystem::path(file(dosName)).parent_path());
    CopyFile(ROTLINE_EXE, file(dosName));
}

void DosMachine::PutTool(const std::string& name) const {
    CopyFile(std::string(DOS_TOOLS_DIR) + "/" + name, file(name));
}

DosEnd DosMachine::End(const std::string& tag) const {
    DosEnd end;
    std::string exitFile = file(tag + ".EXT");
    EXPECT_TRUE(FileExists(exitFile)) << "the launcher recorded nothing for " << tag;
    // EXPECT_TRUE does not stop the function, so this return keeps the missing record from being
    // read and leaves both codes at -1.
    if (!FileExists(exitFile))
        return end;
    std::istringstream in(ReadWholeFile(exitFile));
    std::string first;
    in >> first;
    EXPECT_NE(first, "exec") << tag << ": the program could not be started";
    // A record of "exec 8" gives exit code -1, and the 8, DOS's error for the failed start, lands
    // in termination.
    end.exitCode = std::stoi(first == "exec" ? "-1" : first);
    in >> end.termination;
    end.screen = ParseScreenDump(ReadWholeFile(file(tag + ".DMP")));
    return end;
}

std::string BatchFile(const std::vector<std::string>& lines) {
    std::string batch = "@ECHO OFF\r\n";
    for (const std::string& line : lines)
        batch += line + "\r\n";
    return batch;
}
