// The command line of the system: -D drawings, -P a drawing to print, -M a macro, -X an
// entry point and its library, -U the user id, a plain drawing or macro file, -Embedding.
#pragma once
#include <cstddef>
#include <cstdint>

// The longest command line kept, and the size of an option's value.
inline constexpr int kCmdlineSize = 1024;

// 1 with the value (the rest of the line after the letter) when option `letter` is
// present; else 0 and an empty value. `value` holds at least 1024 bytes.
int16_t cmdline_option(const char* line, char letter, char* value);
// The word a value begins with: to its closing quote when it starts with one (a name
// with blanks, quoted whole), else to its first blank.
void cmdline_word(const char* value, char* out, size_t size);
// The first word of `line` as a path with an extension of at most four characters;
// what follows it stays in `line`. 1 when the path names an existing file.
int16_t cmdline_first_file(char* line, char* path);
// Opens the drawings of the -D options, or the plain first word.
void shell_open_command_line_files(char* line);
// Command 1847: runs the -M and -X options of the kept command line.
int32_t cmdline_execute();
// One -X option: the entry point, blanks and the library.
void cmdline_call_library(const char* option);
