// The spelling engine: words checked against a dictionary of the system (Hunspell's
// .aff and .dic files), with suggestions for the words it does not know.
#pragma once
#include <string>
#include <vector>

// Opens the dictionary named like "en_US" from the system's dictionary folders (a name
// of letters, digits, '_' and '-' only): true when it is ready. The last one opened
// stays open.
bool spell_engine_open(const std::string& name);
// Words go in and come out as Windows-1252 text, converted to and from the dictionary's
// own encoding (a suggestion with no Windows-1252 spelling is left out).
// Whether a word is known (true when no dictionary is open).
bool spell_engine_known(const std::string& word);
// Suggestions for a word, best first.
std::vector<std::string> spell_engine_suggest(const std::string& word);
