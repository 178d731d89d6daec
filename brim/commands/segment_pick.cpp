// Picking for the construction edits (see segment_pick.h).
#include "commands/segment_pick.h"

#include "api/api_osl.h"
#include "api/api_select.h"
#include "frame/message_boxes.h"
#include "input/point_input.h"
#include "kro_constants.h"

extern "C" void KroClearMenuSelection();

namespace {
constexpr int16_t kUndoCommand = 1139;
}

seg_answer seg_ask_point(const char* prompt, seg_point* p) {
    for (;;) {
        int16_t response = 0;
        int32_t x = p->x, y = p->y;
        const int16_t got = gr_getpoint(prompt, &x, &y, &response);
        if (got == kUndoCommand) {
            KroClearMenuSelection();
            return seg_answer::undo;
        }
        if (got != 0) return seg_answer::other;
        if (response == kResponseEsc) return seg_answer::esc;
        if (response == kResponsePick) {
            *p = {x, y};
            return seg_answer::point;
        }
    }
}

bool seg_object_at(seg_point at, int16_t mask, seg_object* obj) {
    osl* list = KroCreateLocalOsl(static_cast<int32_t>(KRO_OBJECT_COLOR), nullptr, 0);
    if (list == nullptr) return false;
    KRO_DD_POINT p{at.x, at.y};
    bool found = false;
    if (KroSelectbyPoint(list, nullptr, static_cast<int16_t>(KRO_OBJECT_SELECTION), static_cast<int16_t>(KRO_TRUE),
                         static_cast<int16_t>(KRO_TRUE), &p, mask) == static_cast<int16_t>(KRO_OK)) {
        KRO_OSL_OBJECT item{};
        if (KroOslItem(list, 0, &item) == static_cast<int16_t>(KRO_OK)) found = seg_object_read(item.sid, obj);
    }
    KroOslClear(list);
    KroFreeLocalOsl(list);
    return found;
}

seg_answer seg_pick_object(const char* prompt, int16_t mask, seg_object* obj, seg_point* at) {
    const seg_answer a = seg_ask_point(prompt, at);
    if (a != seg_answer::point) return a;
    return seg_object_at(*at, mask, obj) ? seg_answer::point : seg_answer::none;
}

void seg_error(const char* text) { error_box(text); }
