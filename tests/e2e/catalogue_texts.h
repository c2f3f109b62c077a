// The catalogue's texts, read from the catalogue's own source, so that a test
// composes each expected row from the same texts the program shows.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

inline const std::map<std::string, std::string>& CatalogueTexts() {
    static const std::map<std::string, std::string> texts = [] {
        std::filesystem::path source = std::filesystem::path(__FILE__).parent_path() / ".." / ".." /
                                       "src" / "messages" / "texts.txt";
        std::ifstream in(source);
        if (!in)
            throw std::runtime_error("cannot read " + source.string());
        std::map<std::string, std::string> t;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            size_t eq = line.find(" = \"");
            if (eq == std::string::npos || line.back() != '"')
                continue;
            std::string name = line.substr(0, eq);
            std::string quoted = line.substr(eq + 4, line.size() - eq - 5);
            std::string text;
            for (size_t i = 0; i < quoted.size(); i++) {
                if (quoted[i] == '\\' && i + 1 < quoted.size())
                    i++;
                text += quoted[i];
            }
            t[name] = text;
        }
        return t;
    }();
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
