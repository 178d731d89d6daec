// A drawing to work in, object builders and a probe of the error boxes, shared by the
// store, selection-list and records tests.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_records.h"
#include "store/osl.h"
#include "shell/drawing_context.h"
#include "store/store.h"

// Every error box the code under test shows (this program's definition takes the
// place of the library's).
inline std::vector<std::string>& shown_boxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

inline void close_all_drawings() {
    kr_tempdelete();
    while (kr_viewswitch_depth() >= 0) kr_viewrestore();
    while (dwg_list_head != nullptr) dwg_remove(dwg_list_head);
    app->context_switch_pending = 0;
    app->pending_switch_view = nullptr;
}

// Every live record on every page of the current drawing.
inline size_t stored_records() {
    size_t n = 0;
    for (int p = 0; p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        if (page_get(p, &first, &end) == nullptr || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            auto* h = reinterpret_cast<object_header*>(q);
            if (h->bytecn < kObjHeaderBytes) break;
            if (!(h->flags & OBJ_DELETED)) ++n;
            q += h->bytecn;
        }
    }
    return n;
}

// A new drawing in a window of its own (the window handle is a plain value).
inline krv* open_drawing(uint32_t window) {
    app->new_drawing = 1;
    app->pending_drawing_path[0] = '\0';
    if (dwg_create(HWND(window)) != 1) return nullptr;
    return cur_krv;
}

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        close_all_drawings();
        records_templates_reset();
        // Drawings of the drawing folder show their names alone in titles.
        std::strcpy(app->drawing_folder, "C:\\plans");
        walk_filter_all(0);
        app->display_order = DISPLAY_ORDER_PAGES;
        app->current_point[0] = app->current_point[1] = app->current_point[2] = 0;
        app->mode_3d = 0;
        ASSERT_NE(open_drawing(0x100), nullptr);
        shown_boxes().clear();
    }
    void TearDown() override { close_all_drawings(); }
};

// Builds and commits one record; the reference point is (x, y, z). Returns its id.
inline object_id add_object(int kind, int layer, int page_kind, int32_t x, int32_t y, const void* data = nullptr,
                            int size = 0, int32_t z = 0) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = z;
    const int32_t t = obj_begin(kind, layer, page_kind);
    if (t == kStoreOff) return kStoreOff;
    if (size > 0 && obj_add_data(t, data, size) != size) return kStoreOff;
    object_id id = 0;
    if (obj_end_and_draw(t, &id, 1, 0) != 0) return kStoreOff;
    return id;
}

// Line-set data: vertex count after the first, no pen flags, 12-byte offsets.
inline std::vector<uint8_t> lineset_bytes(const std::vector<std::array<int32_t, 3>>& offsets) {
    std::vector<uint8_t> d(4 + 12 * offsets.size());
    const int16_t n = static_cast<int16_t>(offsets.size()), f = 0;
    std::memcpy(d.data(), &n, 2);
    std::memcpy(d.data() + 2, &f, 2);
    for (size_t i = 0; i < offsets.size(); ++i) std::memcpy(d.data() + 4 + 12 * i, offsets[i].data(), 12);
    return d;
}

// A 2D line set through absolute points (the first is the reference point).
inline object_id add_lineset(int layer, const std::vector<std::array<int32_t, 2>>& points, int kind = 1) {
    std::vector<std::array<int32_t, 3>> offsets;
    for (size_t i = 1; i < points.size(); ++i)
        offsets.push_back({points[i][0] - points[0][0], points[i][1] - points[0][1], 0});
    const auto bytes = lineset_bytes(offsets);
    return add_object(kind, layer, 0, points[0][0], points[0][1], bytes.data(), static_cast<int>(bytes.size()));
}

inline object_id add_line(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return add_lineset(layer, {{x1, y1}, {x2, y2}});
}

inline object_id add_node(int layer, int32_t x, int32_t y) { return add_object(8, layer, 0, x, y); }

inline object_id add_circle(int layer, int32_t x, int32_t y, int32_t r) { return add_object(3, layer, 0, x, y, &r, 4); }

inline object_header* record_of(object_id id) {
    object_header* r = nullptr;
    return obj_locate(id, &r) == 0 ? r : nullptr;
}
