// The words of macro source: names, numbers, texts, operators and line ends, with
// the includes spliced in where their metacommand stands.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zml {

enum Tok : uint8_t { T_END, T_EOL, T_NAME, T_INT, T_REAL, T_TEXT, T_OP };

struct Token {
    Tok kind;
    std::string text;  // a name as written, a text's characters, an operator
    int64_t ival = 0;
    double dval = 0;
    uint16_t file = 0;
    uint32_t line = 0;
    uint32_t col = 0;
};

struct Diagnostic {
    uint16_t file;
    uint32_t line;
    uint32_t col;
    std::string text;
    bool warning;
};

// Reads an include file by name: its text and the name it goes by, or false.
using IncludeReader = std::function<bool(const std::string& name, const std::string& from,
                                         std::string& text, std::string& resolved)>;

// Splits `text` (file index 0, named `name`) into tokens, reading includes through
// `reader`; every file's name goes into `files`. Faults go into `diags`. `identity` is
// the name the reader would give the source itself as an include ("": `name`).
std::vector<Token> tokenize(const std::string& text, const std::string& name, const IncludeReader& reader,
                            std::vector<std::string>& files, std::vector<Diagnostic>& diags,
                            const std::string& identity = "");

}  // namespace zml
