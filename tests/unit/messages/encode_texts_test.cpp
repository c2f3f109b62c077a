// The build's encoder run on scratch texts files, as the build runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/decode.h"
#include "messages/textgen.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

// The real texts file with the line of `name` replaced (or dropped when empty).
std::string TextsWith(const std::string& name, const std::string& newLine) {
    std::string texts = ReadWholeFile(ROTLINE_TEXTS_FILE);
    // The leading newline ties the match to the start of a line, so a name that is the tail of a
    // longer one is not hit. It also means the entry cannot be on the file's first line.
    size_t at = texts.find("\n" + name + " = ");
    EXPECT_NE(at, std::string::npos) << name;
    // Starts after the newline already matched at `at`; otherwise the search would return that
    // one.
    size_t end = texts.find('\n', at + 1);
    // Keeps everything up to and including the newline before the entry. With an empty newLine no
    // newline is added either, so the entry vanishes without leaving a blank line.
    return texts.substr(0, at + 1) + newLine + (newLine.empty() ? "" : "\n") +
           texts.substr(end + 1);
}

// What one encoder run left behind; output stays empty when no file was written.
struct Encoded {
    RunResult run;
    bool wroteOutput;
    std::string output;
};

Encoded RunEncoder(const std::string& texts, bool lines = false) {
    ScratchDir dir;
    WriteWholeFile(dir.file("texts.txt"), texts);
    RunOptions options;
    options.args = {dir.file("texts.txt"), dir.file("out.inc")};
    if (lines)
        options.args.insert(options.args.begin(), "--lines");
    Encoded result{RunProgram(ROTLINE_ENCODER, options), FileExists(dir.file("out.inc")), ""};
    if (result.wroteOutput)
        result.output = ReadWholeFile(dir.file("out.inc"));
    return result;
}

// The stored bytes of the entry, read back from the written array.
std::vector<uint8_t> StoredBytesOf(const std::string& output, const std::string& name) {
    size_t at = output.find("// " + name + "\n");
    EXPECT_NE(at, std::string::npos) << name;
    // The entry's bytes reach to the next entry's comment; at + 3 steps past this entry's own
    // slashes. The last entry has no comment after it and ends at the closing brace of the array.
    size_t end = output.find("//", at + 3);
    if (end == std::string::npos)
        end = output.find("};", at);
    std::string block = output.substr(at, end - at);
    std::vector<uint8_t> bytes;
    // Takes the two hex digits after each 0x, so 0x4F gives 79.
    for (size_t hex = block.find("0x"); hex != std::string::npos; hex = block.find("0x", hex + 2))
        bytes.push_back(static_cast<uint8_t>(std::stoi(block.substr(hex + 2, 2), nullptr, 16)));
    return bytes;
}

TEST(EncodeTexts, EscapedQuotesAndBackslashesRoundTrip) {
    // The escaped text stands for five characters, quote, a, backslash, b, quote, which is exactly
    // the length this entry must have.
    Encoded e = RunEncoder(TextsWith("MsgErrorLead", R"(MsgErrorLead = "\"a\\b\"")"));
    ASSERT_EQ(e.run.exitCode, 0) << e.run.out;
    std::vector<uint8_t> stored = StoredBytesOf(e.output, "MsgErrorLead");
    ASSERT_EQ(stored.size(), 5u);
    DecodeText(stored.data(), 5);
    EXPECT_EQ(std::string(stored.begin(), stored.end()), "\"a\\b\"");
}

// The first position whose offset would carry character 255 past 255.
size_t FirstPositionWithAnOffset() {
    // Positions count from 1, as in the encoder's message. Any offset other than 0 is enough,
    // since 255 plus 1 no longer fits a byte.
    TextGen gen;
    StartTextGen(&gen);
    size_t position = 1;
    while (DrawTextOffset(&gen) == 0)
        position++;
    return position;
}

TEST(EncodeTexts, RefusesATextThatCannotBeStored) {
    size_t position = FirstPositionWithAnOffset();
    // The character to replace must lie within the five of "Error"; a longer text would be refused
    // for its length instead.
    ASSERT_LE(position, 5u);
    std::string text = "Error";
    text[position - 1] = '\xFF';
    Encoded e = RunEncoder(TextsWith("MsgErrorLead", "MsgErrorLead = \"" + text + "\""));
    EXPECT_EQ(e.run.exitCode, 1);
    EXPECT_FALSE(e.wroteOutput);
    EXPECT_NE(
        e.run.out.find("MsgErrorLead cannot be stored: at position " + std::to_string(position)),
        std::string::npos)
        << e.run.out;
}

TEST(EncodeTexts, RefusesFaultyTextsFiles) {
    struct Case {
        const char* what;
        std::string texts;
        const char* message;
    } cases[] = {
        {"too short", TextsWith("MsgErrorLead", R"(MsgErrorLead = "Err")"),
         "MsgErrorLead must be exactly 5 characters long, not 3"},
        {"too long", TextsWith("MsgTargetDirVarName", R"(MsgTargetDirVarName = "RLX")"),
         "MsgTargetDirVarName must be exactly 2 characters long, not 3"},
        {"missing entry", TextsWith("MsgOldFormat", ""), "no text for MsgOldFormat"},
        {"unknown name", TextsWith("MsgErrorLead", R"(MsgErrorLeed = "Error")"),
         "no catalogue entry is named MsgErrorLeed"},
        {"given twice",
         TextsWith("MsgErrorLead", "MsgErrorLead = \"Error\"\nMsgErrorLead = \"Fault\""),
         "MsgErrorLead is given a second time"},
        {"unclosed quote", TextsWith("MsgErrorLead", R"(MsgErrorLead = "Error)"),
         "no closing quote"},
        {"bad escape", TextsWith("MsgErrorLead", R"(MsgErrorLead = "Err\or")"),
         "a backslash must be followed by"},
        {"no quotes", TextsWith("MsgErrorLead", "MsgErrorLead = Error"), "expected Name ="},
    };
    // Each case changes one entry of the real file, so the refusal can only be about that entry.
    // The message must also name the file at fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Encoded e = RunEncoder(c.texts);
        EXPECT_EQ(e.run.exitCode, 1);
        EXPECT_FALSE(e.wroteOutput);
        EXPECT_NE(e.run.out.find(c.message), std::string::npos) << e.run.out;
        EXPECT_NE(e.run.out.find("texts.txt"), std::string::npos) << e.run.out;
    }
}

// The lines of a longer text, each of any length up to 255, scrambled each
// as a catalogue entry is: each decodes back alone.
TEST(EncodeTexts, LinesOfLongerTextsRoundTripEachOnItsOwn) {
    const std::vector<std::string> lines = {"Usage: set RL=C:\\data", "", std::string(255, 'x')};
    Encoded e =
        RunEncoder("# a comment\nHelp = \"Usage: set RL=C:\\\\data\"\nHelp = \"\"\nHelp = \"" +
                       lines[2] + "\"\nOther = \"one\"\n",
                   true);
    ASSERT_EQ(e.run.exitCode, 0) << e.run.out;
    ASSERT_NE(e.output.find("static const uint8_t kHelpLengths[] = {21,0,255,};"),
              std::string::npos)
        << e.output;
    ASSERT_NE(e.output.find("static const uint8_t kOtherLengths[] = {3,};"), std::string::npos);
    size_t at = e.output.find("kHelpStored[] = {");
    size_t end = e.output.find("};", at);
    std::vector<uint8_t> stored;
    for (size_t hex = e.output.find("0x", at); hex < end; hex = e.output.find("0x", hex + 2))
        stored.push_back(static_cast<uint8_t>(std::stoi(e.output.substr(hex + 2, 2), nullptr, 16)));
    size_t from = 0;
    for (const std::string& line : lines) {
        ASSERT_LE(from + line.size(), stored.size());
        std::vector<uint8_t> part(stored.begin() + from, stored.begin() + from + line.size());
        DecodeText(part.data(), static_cast<uint8_t>(part.size()));
        EXPECT_EQ(std::string(part.begin(), part.end()), line);
        from += line.size();
    }
    EXPECT_EQ(from, stored.size());
}

TEST(EncodeTexts, ALineThatCannotBeStoredIsRefusedWithItsPlace) {
    for (const std::string& line :
         {"Help = \"" + std::string(256, 'x') + "\"", std::string("Help = \"\xF0\xF0\""),
          std::string("Help = \"open")}) {
        Encoded e = RunEncoder("Help = \"fine\"\n" + line + "\n", true);
        EXPECT_EQ(e.run.exitCode, 1);
        EXPECT_FALSE(e.wroteOutput);
        EXPECT_NE(e.run.out.find("texts.txt:2: "), std::string::npos) << e.run.out;
    }
}

} // namespace

namespace {

Encoded RunEndTextsEncoder(const std::string& texts) {
    ScratchDir dir;
    WriteWholeFile(dir.file("texts.txt"), texts);
    RunOptions options;
    options.args = {"--end-texts", dir.file("texts.txt"), dir.file("out.h")};
    Encoded result{RunProgram(ROTLINE_ENCODER, options), FileExists(dir.file("out.h")), ""};
    if (result.wroteOutput)
        result.output = ReadWholeFile(dir.file("out.h"));
    return result;
}

} // namespace

// The words of a run's end: names and lengths of the file's own, each text
// scrambled from the generator's start and decoded back by the program's decoder.
TEST(EncodeEndTexts, EachTextRoundTripsAndAFaultyFileWritesNothing) {
    Encoded e =
        RunEndTextsEncoder("# a comment\nkLead = \"say \\\"it\\\" \\\\ now\"\n\nkTail = \"!\"\n");
    ASSERT_EQ(e.run.exitCode, 0) << e.run.err;
    size_t at = e.output.find("StoredText<14> kLead = {{");
    ASSERT_NE(at, std::string::npos) << e.output;
    std::vector<uint8_t> bytes;
    for (size_t hex = e.output.find("0x", at); bytes.size() < 14;
         hex = e.output.find("0x", hex + 2))
        bytes.push_back(static_cast<uint8_t>(std::stoi(e.output.substr(hex + 2, 2), nullptr, 16)));
    DecodeText(bytes.data(), static_cast<uint8_t>(bytes.size()));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "say \"it\" \\ now");
    EXPECT_NE(e.output.find("StoredText<1> kTail"), std::string::npos);
    for (const std::string& faulty : {std::string("kA = \"x\"\nkA = \"y\"\n"),
                                      std::string("1k = \"x\"\n"), std::string("kEmpty = \"\"\n"),
                                      std::string("kLong = \"" + std::string(256, 'a') + "\"\n"),
                                      std::string("kHigh = \"\xF0\"\n")}) {
        SCOPED_TRACE(faulty.substr(0, 20));
        Encoded bad = RunEndTextsEncoder(faulty);
        EXPECT_EQ(bad.run.exitCode, 1);
        EXPECT_FALSE(bad.wroteOutput);
    }
}
