// The three screens as a user sees them on a real terminal: rotline as it
// ships run inside a detached tmux pane of 80 x 25, the pane read back with
// capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

// A tmux server of its own, on a socket in the scratch directory.
class TmuxPane {
  public:
    explicit TmuxPane(const Scenario& s) : s_(s), socket_(s.dir.file("tmux.sock")) {}
    ~TmuxPane() {
        std::system((Tmux() + " kill-server 2>/dev/null").c_str());
    }

    // Runs rotline with args in the pane; returns its exit code, or -1 when it
    // did not end in time. The pane stays open, showing what rotline left.
    int Run(const std::string& args) {
        std::string rc = s_.dir.file("rc");
        std::string inner = "cd " + ShellQuoted(s_.dir.path()) +
                            " && RL=" + ShellQuoted(s_.env.at("RL")) + " ./rotline " + args +
                            "; echo $? > " + ShellQuoted(rc) + "; sleep 600";
        std::string start = Tmux() + " new-session -d -x 80 -y 25 " + ShellQuoted(inner);
        if (std::system(start.c_str()) != 0)
            return -1;
        for (int i = 0; i < 1000 && !FileExists(rc); i++)
            usleep(10000);
        usleep(100000); // let tmux take in the last output
        if (!FileExists(rc))
            return -1;
        return std::atoi(ReadWholeFile(rc).c_str());
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        std::istringstream in(ShellOutput(Tmux() + " capture-pane -p"));
        for (std::string line; std::getline(in, line);)
            rows.push_back(line);
        rows.resize(25);
        return rows;
    }

    std::string Cursor() {
        std::string c = ShellOutput(Tmux() + " display-message -p '#{cursor_x},#{cursor_y}'");
        return c.substr(0, c.find('\n'));
    }

  private:
    std::string Tmux() const {
        return "tmux -S " + ShellQuoted(socket_);
    }
    const Scenario& s_;
    std::string socket_;
};

std::string Indented(const std::string& text) {
    return "     " + text;
}

TEST(TerminalScreens, EachScreenAsTheUserSeesIt) {
    struct Case {
        const char* what;
        std::string list; // empty: no list file
        std::string args;
        int exitCode;
        // Row number and its text, trailing blanks removed; every other row blank.
        std::vector<std::pair<int, std::string>> rows;
        std::string cursor;
    };
    const Case cases[] = {
        {"completion",
         "alpha\r\n",
         "",
         kExitDone,
         {{0, TitleRow()},
          {2, Msg("MsgDoneLead") + " " + Msg("MsgProgramTitle")},
          {4, Msg("MsgDoneNote")}},
         "0,5"},
        {"usage",
         "alpha\r\n",
         "0",
         kExitUsage,
         {{0, TitleRow()},
          {2, Msg("MsgUsage01")},
          {4, Msg("MsgUsage02")},
          {5, Msg("MsgUsage03")},
          {7, Indented(Msg("MsgUsage04"))},
          {8, Indented(";")},
          {9, Indented(Msg("MsgUsage05"))},
          {10, Indented(Msg("MsgUsage06"))},
          {12, Msg("MsgUsage07")},
          {13, Msg("MsgUsage08")},
          {15, Msg("MsgUsage09")},
          {17, Msg("MsgUsage10")},
          {18, Msg("MsgUsage11")},
          {19, Msg("MsgUsage12")}},
         "0,20"},
        {"error",
         "",
         "",
         kExitFatal,
         {{0, TitleRow()}, {2, ErrorRow(ListFailure("MsgOpenFail"))}},
         "0,4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s(ROTLINE_SHIPPED_BIN);
        if (!c.list.empty())
            s.WriteList(c.list);
        s.WriteTarget(MakeTargetRecord());
        TmuxPane pane(s);
        ASSERT_EQ(pane.Run(c.args), c.exitCode);
        std::vector<std::string> expected(25);
        for (auto& [row, text] : c.rows)
            expected[static_cast<size_t>(row)] = text.substr(0, text.find_last_not_of(' ') + 1);
        std::vector<std::string> shown = pane.Rows();
        for (auto& row : shown)
            row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(pane.Cursor(), c.cursor);
    }
}

} // namespace
