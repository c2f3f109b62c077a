// Build-time encoder of the message store: reads the plain catalogue texts,
// checks each against its fixed length, scrambles it with the program's own
// offset generator and writes the stored bytes as a C++ array for the core.
// With --end-texts it does the same for the words of a run's end, whose names
// and lengths are the file's own, and writes them as a header of constants.
//
//   encode_texts TEXTS_FILE OUTPUT_INC
//   encode_texts --end-texts TEXTS_FILE OUTPUT_HEADER
//   encode_texts --lines TEXTS_FILE OUTPUT_INC
//
// The --lines form takes texts of no fixed length, the lines of longer texts
// that only some programs show: every entry `Name = "line"` adds a line to the
// text Name, and each text becomes two arrays, kNameStored (its lines' bytes,
// each line scrambled as a catalogue entry is) and kNameLengths.
//
// Any fault in the texts file is reported as FILE:LINE: message, and the exit
// code is 1; the output is then not written.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "messages/lengths.h"
#include "messages/textgen.h"

namespace {

struct Entry {
    const char* name;
    size_t length;
};

// Turns each row of the message table into its name as a string and its fixed length. The table's
// order becomes the order of kEntries, and through it the order of the stored bytes.
#define ROTLINE_ENTRY(name, length) {#name, length},
const std::vector<Entry> kEntries = {ROTLINE_MESSAGE_TABLE(ROTLINE_ENTRY)};
#undef ROTLINE_ENTRY

// The text with its escapes already resolved, and the line it came from, kept for messages about
// duplicates and about codes that cannot be stored.
struct PlainText {
    std::string text;
    int line = 0;
};

bool Fail(const std::string& where, const std::string& message) {
    std::cerr << where << ": " << message << "\n";
    return false;
}

// One line `Name = "text"`; false with a message when it does not have that form.
bool ParseEntryLine(const std::string& line, std::string* name, std::string* text,
                    std::string* error) {
    // The first equals sign divides the line, so the text may contain more of them but a name
    // cannot.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        *error = "expected Name = \"text\"";
        return false;
    }
    // Only blanks after the name are dropped; an indented name keeps its leading blanks and then
    // matches no entry.
    size_t end = eq;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        end--;
    *name = line.substr(0, end);
    size_t pos = eq + 1;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        pos++;
    if (name->empty() || pos >= line.size() || line[pos] != '"') {
        *error = "expected Name = \"text\"";
        return false;
    }
    text->clear();
    for (pos++; pos < line.size(); pos++) {
        char c = line[pos];
        if (c == '"') {
            size_t rest = pos + 1;
            while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t'))
                rest++;
            if (rest != line.size()) {
                *error = "text after the closing quote";
                return false;
            }
            return true;
        }
        // The backslash is skipped and the character after it taken as it is, so an escaped quote
        // does not end the text and counts as one character towards the length.
        if (c == '\\') {
            if (pos + 1 >= line.size() || (line[pos + 1] != '"' && line[pos + 1] != '\\')) {
                *error = "a backslash must be followed by \" or \\";
                return false;
            }
            c = line[++pos];
        }
        text->push_back(c);
    }
    *error = "no closing quote";
    return false;
}

// Each entry line of a texts file in turn, comments and blank lines passed
// over, a line not of the entry's form refused with its place. False where any
// line was refused, by this or by take.
bool VisitEntries(
    const std::string& path,
    const std::function<bool(const std::string& where, int number, const std::string& name,
                             const std::string& text)>& take) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(path, "cannot be read");
    std::string line;
    bool ok = true;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string where = path + ":" + std::to_string(number);
        std::string name, text, error;
        if (!ParseEntryLine(line, &name, &text, &error)) {
            ok = Fail(where, error);
            continue;
        }
        if (!take(where, number, name, text))
            ok = false;
    }
    return ok;
}

bool ReadTexts(const std::string& path, std::map<std::string, PlainText>* texts) {
    std::map<std::string, size_t> known;
    for (size_t i = 0; i < kEntries.size(); i++)
        known[kEntries[i].name] = i;
    bool ok = VisitEntries(path, [&](const std::string& where, int number, const std::string& name,
                                     const std::string& text) {
        auto entry = known.find(name);
        if (entry == known.end())
            return Fail(where, "no catalogue entry is named " + name);
        if (texts->count(name))
            return Fail(where, name + " is given a second time (first on line " +
                                   std::to_string((*texts)[name].line) + ")");
        size_t want = kEntries[entry->second].length;
        if (text.size() != want)
            return Fail(where, name + " must be exactly " + std::to_string(want) +
                                   " characters long, not " + std::to_string(text.size()));
        (*texts)[name] = PlainText{text, number};
        return true;
    });
    for (const Entry& entry : kEntries)
        if (!texts->count(entry.name) && ok)
            ok = Fail(path, std::string("no text for ") + entry.name);
    return ok;
}

// The plain code plus the position's offset, or a refusal naming the entry and
// the position (counted from 1) where that passes 255.
bool EncodeText(const std::string& where, const std::string& name, const std::string& text,
                std::vector<uint8_t>* stored) {
    // A fresh generator for each text makes its offsets depend on the position within the text
    // alone, not on the entries encoded before it.
    TextGen gen;
    StartTextGen(&gen);
    for (size_t i = 0; i < text.size(); i++) {
        // Without the cast a byte above 127 could come out negative where char is signed, and the
        // sum would be wrong.
        unsigned code = static_cast<unsigned char>(text[i]);
        unsigned offset = DrawTextOffset(&gen);
        // The sum has to fit one byte, as the cast below would silently cut it: code 200 with
        // offset 55 is stored as 255, with offset 56 it is refused.
        if (code + offset > 255)
            return Fail(where, name + " cannot be stored: at position " + std::to_string(i + 1) +
                                   " the character code " + std::to_string(code) +
                                   " plus the offset " + std::to_string(offset) + " passes 255");
        stored->push_back(static_cast<uint8_t>(code + offset));
    }
    return true;
}

// Writes all texts into one flat array in the order of kEntries, with no lengths or separators
// between them; where a text starts follows only from the lengths of those before it. stored must
// hold one element per entry.
std::string FormatStore(const std::vector<std::vector<uint8_t>>& stored) {
    std::ostringstream out;
    out << "// Written by encode_texts at build time; not to be edited.\n"
        << "static const uint8_t kStoredTexts[] = {\n";
    for (size_t e = 0; e < kEntries.size(); e++) {
        out << "    // " << kEntries[e].name << "\n";
        for (size_t i = 0; i < stored[e].size(); i++) {
            if (i % 12 == 0)
                out << "   ";
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X,", stored[e][i]);
            out << hex;
            // Ends the row after twelve bytes or at the text's last one, so 14 bytes make rows of
            // 12 and 2, and the next entry's name starts on a line of its own.
            if (i % 12 == 11 || i + 1 == stored[e].size())
                out << "\n";
        }
    }
    out << "};\n";
    return out.str();
}

struct NamedText {
    std::string name;
    PlainText plain;
};

// Each entry a C++ name of its own and a text of 1 to 255 characters.
bool ReadEndTexts(const std::string& path, std::vector<NamedText>* texts) {
    std::map<std::string, int> seen;
    return VisitEntries(path, [&](const std::string& where, int number, const std::string& name,
                                  const std::string& text) {
        bool isName = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
        for (char c : name)
            isName = isName && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!isName)
            return Fail(where, name + " is no name a program can use");
        if (seen.count(name))
            return Fail(where, name + " is given a second time (first on line " +
                                   std::to_string(seen[name]) + ")");
        if (text.empty() || text.size() > 255)
            return Fail(where, name + " must hold 1 to 255 characters, not " +
                                   std::to_string(text.size()));
        seen[name] = number;
        texts->push_back(NamedText{name, PlainText{text, number}});
        return true;
    });
}

std::string FormatEndTexts(const std::vector<NamedText>& texts,
                           const std::vector<std::vector<uint8_t>>& stored) {
    std::ostringstream out;
    out << "// Written by encode_texts at build time; not to be edited.\n"
        << "#pragma once\n\n#include \"messages/storedtext.h\"\n\nnamespace endtexts {\n";
    for (size_t t = 0; t < texts.size(); t++) {
        out << "inline constexpr StoredText<" << stored[t].size() << "> " << texts[t].name
            << " = {{";
        for (size_t i = 0; i < stored[t].size(); i++) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%s0x%02X", i == 0 ? "" : ",", stored[t][i]);
            out << hex;
        }
        out << "}};\n";
    }
    out << "} // namespace endtexts\n";
    return out.str();
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier output as
// it was and a build never picks up half a file.
bool WriteFileReplacing(const std::string& path, const std::string& content) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        // Closed before the test because buffered bytes may reach the disk only now, and a full
        // disk would show up no earlier.
        out.close();
        if (!out)
            return Fail(temp, "cannot be written");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return Fail(path, "cannot be written");
    }
    return true;
}

// The lines of each text, in the order of the file, the texts in the order
// they first appear.
struct LineTexts {
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::vector<uint8_t>>> lines; // as stored
};

bool ReadLineTexts(const std::string& path, LineTexts* texts) {
    return VisitEntries(
        path, [&](const std::string& where, int, const std::string& name, const std::string& text) {
            std::vector<uint8_t> stored;
            if (text.size() > 255)
                return Fail(where, name + " has a line over 255 characters");
            if (!EncodeText(where, name, text, &stored))
                return false;
            if (!texts->lines.count(name))
                texts->names.push_back(name);
            texts->lines[name].push_back(stored);
            return true;
        });
}

std::string FormatLineTexts(const LineTexts& texts) {
    std::ostringstream out;
    out << "// Written by encode_texts at build time; not to be edited.\n";
    for (const std::string& name : texts.names) {
        const std::vector<std::vector<uint8_t>>& lines = texts.lines.at(name);
        out << "static const uint8_t k" << name << "Stored[] = {\n";
        for (const std::vector<uint8_t>& stored : lines) {
            out << "   ";
            for (uint8_t byte : stored) {
                char hex[8];
                std::snprintf(hex, sizeof hex, " 0x%02X,", byte);
                out << hex;
            }
            out << "\n";
        }
        out << "};\nstatic const uint8_t k" << name << "Lengths[] = {";
        for (const std::vector<uint8_t>& stored : lines)
            out << stored.size() << ",";
        out << "};\n";
    }
    return out.str();
}

} // namespace

int EncodeEndTexts(const std::string& textsPath, const std::string& outputPath) {
    std::vector<NamedText> texts;
    if (!ReadEndTexts(textsPath, &texts))
        return 1;
    std::vector<std::vector<uint8_t>> stored(texts.size());
    bool ok = true;
    for (size_t t = 0; t < texts.size(); t++)
        if (!EncodeText(textsPath + ":" + std::to_string(texts[t].plain.line), texts[t].name,
                        texts[t].plain.text, &stored[t]))
            ok = false;
    if (!ok)
        return 1;
    return WriteFileReplacing(outputPath, FormatEndTexts(texts, stored)) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--end-texts")
        return EncodeEndTexts(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--lines") {
        LineTexts texts;
        if (!ReadLineTexts(argv[2], &texts))
            return 1;
        return WriteFileReplacing(argv[3], FormatLineTexts(texts)) ? 0 : 1;
    }
    if (argc != 3) {
        std::cerr << "usage: encode_texts TEXTS_FILE OUTPUT_INC\n"
                     "       encode_texts --end-texts TEXTS_FILE OUTPUT_HEADER\n"
                     "       encode_texts --lines TEXTS_FILE OUTPUT_INC\n";
        return 2;
    }
    std::string textsPath = argv[1];
    std::map<std::string, PlainText> texts;
    if (!ReadTexts(textsPath, &texts))
        return 1;
    std::vector<std::vector<uint8_t>> stored(kEntries.size());
    bool ok = true;
    for (size_t e = 0; e < kEntries.size(); e++) {
        const PlainText& plain = texts[kEntries[e].name];
        std::string where = textsPath + ":" + std::to_string(plain.line);
        if (!EncodeText(where, kEntries[e].name, plain.text, &stored[e]))
            ok = false;
    }
    if (!ok)
        return 1;
    return WriteFileReplacing(argv[2], FormatStore(stored)) ? 0 : 1;
}
