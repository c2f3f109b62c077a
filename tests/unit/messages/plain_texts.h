// The maintainer's plain texts, read at test time to compare the store against.
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

// Name -> text for every `Name = "text"` line; \" and \\ are the only escapes.
inline std::map<std::string, std::string> ReadPlainTexts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::map<std::string, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t open = line.find(" = \"");
        size_t close = line.rfind('"');
        if (open == std::string::npos || close <= open + 3)
            throw std::runtime_error("bad line in " + path + ": " + line);
        std::string text;
        for (size_t i = open + 4; i < close; i++) {
            if (line[i] == '\\')
                i++;
            text.push_back(line[i]);
        }
        texts[line.substr(0, open)] = text;
    }
    return texts;
}
