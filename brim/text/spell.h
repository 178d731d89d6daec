// Spell checking of texts: the words of an edit control, and the texts of a drawing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

// Checks the words of an edit control in place, offering corrections one word after the
// other: 0 or more when the check ran to its end, -1 when the user stopped it.
int32_t spell_check_control(HWND owner, HWND edit);

// The words of a text the dictionary does not know, in order.
std::vector<std::string> spell_unknown_words(const std::string& text);
// Suggestions for a word, best first (empty without a dictionary).
std::vector<std::string> spell_suggest(const std::string& word);

// One object of the spell check: a stroke-font or TrueType text offered and, when its
// words changed, replaced (with undo); other objects are skipped. `colour` is the
// colour to draw it in afterwards (-1 its own). 1 go on, 0 stop the command.
int32_t spell_check_object(int32_t id, int16_t colour);
