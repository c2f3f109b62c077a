// The emulated PC on its POSIX host, as the unit tests and the fuzz targets
// drive it: the test hooks of both, and the forms of them the tests write, with
// arguments, environments and texts as std::string.
#pragma once

#include <string>
#include <vector>

#include "platform/hosted/screentext.h"
#include "platform/hosted/showscreen.h"
#include "platform/pc/video.h"
#include "platform/posix/commandtail.h"
#include "platform/posix/environment.h"
#include "platform/posix/terminal.h"
#include "platform/testing/pc/testhooks.h"
#include "platform/testing/posix/testhooks.h"

namespace testmachine {

// The arguments (after the program's name) and the environment the host gives
// the PC, kept until the next program is started: the environment is looked up
// in place.
inline void UseProgram(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
    static std::vector<std::string> argStore, envStore;
    static std::vector<char*> argv, envp;
    argStore = {"rotline"};
    argStore.insert(argStore.end(), args.begin(), args.end());
    envStore = environment;
    argv.clear();
    envp.clear();
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    UseProgramArguments(static_cast<int>(argStore.size()), argv.data());
    UseProgramEnvironment(envp.data());
}

inline void AppendTo(void* context, const char* bytes, size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

} // namespace testmachine

// The whole machine as after power-on: the PC's (TestResetPc) and the host's
// (TestResetHost).
inline void TestResetMachine() {
    TestResetPc();
    TestResetHost();
}

// The PSP and environment as for a program started with args (after its own
// name) and environment entries, recording exePath behind the environment as
// it is; there is no running image.
inline void TestStartProgram(const std::vector<std::string>& args,
                             const std::vector<std::string>& environment,
                             const std::string& exePath) {
    testmachine::UseProgram(args, environment);
    TestUseImageFile(nullptr);
    TestStartProgram(exePath.c_str());
}

// The same for a program started from the host file imagePath: that file is
// the running image, opened and rewritten through the path recorded for it,
// as in a real start. Where it cannot be the image, no path is recorded.
inline void TestStartProgramFrom(const std::vector<std::string>& args,
                                 const std::vector<std::string>& environment,
                                 const std::string& imagePath) {
    static std::string image;
    image = imagePath;
    testmachine::UseProgram(args, environment);
    TestUseImageFile(image.c_str());
    TestStartProgramFromImage();
}

inline void TestSetFaultTrace(const std::string& path) {
    TestSetFaultTrace(path.c_str());
}

inline void AppendCp437AsUtf8(std::string* text, uint8_t ch) {
    TextSink out;
    StartTextSink(&out, testmachine::AppendTo, text);
    PutCp437AsUtf8(&out, ch);
    FlushText(&out);
}

inline std::string PlainScreenText(const DisplayedScreen& screen) {
    std::string text;
    TextSink out;
    StartTextSink(&out, testmachine::AppendTo, &text);
    PutPlainScreen(HostScreenOf(screen), ScreenHoldsHostText(), &out);
    FlushText(&out);
    return text;
}

inline std::string TerminalScreenText(const DisplayedScreen& screen, bool colour,
                                      unsigned terminalColumns = 0) {
    std::string text;
    TextSink out;
    StartTextSink(&out, testmachine::AppendTo, &text);
    PutTerminalScreen(HostScreenOf(screen), colour, terminalColumns, &out);
    FlushText(&out);
    return text;
}
