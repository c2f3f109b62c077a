// The advice of a run that could not store its position, followed as a user
// follows it: the command pasted into a clean shell in the directory of the
// list, and then the program it leaves run there, which stores its position.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "scenario.h"
#include "support/advice.h"

namespace {

const uid_t kNobody = 65534;

// What bash, started clean (no rc files, HOME and a PATH alone), says of the
// command and its exit code.
std::string Pasted(const RunPlace& place, const std::string& command) {
    return ShellOutput("cd " + ShellQuoted(place.RunDir()) +
                       " && env -i HOME=" + ShellQuoted(place.env.at("HOME")) +
                       " PATH=/usr/local/bin:/usr/bin:/bin bash --norc --noprofile -c " +
                       ShellQuoted(command) + " 2>&1; echo $?");
}

} // namespace

// The program in a home that holds a clone of the source (~/rotline), with the
// list and the target in the home itself.
TEST(Advice, EachCommandWorksWhenPastedAndTheProgramItLeavesMovesOn) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        const char* programDir; // in the home
        std::function<void(const RunPlace&)> makeUnwritable;
        std::string advice;   // the advice's words before the command
        std::string copyName; // the program to run after, in the home; "" for the same
    } cases[] = {
        // The very case in which a copy would be the program itself.
        {"your own program, read-only, already in ~/.local/bin", ".local/bin",
         [](const RunPlace& p) { chmod(p.Exe().c_str(), 0555); }, "(it is yours: chmod u+w ", ""},
        {"a program you may not rewrite, in a directory of its own", "bin",
         [root](const RunPlace& p) {
             // Root may write any directory: the file is another's instead.
             if (root) {
                 ASSERT_EQ(chown(p.Exe().c_str(), kNobody, kNobody), 0);
                 chmod(p.Exe().c_str(), 0555);
             } else {
                 chmod(p.ProgramDir().c_str(), 0555);
             }
         },
         "(make a copy of your own, ~/.local/bin/rotline, and run it from this directory: ",
         ".local/bin/rotline"},
        {"another's program, read-only, in your ~/.local/bin", ".local/bin",
         [](const RunPlace& p) {
             ASSERT_EQ(chown(p.Exe().c_str(), kNobody, kNobody), 0);
             chmod(p.Exe().c_str(), 0555);
         },
         "(make it a copy of your own: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && std::string(c.what).rfind("another's", 0) == 0)
            continue; // only root can give a file to another
        RunPlace place(ROTLINE_SHIPPED_BIN, {c.programDir, "", ""});
        place.env["HOME"] = place.dir.path();
        std::filesystem::create_directory(place.dir.file("rotline"));
        WriteWholeFile(place.dir.file("rotline/README.md"), "a clone\n");
        place.WriteList("one\r\ntwo\r\nthree\r\n");
        place.WriteTarget(MakeTargetRecord());
        c.makeUnwritable(place);

        RunResult first = place.RunApart();
        EXPECT_EQ(first.exitCode, kExitNotStored) << first.err;
        EXPECT_NE(first.err.find(c.advice), std::string::npos) << first.err;
        const std::string command = AdvisedCommand(first.err);
        EXPECT_EQ(Pasted(place, command), "0\n") << command;

        const std::string program = c.copyName.empty() ? place.Exe() : place.dir.file(c.copyName);
        RunResult again = place.RunCopy(program);
        EXPECT_EQ(again.exitCode, kExitDone) << again.out;
        EXPECT_EQ(SlotText(place.Target()), "two");
        EXPECT_EQ(place.RunCopy(program).exitCode, kExitDone);
        EXPECT_EQ(SlotText(place.Target()), "three");
        EXPECT_EQ(ReadWholeFile(place.dir.file("rotline/README.md")), "a clone\n");
        chmod(place.ProgramDir().c_str(), 0755);
    }
}
