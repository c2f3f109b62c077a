// What only DOS takes of the views: "/N" and "/L", in either case, as --next
// and --list. (What they show on every build is in e2e/shared/view_cases.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "harness/dosbox.h"
#include "support/run_place.h"
#include "support/target_record.h"

TEST(DosCases, SlashNAndSlashLAreNextAndList) {
    DosBox dos;
    dos.PutRotline();
    dos.Put(kListName, DosLines({"one", ";comment", "", " blank-led", "two", "three"}));
    const std::string store = "DATA\\STORE.DAT";
    std::string before = MakeTargetRecord(512, "old text here");
    dos.Put(store, before);
    dos.Run({"RUN N ROTLINE.EXE /N > N.TXT", "RUN L ROTLINE.EXE /l 3 > L.TXT",
             "RUN X ROTLINE.EXE /n 4 5 > X.TXT"});
    EXPECT_EQ(dos.End("N").exitCode, 0);
    EXPECT_EQ(dos.Get("N.TXT"), "2\ttwo\r\n");
    EXPECT_EQ(dos.End("L").exitCode, 0);
    EXPECT_EQ(dos.Get("L.TXT"),
              " 1\tone\r\n 2\ttwo\r\n>3\tthree\r\n3 usable lines, stored index 2\r\n");
    // A word after the index is refused, as after --next.
    EXPECT_EQ(dos.End("X").exitCode, 2);
    EXPECT_EQ(dos.End("X").screen.Row(2).rfind("Usage: rotline", 0), 0u);
    EXPECT_TRUE(dos.Get(store) == before) << "the target file changed";
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE)) << "the executable changed";
}

// The DOS build looks through the list four bytes at a time: every kind of
// line end at every place in a dword, control characters and bytes from 80h
// up within lines (some past the 60 characters a line shows), and a Ctrl-Z
// that ends the data. Its listing, and a run that counts its way to an index,
// must take the list as the Linux build does.
TEST(DosCases, ListOfEveryByteKindReadsAsOnLinux) {
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r"};
    const std::string odd = "\t\x01\x0B\x0C\x1F\x7F\x80\x9F\xA0\xFF";
    std::string list;
    for (int i = 0; i < 60; i++) {
        if (i % 5 == 2)
            list += ";" + odd + std::string(i % 4, 'c') + ends[(i / 5) % 4];
        std::string text = "u" + std::to_string(i) + std::string(i % 7, 'x');
        if (i % 3 == 0)
            text += std::string(60, '.') + odd;
        if (i % 8 == 5)
            text += "\there";
        list += text + ends[i % 4];
    }
    list += "last\x1Aunread\r\nnever\r\n";

    DosBox dos;
    dos.PutRotline();
    dos.Put(kListName, list);
    dos.Put("DATA\\STORE.DAT", MakeTargetRecord(512, "before"));
    dos.Run({"RUN L ROTLINE.EXE --list > L.TXT", "SET RL=DATA", "RUN R ROTLINE.EXE 47"});

    RunPlace host(ROTLINE_BIN, {"", "", "DATA"});
    host.env = {{"RL", "DATA"}};
    host.WriteList(list);
    host.WriteTarget(MakeTargetRecord(512, "before"));
    RunResult listed = host.Run({"--list"});
    ASSERT_EQ(listed.exitCode, 0);
    std::string expected;
    for (char c : listed.out)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(dos.End("L").exitCode, 0);
    EXPECT_EQ(dos.Get("L.TXT"), expected);
    EXPECT_NE(expected.find("u59"), std::string::npos);
    EXPECT_NE(expected.find("\tlast\r\n"), std::string::npos);

    ASSERT_EQ(host.Run({"47"}).exitCode, 0);
    EXPECT_EQ(dos.End("R").exitCode, 0);
    EXPECT_TRUE(dos.Get("DATA\\STORE.DAT") == host.Target())
        << "the two builds wrote different lines";
}
