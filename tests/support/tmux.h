// A real terminal for the tests: one tmux pane of a given size, read back as
// text or as cells with the colours tmux keeps for them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.h"

class TmuxPane {
  public:
    // A tmux server of its own with one pane of columns x rows and no status
    // line, running the shell command (NO_COLOR unset); once the command is
    // done the pane stays open as it left it.
    TmuxPane(int columns, int rows, const std::string& command);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // False when the command did not end in time.
    bool done() const {
        return done_;
    }
    // The pane's rows, trailing blanks kept; with history, the rows that
    // scrolled off its top first.
    std::string Capture(bool escapes, bool history = false) const;
    std::vector<std::string> Rows(bool history = false) const;
    std::string Width() const;
    // "column row\n", counted from the pane's top-left cell.
    std::string Cursor() const;

  private:
    std::string Tmux() const;
    ScratchDir dir_;
    std::string socket_;
    bool done_ = false;
};

// 39 and 49 are the terminal's own colours.
struct Cell {
    std::string glyph;
    int foreground = 39, background = 49;
};
// A capture with escapes as rows of cells.
std::vector<std::vector<Cell>> ParseCapture(const std::string& text);
// count glyphs of row from cell from on.
std::string Glyphs(const std::vector<Cell>& row, size_t from, size_t count);
// No cell is drawn on the PC's black: that is the terminal's own background.
testing::AssertionResult NoBlackBackground(const std::vector<std::vector<Cell>>& rows);
