// The line-by-line script parser that both the whole-file reader and the standard-input
// reader use.
#pragma once
#include <string>
#include <vector>

#include "kr/script.h"

namespace kr {

struct ScriptParser {
    std::vector<ScriptCommand> open_blocks;  // dialog blocks being read, outermost first
    bool seen_input = false;                 // an input command came: `clock` may not
};

enum class ParseStep { Blank, Command, InBlock, Error };

// Feeds one line as read (UTF-8, without its line end). Command: `out` holds a complete
// command (a whole dialog block once its `end` is read); InBlock: the line went into an
// open dialog block; Blank: nothing but blanks or a comment; Error: `error` says why,
// beginning with the line number.
ParseStep script_parse_line(ScriptParser* parser, const std::string& line, int line_no, ScriptCommand* out,
                            std::string* error);
// At the end of the script: false when a dialog block has no `end`.
bool script_parse_finish(const ScriptParser& parser, std::string* error);

}  // namespace kr
