/*
 * Runs a command in a tmux server of its own and reads back what the pane shows. The constructor
 * blocks until the command signals its end or the wait times out, so captures normally see a
 * finished screen. ParseCapture turns a capture taken with escapes into cells, which Glyphs and
 * NoBlackBackground then examine.
 */
#include "support/tmux.h"

#include <unistd.h>

#include <sstream>

#include "support/run.h"

TmuxPane::TmuxPane(int columns, int rows, const std::string& command) {
    static int count = 0;
    // The process id keeps test processes running side by side apart, the counter the panes within
    // one process.
    socket_ = "rotline-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    WriteWholeFile(dir_.file("tmux.conf"), "set -g status off\n");
    // The signal is sent whatever the command's exit status, because a semicolon joins them. The
    // sleep then holds the pane open for capture, for up to 60 seconds.
    std::string inPane = "env -u NO_COLOR sh -c " + ShellQuoted(command) + "; " + Tmux() +
                         " wait-for -S done; exec sleep 60";
    ShellOutput(Tmux() + " -f " + dir_.file("tmux.conf") + " new-session -d -x " +
                std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                ShellQuoted(inPane));
    // tmux remembers a signal sent before anyone waits, so a quick command is not missed. On a
    // timeout the && suppresses the echo and done_ stays false.
    done_ = ShellOutput("timeout 20 " + Tmux() + " wait-for done && echo done") == "done\n";
}

TmuxPane::~TmuxPane() {
    ShellOutput(Tmux() + " kill-server 2>/dev/null");
}

std::string TmuxPane::Tmux() const {
    return "tmux -L " + socket_;
}

std::string TmuxPane::Capture(bool escapes, bool history) const {
    return ShellOutput(Tmux() + " capture-pane -p -N" + (escapes ? " -e" : "") +
                       (history ? " -S -" : ""));
}

std::vector<std::string> TmuxPane::Rows(bool history) const {
    std::vector<std::string> rows;
    std::istringstream in(Capture(false, history));
    // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an
    // empty string.
    for (std::string line; std::getline(in, line);)
        rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    return rows;
}

std::string TmuxPane::Width() const {
    return ShellOutput(Tmux() + " display -p '#{pane_width}'");
}

std::string TmuxPane::Cursor() const {
    return ShellOutput(Tmux() + " display -p '#{cursor_x} #{cursor_y}'");
}

std::vector<std::vector<Cell>> ParseCapture(const std::string& text) {
    std::vector<std::vector<Cell>> rows(1);
    // These live outside the loop because a colour stays in force across cells and line ends until
    // another code changes it.
    int foreground = 39, background = 49;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            i++;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
            std::string params = text.substr(i + 2, end - i - 2);
            if (text[end] == 'm') {
                // An escape without parameters means reset, so it is read as 0. With "1;31;44" the
                // 1 changes nothing, then the foreground becomes 31 and the background 44.
                std::istringstream codes(params.empty() ? "0" : params);
                for (std::string code; std::getline(codes, code, ';');) {
                    int n = std::stoi(code.empty() ? "0" : code);
                    if (n == 0)
                        foreground = 39, background = 49;
                    else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97))
                        foreground = n;
                    else if (n >= 40 && n <= 49)
                        background = n;
                }
            }
            // Sequences other than colour changes are skipped whole and add no cell.
            i = end + 1;
        } else {
            // The lead byte gives the length of the UTF-8 character: 0xE2 starts one of three
            // bytes, which becomes a single cell.
            size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            rows.back().push_back({text.substr(i, length), foreground, background});
            i += length;
        }
    }
    return rows;
}

std::string Glyphs(const std::vector<Cell>& row, size_t from, size_t count) {
    std::string s;
    // A row shorter than the range asked for gives fewer glyphs, or none, rather than an error.
    for (size_t i = from; i < from + count && i < row.size(); i++)
        s += row[i].glyph;
    return s;
}

testing::AssertionResult NoBlackBackground(const std::vector<std::vector<Cell>>& rows) {
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++)
            if (rows[r][c].background == 40)
                return testing::AssertionFailure() << "black at row " << r << ", column " << c;
    return testing::AssertionSuccess();
}
