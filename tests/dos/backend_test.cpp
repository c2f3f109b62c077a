// The DOS backend's own machinery where only a DOS machine can run it: the
// break and critical-error handlers, far memory, the speaker; and what
// ROTLINE.EXE asks of DOS when it is loaded, and of its stack when it runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>

#include "harness/dosbox.h"
#include "support/scratch.h"
#include "support/target_record.h"

TEST(DosBackend, HandlersFarMemoryAndSpeakerWorkUnderDos) {
    DosBox dos;
    dos.PutTool("PROBE.EXE");
    dos.Run({"RUN B PROBE.EXE BREAK > B.OUT", "RUN C PROBE.EXE CRITICAL", "RUN F PROBE.EXE FAR"});
    DosEnd brk = dos.End("B");
    EXPECT_EQ(brk.exitCode, 255) << "a break ends the program with 255";
    EXPECT_EQ(brk.termination, 0) << "through the program's own exit, not DOS's abort";
    EXPECT_EQ(dos.Get("B.OUT"), "") << "a break shows no message";
    EXPECT_EQ(dos.End("C").exitCode, 0) << "critical-error handler, failed step";
    EXPECT_EQ(dos.End("F").exitCode, 0) << "far memory, failed step";

    // The delay is timed against the BIOS tick, so it holds only where the
    // machine keeps one speed: DOSBox's "max" speeds up as it goes.
    DosBox fixed;
    fixed.SetCycles("fixed 3000");
    fixed.PutTool("PROBE.EXE");
    fixed.Run({"RUN T PROBE.EXE TONE"});
    EXPECT_EQ(fixed.End("T").exitCode, 0) << "speaker and delay, failed step";
}

TEST(DosBackend, RotlineTakesWhatItsHeaderAsksAndNoMore) {
    std::string exe = ReadWholeFile(ROTLINE_EXE);
    auto word = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(exe.at(at)) |
                                     (static_cast<uint8_t>(exe.at(at + 1)) << 8));
    };
    ASSERT_EQ(exe.substr(0, 2), "MZ");
    unsigned lastPage = word(2), pages = word(4), header = word(8);
    unsigned minAlloc = word(10), maxAlloc = word(12), ss = word(14), sp = word(16);
    unsigned ip = word(20), cs = word(22);
    EXPECT_EQ(pages, (exe.size() + 511) / 512);
    EXPECT_EQ(lastPage, exe.size() % 512);
    EXPECT_EQ(word(6), 0u) << "no relocations";
    EXPECT_EQ(cs, 0xFFF0u);
    EXPECT_EQ(ss, 0xFFF0u);
    EXPECT_EQ(ip, 0x100u);
    EXPECT_EQ(maxAlloc, minAlloc) << "the program keeps no memory it does not use";
    unsigned imageParagraphs = (exe.size() - header * 16 + 15) / 16;
    // PSP, image, zeroed data and stack: SP stands at the top of them.
    EXPECT_EQ((16 + imageParagraphs + minAlloc) * 16, sp);

    DosBox dos;
    dos.PutTool("MEMSIZE.EXE");
    dos.PutRotline();
    dos.Run({"MEMSIZE ROTLINE.EXE MEM.TXT"});
    unsigned loaded = std::stoul(dos.Get("MEM.TXT"));
    // DOSBox counts the image by whole 512-byte pages and ignores the bytes
    // of the last one; DOS itself counts them.
    unsigned pageParagraphs = (pages * 512 - header * 16 + 15) / 16;
    EXPECT_EQ(loaded, 16 + pageParagraphs + minAlloc);
    RecordProperty("rotline_exe_bytes", std::to_string(exe.size()));
    RecordProperty("rotline_exe_paragraphs_from_header",
                   std::to_string(16 + imageParagraphs + minAlloc));
    RecordProperty("rotline_exe_paragraphs_under_dosbox", std::to_string(loaded));
}

// The stack keeps twice what the deepest runs take, and 1 KiB on top for the
// interrupts of the machine, which run on it too: the help screen, an error
// screen naming a long path, a completed run, and one with the end note below.
TEST(DosBackend, TheStackKeepsTwiceTheDeepestRunsNeedAndRoomForInterrupts) {
    const std::string longPath = "C:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" +
                                 std::string(8, 'C') + "\\" + std::string(8, 'D') + "\\" +
                                 std::string(8, 'E') + "\\" + std::string(8, 'F') + "\\" +
                                 std::string(8, 'G') + "\\X";
    auto put = [](const DosBox& dos) {
        dos.PutTool("STACK.EXE");
        dos.Put("ROTLINE.LST", "one\r\ntwo\r\nthree\r\n");
        dos.Put("DATA\\STORE.DAT", MakeTargetRecord(512, "before"));
    };
    DosBox dos;
    put(dos);
    dos.Run({"RUN H STACK.EXE /?", "REN STACK.TXT H.STK", "RUN U STACK.EXE 0",
             "REN STACK.TXT U.STK", "SET RL=" + longPath, "RUN F STACK.EXE", "REN STACK.TXT F.STK",
             "SET RL=DATA", "RUN S STACK.EXE", "REN STACK.TXT S.STK", "RUN L STACK.EXE /L > L.OUT",
             "REN STACK.TXT L.STK"});
    DosBox readOnly;
    put(readOnly);
    ASSERT_EQ(chmod(readOnly.file("STACK.EXE").c_str(), 0444), 0);
    readOnly.Run({"SET RL=DATA", "RUN N STACK.EXE", "REN STACK.TXT N.STK"}, /*unprivileged=*/true);

    const struct {
        const DosBox& dos;
        std::string tag;
        int exitCode;
    } runs[] = {{dos, "H", 0}, {dos, "U", 2}, {dos, "F", 1},
                {dos, "S", 0}, {dos, "L", 0}, {readOnly, "N", 3}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.tag);
        ASSERT_EQ(run.dos.End(run.tag).exitCode, run.exitCode);
        std::istringstream figures(run.dos.Get(run.tag + ".STK"));
        unsigned deepest = 0, stack = 0;
        ASSERT_TRUE(figures >> deepest >> stack);
        EXPECT_LE(2 * deepest + 1024, stack) << "deepest " << deepest;
        RecordProperty("stack_bytes_" + run.tag, std::to_string(deepest));
    }
}
