/*
 * Reads the catalogue back through MessageText and compares it with the plain texts file and with
 * the lengths in the message table. The table macro is expanded once into kTable, which pairs each
 * id with its name and length. Failure messages index kTable by id, so they rely on the table
 * being in id order. Other tests join texts the way the screen rows do and check the widths that
 * result.
 */
#include "messages/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/lengths.h"
#include "unit/messages/plain_texts.h"

namespace {

struct TableEntry {
    MessageId id;
    const char* name;
    uint8_t length;
};

// The name is used twice: as the MessageId itself and, through #name, as the string that looks up
// the plain text.
#define ROTLINE_TABLE_ENTRY(name, length) {name, #name, length},
const std::vector<TableEntry> kTable = {ROTLINE_MESSAGE_TABLE(ROTLINE_TABLE_ENTRY)};
#undef ROTLINE_TABLE_ENTRY

std::string Text(MessageId id) {
    ShortStr s = MessageText(id);
    return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}

TEST(MessageText, EveryEntryIsItsPlainTextAtItsFixedLength) {
    auto plain = ReadPlainTexts(ROTLINE_TEXTS_FILE);
    ASSERT_EQ(kTable.size(), static_cast<size_t>(kMessageCount));
    // Catches a line in the texts file that has no catalogue entry; the loop below only catches
    // the reverse.
    EXPECT_EQ(plain.size(), kTable.size());
    for (const TableEntry& entry : kTable) {
        SCOPED_TRACE(entry.name);
        ShortStr s = MessageText(entry.id);
        EXPECT_EQ(s.len, entry.length);
        EXPECT_GE(entry.length, 2);
        EXPECT_LE(entry.length, 80);
        // A name missing from the file gives an empty string here, which fails the comparison.
        EXPECT_EQ(Text(entry.id), plain[entry.name]);
    }
}

TEST(MessageText, RepeatedAndReorderedAccessesGiveTheSameTexts) {
    std::vector<std::string> forward;
    for (uint8_t i = 0; i < kMessageCount; i++)
        forward.push_back(Text(static_cast<MessageId>(i)));
    // Goes backwards, reads each text twice and puts the title in between, so anything one access
    // left behind for the next would show as a changed text.
    for (int i = kMessageCount - 1; i >= 0; i--) {
        MessageId id = static_cast<MessageId>(i);
        EXPECT_EQ(Text(id), forward[i]);
        EXPECT_EQ(Text(id), forward[i]);
        EXPECT_EQ(Text(MsgProgramTitle), forward[MsgProgramTitle]);
    }
}

TEST(MessageText, NamesOfTheProgramsFiles) {
    EXPECT_EQ(Text(MsgLineListName), "ROTLINE.LST");
    EXPECT_EQ(Text(MsgTargetFileName), "STORE.DAT");
    EXPECT_EQ(Text(MsgTargetDirVarName), "RL");
}

TEST(MessageText, JoinedScreenRowsHaveTheirWidths) {
    // The 57 columns include the joining space.
    EXPECT_EQ((Text(MsgProgramTitle) + " " + Text(MsgTitleTail)).size(), 57u);
    EXPECT_EQ((Text(MsgDoneLead) + " " + Text(MsgProgramTitle)).size(), 38u);
    EXPECT_EQ(Text(MsgUsage02).size(), 80u);
    // The indented block of the help screen starts at column 5.
    for (MessageId id : {MsgUsage04, MsgUsage05, MsgUsage06})
        EXPECT_LE(5 + Text(id).size(), 80u) << kTable[id].name;
    // The first-open failure: 78 characters of error row besides the directory.
    std::string openRow = "Error  " + Text(MsgOpenFailLead) + " " + Text(MsgTargetFileName) + ". " +
                          Text(MsgOpenFailDirLead) + "\\" + Text(MsgTargetFileName) + "' " +
                          Text(MsgOpenFailDirTail);
    EXPECT_EQ(openRow.size(), 78u);
    EXPECT_EQ(Text(MsgOpenFailDirLead).back(), '\'');
}

// The help screen's sample list shows a usable line, the ";" line, a comment
// line and another usable line, each short enough to be used whole.
TEST(MessageText, HelpScreenSampleListFollowsTheListRules) {
    for (MessageId id : {MsgUsage04, MsgUsage06}) {
        std::string line = Text(id);
        // A line led by ';' or a space would be skipped as a list line, so the samples meant as
        // usable must start with neither.
        EXPECT_NE(line[0], ';') << kTable[id].name;
        EXPECT_NE(line[0], ' ') << kTable[id].name;
        EXPECT_LE(line.size(), 60u) << kTable[id].name;
    }
    EXPECT_EQ(Text(MsgUsage05)[0], ';');
}

TEST(MessageTextDeathTest, AnIdOutsideTheCatalogueStopsWith201) {
    // kMessageCount is one past the last id. The call ends the process, so it runs in a death
    // test's child.
    EXPECT_EXIT(MessageText(static_cast<MessageId>(kMessageCount)), testing::ExitedWithCode(201),
                "");
}

} // namespace
