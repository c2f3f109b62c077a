// Every failure message as the user sees it on row 2 of the error screen,
// written out here once; the screens themselves are the golden files
// (tests/golden, support/golden.h). Nothing here is read from the program's
// own texts: a changed character there fails the tests that show it.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "support/golden.h"

// The names a user gives the files and the variable.
inline const std::string kListFileName = "ROTLINE.LST";
inline const std::string kTargetFileName = "STORE.DAT";
inline const std::string kTargetVariable = "RL";

// Row 0 of every screen.
inline std::string TitleRow() {
    return ShownRow(GoldenScreen("error"), 0);
}

// Row 2 of the error screen: the lead, a blank and the message, at most 255 characters.
inline std::string ErrorRow(const std::string& message) {
    return ("Error " + message).substr(0, 255);
}

// A failure on the list, by the catalogue entry of the operation that failed.
inline std::string ListFailure(const std::string& operation) {
    static const std::map<std::string, std::string> messages = {
        {"MsgOpenFail", "opening: ROTLINE.LST"},
        {"MsgReadFail", "reading ROTLINE.LST"},
        {"MsgCloseFail", "closing ROTLINE.LST"},
    };
    return messages.at(operation);
}

// A failure on the target file after its first open, by the same entries; the
// move back to record 0 fails as "opening".
inline std::string TargetFailure(const std::string& operation) {
    static const std::map<std::string, std::string> messages = {
        {"MsgOpenFail", "opening: STORE.DAT"},
        {"MsgReadFail", "reading STORE.DAT"},
        {"MsgWriteFail", "writing STORE.DAT"},
        {"MsgCloseFail", "closing STORE.DAT"},
    };
    return messages.at(operation);
}

inline std::string MissingVariableMessage() {
    return "- STORE.DAT not located: set RL to the directory that holds it";
}

inline std::string OldFormatMessage() {
    return "rotline version 1.0 cannot update STORE.DAT: its record format is old.";
}

// The first open of the target file failed; path is the whole path tried.
inline std::string FirstOpenMessage(const std::string& path) {
    return " No access to STORE.DAT. Full path '" + path + "' - check RL and the file.";
}

// The error screen with this message on row 2, run on over the rows below
// where it is longer than a row.
inline ScreenDump ErrorScreen(const std::string& message) {
    ScreenDump screen = GoldenScreen("error");
    uint8_t attribute = screen.Attr(0, 2);
    for (int row = 2; row < screen.rows; row++)
        WriteOnScreen(&screen, 0, row, 0x07, std::string(static_cast<size_t>(screen.columns), ' '));
    WriteOnScreen(&screen, 0, 2, attribute, ErrorRow(message));
    return screen;
}
