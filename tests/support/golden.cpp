/*
 * Converts screens to and from their golden text and compares them in that form. ParseGoldenText
 * starts from BlankScreen and stores over it what the text holds, so everything GoldenText trims
 * comes back as the blank screen's own cells. GoldenScreen loads such a text by name and keeps the
 * result. SameScreen turns both screens into text and reports the lines that differ. Cells are
 * pairs of bytes throughout, the character first and its attribute second.
 */
#include "support/golden.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/scratch.h"

namespace {

constexpr uint8_t kBlankAttribute = 0x07;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string TrimmedRight(std::string s, char blank) {
    // For a string of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole string goes.
    s.erase(s.find_last_not_of(blank) + 1);
    return s;
}

// Takes upper case digits, the form GoldenText prints; a lower case one throws.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::runtime_error(std::string("not a hexadecimal digit: ") + c);
}

// The bytes of one row line: characters as they stand, \xNN or [NN] for one byte.
std::vector<uint8_t> RowBytes(const std::string& line, bool attributes) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < line.size(); i++) {
        // The four characters \x1B become the one byte 1 * 16 + 11 = 27. Without room for two
        // digits the backslash counts as an ordinary character.
        if (!attributes && line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
            bytes.push_back(
                static_cast<uint8_t>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3])));
            i += 3;
        } else if (attributes && line[i] == '[' && i + 3 < line.size() && line[i + 3] == ']') {
            bytes.push_back(
                static_cast<uint8_t>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2])));
            i += 3;
        } else if (attributes) {
            bytes.push_back(static_cast<uint8_t>(HexDigit(line[i])));
        } else {
            bytes.push_back(static_cast<uint8_t>(line[i]));
        }
    }
    return bytes;
}

} // namespace

ScreenDump BlankScreen(int columns, int rows) {
    ScreenDump screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.segment = 0xB800;
    for (int i = 0; i < columns * rows; i++) {
        screen.cells.push_back(' ');
        screen.cells.push_back(kBlankAttribute);
    }
    return screen;
}

void WriteOnScreen(ScreenDump* screen, int column, int row, uint8_t attribute,
                   const std::string& text) {
    // Column 78 of row 1 on 80 columns is cell 158, byte 316. Since the cells lie in one run,
    // adding 2 after the last column leads to column 0 of the next row.
    size_t at = static_cast<size_t>(row * screen->columns + column) * 2;
    for (char c : text) {
        if (at >= screen->cells.size())
            return;
        screen->cells[at] = static_cast<uint8_t>(c);
        screen->cells[at + 1] = attribute;
        at += 2;
    }
}

const ScreenDump& GoldenScreen(const std::string& name) {
    // Each screen is parsed once per process. The references handed out stay valid as further
    // screens are added, because a std::map does not move its elements.
    static std::map<std::string, ScreenDump> screens;
    auto known = screens.find(name);
    if (known != screens.end())
        return known->second;
    std::string path = std::string(ROTLINE_GOLDEN_DIR) + "/" + name + ".screen";
    if (!FileExists(path))
        throw std::runtime_error("no golden screen " + path);
    return screens[name] = ParseGoldenText(ReadWholeFile(path));
}

std::string ShownRow(const ScreenDump& screen, int row) {
    std::string s = screen.Row(row);
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : TrimmedRight(s.substr(first), ' ');
}

ScreenDump Relaid(const ScreenDump& screen, int columns, int rows) {
    ScreenDump relaid = BlankScreen(columns, rows);
    relaid.cursorColumn = screen.cursorColumn;
    relaid.cursorRow = screen.cursorRow;
    // The order of the rows matters when the new screen is narrower. On 40 columns, text from
    // column 50 of row 2 lands in cell 130, which is row 3, column 10; row 3's own text is stored
    // afterwards and replaces what it overlaps. Leading blanks are not stored, so they leave such
    // spilled text standing.
    for (int row = 0; row < screen.rows; row++) {
        std::string text = screen.Row(row);
        size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        text = TrimmedRight(text.substr(first), ' ');
        // Cell by cell, so that each keeps its own attribute.
        for (size_t i = 0; i < text.size(); i++) {
            int column = static_cast<int>(first + i);
            WriteOnScreen(&relaid, column, row, screen.Attr(column, row), text.substr(i, 1));
        }
    }
    return relaid;
}

std::string GoldenText(const ScreenDump& screen) {
    std::string text = std::to_string(screen.columns) + "x" + std::to_string(screen.rows) +
                       " cursor " + std::to_string(screen.cursorColumn) + "," +
                       std::to_string(screen.cursorRow) + "\n";
    std::string attributes = "attributes\n";
    for (int row = 0; row < screen.rows; row++) {
        std::string characters, colours;
        for (int column = 0; column < screen.columns; column++) {
            uint8_t c = screen.Char(column, row), a = screen.Attr(column, row);
            char hex[8];
            if (c >= 0x20 && c <= 0x7E) {
                characters += static_cast<char>(c);
            } else {
                // A zero byte shows as \x00 and not as a blank, so it survives the trimming and a
                // difference between the two is seen.
                snprintf(hex, sizeof hex, "\\x%02X", c);
                characters += hex;
            }
            if (a <= 0xF)
                snprintf(hex, sizeof hex, "%X", a);
            else
                snprintf(hex, sizeof hex, "[%02X]", a);
            colours += hex;
        }
        text += TrimmedRight(characters, ' ') + "\n";
        // Trimming takes off single digits 7 alone: an attribute 77h is written [77] and ends in a
        // bracket, so it stays.
        attributes += TrimmedRight(colours, '7') + "\n";
    }
    return text + attributes;
}

ScreenDump ParseGoldenText(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    size_t at = 0;
    // Comments are skipped before the geometry alone; a # at the start of a later line is a
    // character on the screen.
    while (at < lines.size() && !lines[at].empty() && lines[at][0] == '#')
        at++;
    if (at == lines.size())
        throw std::runtime_error("a screen without its geometry");
    int columns = 0, rows = 0, cursorColumn = 0, cursorRow = 0;
    if (sscanf(lines[at].c_str(), "%dx%d cursor %d,%d", &columns, &rows, &cursorColumn,
               &cursorRow) != 4)
        throw std::runtime_error("not a screen's geometry: " + lines[at]);
    at++;
    // Gives every cell a blank and 07h, which the shortened lines below rely on.
    ScreenDump screen = BlankScreen(columns, rows);
    screen.cursorColumn = cursorColumn;
    screen.cursorRow = cursorRow;
    for (int row = 0; row < rows; row++, at++) {
        // Meeting the attributes line here means that rows are missing, since even an empty row
        // has its own line.
        if (at >= lines.size() || lines[at] == "attributes")
            throw std::runtime_error("a screen of fewer than " + std::to_string(rows) + " rows");
        std::vector<uint8_t> bytes = RowBytes(lines[at], false);
        for (size_t i = 0; i < bytes.size(); i++)
            screen.cells.at(2 * (static_cast<size_t>(row * columns) + i)) = bytes[i];
    }
    if (at >= lines.size() || lines[at] != "attributes")
        throw std::runtime_error("no attributes after the rows");
    at++;
    // The text may end early here; the rows without a line keep attribute 07h.
    for (int row = 0; row < rows && at < lines.size(); row++, at++) {
        std::vector<uint8_t> bytes = RowBytes(lines[at], true);
        for (size_t i = 0; i < bytes.size(); i++)
            screen.cells.at(2 * (static_cast<size_t>(row * columns) + i) + 1) = bytes[i];
    }
    return screen;
}

testing::AssertionResult SameScreen(const ScreenDump& shown, const ScreenDump& expected) {
    // Equality is that of the text forms, so a field GoldenText does not print, such as segment,
    // plays no part.
    std::string a = GoldenText(shown), b = GoldenText(expected);
    if (a == b)
        return testing::AssertionSuccess();
    std::vector<std::string> got = Lines(a), want = Lines(b);
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the screen differs:\n";
    for (size_t i = 0; i < got.size() || i < want.size(); i++) {
        std::string g = i < got.size() ? got[i] : "<none>",
                    w = i < want.size() ? want[i] : "<none>";
        if (g == w)
            continue;
        // Line 0 is the geometry, the rows follow, then their attributes.
        size_t rows = static_cast<size_t>(expected.rows);
        if (i == 0)
            failure << "geometry and cursor";
        else if (i <= rows)
            failure << "row " << i - 1;
        else
            failure << "attributes of row " << i - rows - 2;
        failure << "\n  shown:    [" << g << "]\n  expected: [" << w << "]\n";
    }
    return failure;
}
