// A drawing with texture settings, boundaries to fill, and a look at what a texture made.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "textures/texture_tables.h"

class TextureDrawing : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        cur_settings->active_layer = 1;
        cur_settings->current_color = 7;
        cur_settings->texture_settings[3] = 100;
        texture_current_get()->hatch = 1;
        before_ = live_ids();
    }
    static std::set<object_id> live_ids() {
        std::set<object_id> ids;
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0)
            if (r->layer > 0) ids.insert(r->segid);
        return ids;
    }
    // The objects made since the last mark (of drawing layers, not deleted).
    std::vector<object_id> made() {
        std::vector<object_id> out;
        for (object_id id : live_ids())
            if (!before_.count(id)) out.push_back(id);
        return out;
    }
    void mark() { before_ = live_ids(); }
    // The vertices of a line set (reference point first) with their pens.
    static std::vector<std::pair<KRO_DD_POINT, int16_t>> vertices(object_id id) {
        std::vector<std::pair<KRO_DD_POINT, int16_t>> out;
        KRO_DD_POINT p{};
        int16_t pen = 0;
        for (int16_t n = 0; KroGetLinexy(id, n, &p, &pen) == KRO_OK; ++n) out.push_back({p, pen});
        return out;
    }
    // The drawn segments of a line set.
    static std::vector<std::array<int32_t, 4>> segments(object_id id) {
        std::vector<std::array<int32_t, 4>> out;
        const auto v = vertices(id);
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i].second != 1) out.push_back({v[i - 1].first.x, v[i - 1].first.y, v[i].first.x, v[i].first.y});
        return out;
    }
    static osl* list_of(const std::vector<object_id>& ids) {
        osl* l = KroCreateLocalOsl(0, nullptr, 0);
        for (object_id id : ids) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(l, &item, 0);
        }
        return l;
    }
    std::set<object_id> before_;
};
