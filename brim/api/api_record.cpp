// The recorded lines of the interface's edits.
#include "api/api_record.h"

#include "api/api_builders.h"
#include "core/recording.h"
#include "lumerk.h"

// Writes the macro lines of a recording: a call is up to two comments followed by a line filled
// from a template, and a point is two lines. The writers check the recording flag themselves, so
// callers need not.
void api_record_comment(int32_t comment) {
    if (macro_rec.recording && macro_rec.verbose && comment != 0) macro_write_comment(get_string(comment));
}

void api_record_line(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    if (!macro_rec.recording) return;
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

void api_record_call(int32_t comment1, int32_t comment2, int32_t templ, std::initializer_list<kr::MacroArg> args) {
    if (!macro_rec.recording) return;
    api_record_comment(comment1);
    api_record_comment(comment2);
    api_record_line(templ, args);
}

void api_record_point(int which, const KRO_DD_POINT& p) {
    if (!macro_rec.recording) return;
    int32_t start[3];
    const bool relative = macro_record_relative(start);
    // Each point takes two templates in a row, x then y, and the blocks step by three: which 1
    // gives 83 and 84 when relative, 74 and 75 when absolute.
    const int32_t base = relative ? 80 + which * 3 : 71 + which * 3;
    api_record_line(base, {relative ? macro_offset(p.x, start[0]) : p.x});
    api_record_line(base + 1, {relative ? macro_offset(p.y, start[1]) : p.y});
}

bool api_colour_word(int16_t mode, char* out, int size) { return draw_mode_word(mode, out, size); }
