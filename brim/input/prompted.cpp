// Prompted input: the interface's wrappers of the point getters, the entry dialogs and
// the Yes/No box. None of them is recorded.
#include "input/prompted.h"

#include <cstring>

#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "input/coord_entry.h"
#include "core/number_entry.h"
#include "input/point3d.h"
#include "input/point_input.h"
#include "kro_constants.h"

namespace {

// Point getters waiting now; a third is refused.
int16_t g_nesting = 0;

}  // namespace

extern "C" {

// A two-way translation of gr_getpoint: a command goes into menu_hit with button 0, a pick gives
// button 1 and Esc button 2 (both with menu 3), and another key gives button 0 with its code in
// menu_hit. Each of these returns KRO_OK; KRO_ERROR means the request was refused before it began.
int16_t KroGetPoint(const char* prompt, KRO_DD_POINT* point, int16_t* button_hit, int16_t* menu_hit) {
    // The 2D and 3D getters share one count, and it is checked before it is raised, so a refused
    // call leaves it as it was.
    if (g_nesting >= 2 || app->mode_3d || point == nullptr || button_hit == nullptr || menu_hit == nullptr)
        return static_cast<int16_t>(KRO_ERROR);
    ++g_nesting;
    int32_t x = point->x, y = point->y;
    int16_t response = 0;
    const int16_t got = gr_getpoint(prompt, &x, &y, &response);
    --g_nesting;
    // A command ended the wait, so the caller's point stays untouched.
    if (got != 0) {
        *button_hit = 0;
        *menu_hit = got;
        return static_cast<int16_t>(KRO_OK);
    }
    // The point is stored before the response is looked at, so Esc and keys deliver one too.
    point->x = x;
    point->y = y;
    if (response == 27) {
        *button_hit = 2;
        *menu_hit = 3;
    } else if (response == 32) {
        *button_hit = 1;
        *menu_hit = 3;
    } else {
        *button_hit = 0;
        *menu_hit = response;
    }
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroGet3DPoint(const char* prompt, KRO_DDD_POINT* point, int16_t* button_hit, int16_t* menu_hit) {
    if (g_nesting >= 2 || !app->mode_3d || point == nullptr || button_hit == nullptr || menu_hit == nullptr)
        return static_cast<int16_t>(KRO_ERROR);
    pick3d_prompt asked{};
    // The record starts zeroed and at most its size less one is copied, so a long prompt is cut
    // but still ends in a zero.
    std::strncpy(asked.text, prompt != nullptr ? prompt : "", sizeof asked.text - 1);
    pick3d_result result{};
    ++g_nesting;
    const int16_t got = gr_getpoint3d_snapped(&asked, &result);
    --g_nesting;
    switch (got) {
        case kPick3dCommand:
            *button_hit = 0;
            *menu_hit = result.command;
            break;
        case kPick3dEsc:
            *button_hit = 2;
            *menu_hit = 3;
            break;
        case kPick3dPick:
            *button_hit = 1;
            *menu_hit = 3;
            // Without a valid result the caller's point keeps its old value, though the pick is
            // still reported.
            if (result.valid) *point = KRO_DDD_POINT{result.point[0], result.point[1], result.point[2]};
            break;
        // An unexpected result leaves both hit values unwritten.
        default: return static_cast<int16_t>(KRO_ERROR);
    }
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroGetString(const char* prompt, int16_t length, const char* default_text, char* text) {
    if (text == nullptr || length <= 0) return static_cast<int16_t>(KRO_ERROR);
    char buffer[1024];
    std::strncpy(buffer, default_text ? default_text : "", sizeof buffer - 1);
    // strncpy writes no terminator when the default fills the space it is given, so the last byte
    // is set by hand.
    buffer[sizeof buffer - 1] = '\0';
    // Cuts the default to the permitted length: with length 5, "ABCDEFG" is offered as "ABCDE".
    if (length < static_cast<int16_t>(sizeof buffer)) buffer[length] = '\0';
    // The dialog edits the local buffer, so text keeps its content when the entry fails.
    if (gr_getstring(prompt, length, nullptr, buffer) != 0) return static_cast<int16_t>(KRO_ERROR);
    std::strcpy(text, buffer);
    return static_cast<int16_t>(KRO_OK);
}

// Any default other than KRO_NO is passed on as 1, and any result of the box other than 1 is
// returned as KRO_NO.
int16_t KroGetResponse(const char* prompt, int16_t default_answer) {
    return static_cast<int16_t>(yes_no_box(prompt, default_answer == KRO_NO ? 0 : 1) == 1 ? KRO_YES : KRO_NO);
}

int16_t macro_KroGetResponse(const char* prompt, int16_t* default_answer) {
    // A null variable counts as a default of KRO_YES.
    return KroGetResponse(prompt, default_answer != nullptr ? *default_answer : static_cast<int16_t>(KRO_YES));
}

int16_t KroGetDouble(const char* prompt, double low, double high, int16_t decimals, double* value) {
    if (value == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // The incoming value is handed to the dialog in a copy and written back on success, so a
    // failed entry leaves the caller's number alone. The three integer getters below work the same
    // way.
    double v = *value;
    if (gr_getreal(prompt, low, high, decimals, &v) != 0) return static_cast<int16_t>(KRO_ERROR);
    *value = v;
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroGetLong(const char* prompt, int32_t low, int32_t high, int32_t* value) {
    if (value == nullptr) return static_cast<int16_t>(KRO_ERROR);
    int32_t v = *value;
    if (gr_getlong(prompt, low, high, &v) != 0) return static_cast<int16_t>(KRO_ERROR);
    *value = v;
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroGetDist(const char* prompt, int32_t low, int32_t high, int32_t* value) {
    if (value == nullptr) return static_cast<int16_t>(KRO_ERROR);
    int32_t v = *value;
    if (gr_getdist(prompt, low, high, &v) != 0) return static_cast<int16_t>(KRO_ERROR);
    *value = v;
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroGetShort(const char* prompt, int16_t low, int16_t high, int16_t* value) {
    if (value == nullptr) return static_cast<int16_t>(KRO_ERROR);
    int16_t v = *value;
    if (gr_getshort(prompt, low, high, &v) != 0) return static_cast<int16_t>(KRO_ERROR);
    *value = v;
    return static_cast<int16_t>(KRO_OK);
}

}  // extern "C"
