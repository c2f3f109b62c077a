// The screens a run must leave, written out as the user sees them in
// tests/golden/<name>.screen, and the text form in which a screen is compared
// with one: line by line, so that a difference shows as a diff of rows.
//
// A golden file: comment lines starting with # first, then the geometry and
// the cursor ("80x25 cursor 0,5"), then one line per screen row with its
// characters, then the line "attributes" and one line per row with the
// attribute of each of its cells as a hexadecimal digit. Trailing blanks and
// trailing 7s are left out, and so may be the last empty attribute lines. A
// character outside 20h..7Eh shows as \xNN, an attribute above Fh as [NN].
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/screendump.h"

// A screen of blanks in attribute 07h, the cursor at column 0 of row 0.
ScreenDump BlankScreen(int columns, int rows);
// Stores text from (column, row) on as video memory takes it: past the last
// column it runs on into the next row; nothing lands beyond the screen.
void WriteOnScreen(ScreenDump* screen, int column, int row, uint8_t attribute,
                   const std::string& text);

// The screen tests/golden/<name>.screen holds.
const ScreenDump& GoldenScreen(const std::string& name);
// The characters of a row from its first to its last non-blank cell.
std::string ShownRow(const ScreenDump& screen, int row);

// The same rows written on a screen of another size: each row's text, from
// its first to its last non-blank cell, stored top row first, as a program
// writing the screen row by row stores it. The cursor stays where it was.
ScreenDump Relaid(const ScreenDump& screen, int columns, int rows);

// The text form of a golden file, without its comments.
std::string GoldenText(const ScreenDump& screen);
ScreenDump ParseGoldenText(const std::string& text);

// Every cell, the geometry and the cursor alike; the rows that differ shown.
testing::AssertionResult SameScreen(const ScreenDump& shown, const ScreenDump& expected);
