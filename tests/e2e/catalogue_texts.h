// The catalogue's texts, read from the maintainer's plain texts, so that a test
// composes each expected row from the same texts the program shows.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "unit/messages/plain_texts.h"

inline const std::map<std::string, std::string>& CatalogueTexts() {
    static const std::map<std::string, std::string> texts = ReadPlainTexts(ROTLINE_TEXTS_FILE);
    return texts;
}

inline std::string Msg(const std::string& name) {
    auto it = CatalogueTexts().find(name);
    if (it == CatalogueTexts().end())
        throw std::runtime_error("no catalogue text " + name);
    return it->second;
}

inline std::string TitleRow() {
    return Msg("MsgProgramTitle") + " " + Msg("MsgTitleTail");
}

// Row 2 of the error screen: the lead, a blank and the message, at most 255 characters.
inline std::string ErrorRow(const std::string& message) {
    return (Msg("MsgErrorLead") + " " + message).substr(0, 255);
}

inline std::string ListFailure(const std::string& operation) {
    return Msg(operation) + " " + Msg("MsgLineListName");
}

inline std::string TargetFailure(const std::string& operation) {
    return Msg(operation) + " " + Msg("MsgTargetFileName");
}

inline std::string MissingVariableMessage() {
    return "- " + Msg("MsgTargetFileName") + " " + Msg("MsgTargetDirVarMissing");
}

inline std::string OldFormatMessage() {
    return Msg("MsgProgramTitle") + " " + Msg("MsgOldFormat");
}

// The first open of the target file failed; path is the whole path tried.
inline std::string FirstOpenMessage(const std::string& path) {
    return " " + Msg("MsgOpenFailLead") + " " + Msg("MsgTargetFileName") + ". " +
           Msg("MsgOpenFailDirLead") + path + "'" + " " + Msg("MsgOpenFailDirTail");
}
