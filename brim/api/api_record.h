// The recorded lines of the edits of the developer interface: the comments before a
// call, the call's line from its template, and points written as c1, c2 or c3.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "kro_records.h"
#include "strings_lib.h"

// The two comment lines (when verbose; 0 for none) and the call filled from a template;
// nothing while recording is off.
void api_record_call(int32_t comment1, int32_t comment2, int32_t templ, std::initializer_list<kr::MacroArg> args);
// One more comment line (when verbose).
void api_record_comment(int32_t comment);
// One line filled from a template.
void api_record_line(int32_t templ, std::initializer_list<kr::MacroArg> args);
// A point as c1 (which 0), c2 (1) or c3 (2): relative to the starting point or absolute.
void api_record_point(int which, const KRO_DD_POINT& p);
// The name of a display colour for a recorded line ("KRO_HIGHLIGHT", a number ...):
// false for a colour the interface does not take.
bool api_colour_word(int16_t mode, char* out, int size);
