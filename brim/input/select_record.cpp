// The macro lines of a selection: coordinates, prompts, the class mask, then the call.
// The call's usage flag is KRO_TRUE, so that a replay takes the recorded coordinates
// rather than asking again.
#include "input/select_record.h"

#include <initializer_list>

#include "core/drawing_records.h"
#include "core/recording.h"
#include "input/select2d.h"
#include "strings_lib.h"

namespace {

// Turns a finished selection into lines of the macro being recorded. The exported functions do
// nothing unless recording is on. The point, window and polygon functions write the coordinates
// first, then prompts and mask, and last the line that names the selection kind. The helpers each
// fill numbered templates through record, which passes the text on to the macro.
void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[320];
    // A result of 0 or less means there is no line to write, so nothing reaches the macro.
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

void record_corner(int which, const KRO_DD_POINT& p) {
    int32_t start[3];
    const bool relative = macro_record_relative(start);
    // The x template; y uses the next number. Corner 1 takes 74 and 75, or 83 and 84 when
    // recording relative to the start point.
    const int32_t base = relative ? 80 + which * 3 : 71 + which * 3;
    // start is read only in the relative case.
    record(base, {relative ? macro_offset(p.x, start[0]) : p.x});
    record(base + 1, {relative ? macro_offset(p.y, start[1]) : p.y});
}

void record_prompt(int32_t templ, const char* prompt) {
    char text[256];
    record(templ, {macro_record_text(prompt != nullptr ? prompt : "", text, sizeof text)});
}

void record_mask(int16_t class_mask) {
    char text[200];
    sel_mask_text(class_mask, text, sizeof text);
    record(569, {text});
}

const char* add_word(bool add) { return add ? "KRO_TRUE" : "KRO_FALSE"; }

}  // namespace

void sel_record_clear(const osl* list) {
    // Call this before emptying the list: once count is 0 no line is written.
    if (!macro_rec.recording || list == nullptr || cur_krd == nullptr || list != cur_krd->selection ||
        list->count == 0)
        return;
    record(1037, {});
}

void sel_record_point(const KRO_DD_POINT& point, const char* prompt, int16_t class_mask, const char* kind, bool add) {
    if (!macro_rec.recording) return;
    record_corner(0, point);
    record_prompt(567, prompt);
    record_mask(class_mask);
    record(226, {kind, "KRO_TRUE", add_word(add)});
}

void sel_record_window(const KRO_DD_POINT& c1, const KRO_DD_POINT& c2, const char* prompt1, const char* prompt2,
                       int16_t class_mask, const char* kind, bool add) {
    if (!macro_rec.recording) return;
    record_corner(0, c1);
    record_corner(1, c2);
    record_prompt(567, prompt1);
    record_prompt(568, prompt2);
    record_mask(class_mask);
    record(227, {kind, "KRO_TRUE", add_word(add)});
}

void sel_record_polygon(const int32_t* xs, const int32_t* ys, int16_t count, const char* prompt, int16_t class_mask,
                        const char* kind, bool add) {
    if (!macro_rec.recording) return;
    int32_t start[3];
    // Relative recording writes the x offsets of the corners and then the y offsets, so three
    // corners give six lines; absolute recording gives three.
    if (macro_record_relative(start)) {
        for (int16_t i = 0; i < count; ++i) record(231, {i, macro_offset(xs[i], start[0])});
        for (int16_t i = 0; i < count; ++i) record(232, {i, macro_offset(ys[i], start[1])});
    } else {
        for (int16_t i = 0; i < count; ++i) record(233, {i, xs[i], i, ys[i]});
    }
    record_prompt(567, prompt);
    record_mask(class_mask);
    record(234, {kind, "KRO_TRUE", add_word(add), count});
}
