// The pickers of the dimension commands: a circle or arc, a line-set segment, and the
// measurable points of a selection.
#include "dimension/dim_commands.h"
#include "dimension/dim_command_input.h"

#include <cstring>
#include <string>

#include "api/api_line_segment.h"
#include "api/api_select.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/dim_setup_record.h"
#include "display/drawers.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kPicked = 0, kEsc = 27, kFailed = -99;
constexpr int kMsgSelectCircle = 5165;
constexpr int kMaxPoints = 50;

// The dimension layer is made unselectable while a picker runs, so that existing
// dimensions cannot be picked; the user's own setting comes back afterwards, whatever it
// was (an unselectable dimension layer stays unselectable).
struct dimension_layer_hidden {
    int16_t layer = 0;
    int16_t kept = 0;
    dimension_layer_hidden() {
        layer = dim_setup_current()->dimens_layer;
        if (layer < 0 || layer > 255) layer = 0;
        kept = cur_krd->layers[layer].selectable;
        cur_krd->layers[layer].selectable = 0;
    }
    ~dimension_layer_hidden() { cur_krd->layers[layer].selectable = kept; }
};

// One pick into the drawing's selection with the class mask: 0 with the first item's id
// and the pick point, 27 on Esc, kDimPickUndo for Undo, -99 on error or another command.
int16_t pick_one(const char* prompt, int16_t class_mask, int32_t* id, KRO_DD_POINT* pick) {
    for (;;) {
        osl_clear(cur_krd->selection);
        const dim_got g = dim_ask_prompt(prompt, pick);
        if (g == dim_got::esc) return kEsc;
        if (g == dim_got::undo) return kDimPickUndo;
        if (g == dim_got::other) return kFailed;
        int16_t got = 0;
        {
            dimension_layer_hidden hidden;
            KRO_DD_POINT at = *pick;
            got = KroSelectbyPoint(nullptr, prompt, static_cast<int16_t>(KRO_OBJECT_SELECTION),
                                   static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE), &at, class_mask);
        }
        if (got == static_cast<int16_t>(KRO_ERROR)) return kFailed;
        if (got != kOk) continue;
        KRO_OSL_OBJECT item{};
        if (KroOslItem(cur_krd->selection, 0, &item) != kOk) continue;
        *id = item.sid;
        return kPicked;
    }
}

}  // namespace

int16_t dim_pick_circle(int32_t* id, KRO_DD_POINT* centre, KRO_DD_POINT* pick, int32_t* radius) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return kFailed;
    const std::string prompt = get_string(kMsgSelectCircle);
    const int16_t got = pick_one(prompt.c_str(), static_cast<int16_t>(KRO_SEL2D_CIRCLES + KRO_SEL2D_ARCS), id, pick);
    if (got != kPicked) return got;
    object_header* h = nullptr;
    if (obj_get(*id, &h) != 0 || (h->type != KIND_CIRCLE && h->type != KIND_ARC)) return kFailed;
    *centre = {h->pos_x, h->pos_y};
    int32_t r = 0;
    std::memcpy(&r, obj_data(h), sizeof r);
    *radius = r;
    return kPicked;
}

int16_t dim_pick_segment(const char* prompt, int32_t* id, KRO_DD_POINT* pick, int16_t* first, int16_t* second) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return kFailed;
    const int16_t got = pick_one(prompt, static_cast<int16_t>(KRO_SEL2D_LINESET), id, pick);
    if (got != kPicked) return got;
    if (KroSelectLinesegment(*id, pick, first, second) != kOk) return kFailed;
    object_header* h = nullptr;
    if (obj_get(*id, &h) != 0) return kFailed;
    draw_lineset_segment(h, *first, *second, app->highlight_color);
    return kPicked;
}

int16_t dim_collect_points(osl* list, KRO_DD_POINT points[50], int16_t* count) {
    *count = 0;
    if (list == nullptr) return kFailed;
    int n = 0;
    // The count reached is given back also on failure, so that a caller can tell too many
    // points from too few.
    auto add = [&](int32_t x, int32_t y) {
        points[n++] = KRO_DD_POINT{x, y};
        *count = static_cast<int16_t>(n);
        return n < kMaxPoints;
    };
    KroOslScanInit(list);
    int32_t id = 0;
    int16_t selected = 0;
    while (KroOslScan(list, &id, &selected) == kOk) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) return kFailed;
        if (h->type == KIND_LINESET) {
            int32_t x = 0, y = 0;
            int16_t pen = 0;
            if (selected > 0) {
                KroVslScanInit(list);
                for (int16_t v = KroVslScan(list); v > 0; v = KroVslScan(list)) {
                    if (lineset_get_vertex(h, v, &x, &y, &pen) != 0) return kFailed;
                    if (!add(x, y)) return kFailed;
                }
            } else {
                vertex_layout layout{};
                if (!lineset_layout_of(h, &layout)) return kFailed;
                const int vertices = layout.count + 1;
                for (int v = 1; v <= vertices; ++v) {
                    if (lineset_get_vertex(h, v, &x, &y, &pen) != 0) return kFailed;
                    if (!add(x, y)) return kFailed;
                }
            }
        } else if (h->type == KIND_CIRCLE || h->type == KIND_ARC || h->type == KIND_NODE || h->type == KIND_ELLIPSE) {
            if (!add(h->pos_x, h->pos_y)) return kFailed;
        }
    }
    return n < 2 ? kFailed : kPicked;
}
