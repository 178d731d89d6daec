// What a redraw keeps from one redraw to the next, and that every change reaches it: the
// layouts of TrueType texts, and the objects collected in the window. Each change is
// followed by a redraw that must draw what the same redraw draws with nothing kept.
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/api_attr_edit.h"
#include "api/api_create.h"
#include "api/api_list_edits.h"
#include "api/api_list_ops.h"
#include "api/api_settings.h"
#include "edit/undo_replay.h"
#include "core/context_fields.h"
#include "display/redraw_under.h"
#include "drawers_fixture.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/osl.h"
#include "store/undo.h"
#include "store/undo_internal.h"
#include "text/text_commands.h"
#include "text/text_settings.h"
#include "text/truetype.h"
#include "text/ttext_kept.h"
#include "zrd/drawing_files.h"
#include "zrd/zrd.h"

namespace {

using scene::pen;

class KeptTextLayouts : public DrawersTest {
protected:
    void SetUp() override {
        DrawersTest::SetUp();
        fresh();
    }
    void TearDown() override {
        ttext_layouts_kept = true;
        DrawersTest::TearDown();
        undo_state_reset_for_apply();
        app->undo_switch = 0;
        app->redo_switch = 0;
        app->work_folder[0] = '\0';
        app->user_id[0] = '\0';
    }

public:
    // A new drawing with undo and redo logs (in the test's folder) and a view with an
    // off-screen copy, drawing TrueType texts in Arial 14 by default.
    void fresh() {
        for (ViewWindow& w : windows) close_window(w);
        windows.clear();
        close_all_drawings();
        undo_state_reset_for_apply();
        app->undo_switch = 1;
        app->redo_switch = 1;
        std::strcpy(app->work_folder, temp_folder_.c_str());
        std::strcpy(app->user_id, "ABC");
        ASSERT_NE(open_view(0x100, 200, 150), nullptr);
        ASSERT_NE(cur_krd->undo, nullptr);
        cur_krv->grid2d_display = 0;
        make_copy();
        ctx_set_units(100, 1.0);  // a hundred world units an inch: a 14-point line is 19 pixels
        settings({"Arial", 14});
        KroSetActLayer(1);
    }

    struct font {
        const char* face;
        int16_t points;
    };
    static void settings(font f) {
        KRO_TRUETYPE_INFO info{};
        KroGetTrueTypeInfo(&info);
        std::strcpy(info.fontname, f.face);
        info.fontsize = f.points;
        info.fontstyle = 0;
        info.hjus = KRO_LEFT;
        info.vjus = KRO_TOP;
        info.linewidth = 6.0;
        info.linespacing = 0;
        info.linejus = 0;
        info.rotation = 0;
        ASSERT_EQ(KroSetTrueTypeInfo(&info), KRO_OK);
    }

    // A text at the view's top left: plain words in a font, or rich text as it stands.
    static int32_t text(const char* words, int16_t type = KRO_TRUETYPE_TEXT) {
        auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
        std::memset(d.get(), 0, sizeof *d);
        d->position = KRO_DD_POINT{10, 120};
        d->layer = 1;
        d->color = 2;
        d->scale_x = d->scale_y = 1.0;
        d->hjus = KRO_LEFT;
        d->vjus = KRO_TOP;
        d->texttype = type;
        std::strcpy(d->fontname, "Arial");
        d->fontsize = 14;
        std::strcpy(d->string, words);
        return KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE);
    }

    // The id of a text's aux data object, and its stored record.
    static int32_t aux_of(int32_t id) {
        object_header* h = nullptr;
        const uint8_t* data = nullptr;
        object_header* aux = nullptr;
        if (obj_get(id, &h) != 0 || aux_instance_subtype(h, &data, &aux) != kTtextSubtype || aux == nullptr) return 0;
        return aux->segid;
    }
    static std::vector<uint8_t> record_of(int32_t id) {
        std::vector<uint8_t> bytes(4096);
        char name[16] = {};
        const int32_t n = KroGetAuxData(aux_of(id), name, bytes.data(), static_cast<int32_t>(bytes.size()));
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
    // The record with its rich text replaced, under the same aux object.
    static void rewrite(int32_t id, const std::string& rtf) {
        std::vector<uint8_t> r = record_of(id);
        ASSERT_GE(r.size(), static_cast<size_t>(kTtextHead));
        r.resize(kTtextHead);
        const auto n = static_cast<int32_t>(rtf.size());
        std::memcpy(r.data() + kTtextLength, &n, 4);
        r.insert(r.end(), rtf.begin(), rtf.end());
        // A record kept in its page cannot grow: the new one must fit the old.
        ASSERT_EQ(KroEditAuxData(aux_of(id), r.data(), static_cast<int32_t>(r.size())), static_cast<int32_t>(r.size()));
    }

    // The text edited as the TrueType editor does it: new rich text in a font, the text
    // made anew in one undo step.
    static void edit(int32_t id, const char* words, const char* face, int16_t points) {
        auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
        std::memset(d.get(), 0, sizeof *d);
        d->hjus = KRO_LEFT;
        d->vjus = KRO_TOP;
        std::strcpy(d->fontname, face);
        d->fontsize = points;
        std::string rtf;
        ASSERT_EQ(ttext_write_rtf(words, *d, rtf), 0);
        ASSERT_LT(rtf.size(), sizeof d->string);
        std::memcpy(d->string, rtf.c_str(), rtf.size() + 1);
        d->texttype = KRO_TRUETYPE_RTF;
        undo_begin_group();
        EXPECT_NE(ttext_rebuild(id, d.get(), KRO_FALSE), KRO_ERROR);
        undo_end_group();
    }

    std::vector<uint32_t> redraw() {
        redraw_views(0);
        return window().pixels();
    }
    // The redraw with every text laid out again from its rich text.
    std::vector<uint32_t> redraw_laid_out() {
        ttext_layouts_kept = false;
        std::vector<uint32_t> p = redraw();
        ttext_layouts_kept = true;
        return p;
    }
    std::string temp(const char* name) { return (std::filesystem::path(temp_folder_) / name).string(); }
};

TEST_F(KeptTextLayouts, EveryChangeOfATextDrawsItsNewForm) {
    struct change {
        const char* name;
        // Makes what is changed (the text's id); then changes it.
        std::function<int32_t(KeptTextLayouts&)> make;
        std::function<void(KeptTextLayouts&, int32_t)> apply;
    };
    const std::vector<change> changes = {
        {"the words edited (a new object)", [](KeptTextLayouts&) { return text("Ground floor"); },
         [](KeptTextLayouts&, int32_t id) { edit(id, "Roof plan", "Arial", 14); }},
        {"the edit undone",
         [](KeptTextLayouts& t) {
             const int32_t id = text("Ground floor");
             edit(id, "Roof plan", "Times New Roman", 20);
             t.redraw();
             return id;
         },
         [](KeptTextLayouts&, int32_t) { undo_apply(); }},
        {"the undone edit made again",
         [](KeptTextLayouts& t) {
             const int32_t id = text("Ground floor");
             edit(id, "Cellar", "Courier New", 10);
             t.redraw();
             undo_apply();
             t.redraw();
             return id;
         },
         [](KeptTextLayouts&, int32_t) { redo_apply(); }},
        {"the rich text replaced in the same object", [](KeptTextLayouts&) { return text("Ground floor"); },
         [](KeptTextLayouts&, int32_t id) {
             rewrite(id, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Times New Roman;}}\\f0\\fs40 Roof\\par }");
         }},
        {"the font and style of the same object",
         [](KeptTextLayouts&) { return text("Ground floor"); },
         [](KeptTextLayouts&, int32_t id) {
             rewrite(id, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Courier New;}}\\f0\\fs28\\b\\i Ground floor\\par }");
         }},
        {"the drawing's TrueType settings (a text that names no font or size)",
         [](KeptTextLayouts&) { return text("{\\rtf1\\ansi\\deff0 Ground floor\\par }", KRO_TRUETYPE_RTF); },
         [](KeptTextLayouts&, int32_t) { settings({"Times New Roman", 24}); }},
        {"the text scaled", [](KeptTextLayouts&) { return text("Ground floor"); },
         [](KeptTextLayouts&, int32_t id) {
             osl* list = osl_new(0);
             KRO_OSL_OBJECT item{};
             item.sid = id;
             osl_add(list, &item, 0);
             EXPECT_EQ(KroObjScale(list, 2.0, 1.5, 10, 120, KRO_OBJECT_COLOR), KRO_OK);
             osl_delete(list);
         }},
        {"the drawing loaded again from its file",
         [](KeptTextLayouts& t) {
             const int32_t id = text("Ground floor");
             EXPECT_EQ(zrd_write(t.temp("KEPT.ZRD").c_str(), "KEPT"), 0);
             rewrite(id, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs28 Attic\\par }");
             return id;
         },
         [](KeptTextLayouts& t, int32_t) { EXPECT_EQ(drawing_load(t.temp("KEPT.ZRD").c_str(), 0), 0); }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.name);
        const int32_t id = c.make(*this);
        ASSERT_GT(id, 0);
        redraw();  // the layouts are kept
        const std::vector<uint32_t> before = redraw();
        ASSERT_GT(window().count_not(background()), 50);
        c.apply(*this, id);
        const std::vector<uint32_t> after = redraw();
        EXPECT_EQ(after, redraw_laid_out());
        EXPECT_NE(after, before);  // the change shows
        fresh();  // the next case starts from an empty drawing
    }
}

// A drawing's kept layouts go when it is closed.
TEST_F(KeptTextLayouts, KeptLayoutsGoWithTheirDrawing) {
    ASSERT_GT(text("Ground floor"), 0);
    redraw();
    EXPECT_GT(ttext_kept_bytes(), 0u);
    for (ViewWindow& w : windows) close_window(w);
    windows.clear();
    close_all_drawings();
    EXPECT_EQ(ttext_kept_bytes(), 0u);
}

// The objects a redraw collects in the window are kept for the next one while nothing
// they depend on changed. After each change of the table (to the records, the layers, the
// settings that decide how objects are drawn, the view, the drawing as a whole) the
// redraw must draw what a redraw that collects them anew draws: drawn last to first under
// the later ones (the crowd's way) and first to last.
class KeptRedrawItems : public KeptTextLayouts {
public:
    osl* list_of(const std::vector<object_id>& ids) {
        osl* list = osl_new(0);
        for (object_id id : ids) {
            KRO_OSL_OBJECT item{};
            item.sid = id;
            osl_add(list, &item, 0);
        }
        return list;
    }
    // A crowd over the view of line sets, circles, arcs and texts too small to read, on
    // layers 1 to 3; a few ids to change.
    std::vector<object_id> crowd() {
        cur_settings->min_pixel_height = 5;
        for (int n = 1; n <= 3; ++n) layer(n, 0);
        uint32_t seed = 99;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
        };
        std::vector<object_id> ids;
        for (int i = 0; i < 1500; ++i) {
            const pen p{static_cast<int16_t>(1 + i % 3), static_cast<int16_t>(1 + next(6)), 0, 0};
            const int32_t x = next(220) - 10, y = next(170) - 10;
            switch (next(4)) {
                case 0: ids.push_back(scene::circle(p, x, y, 1 + next(8))); break;
                case 1: ids.push_back(scene::arc(p, x, y, 6, {x + 6, y}, {x, y + 6})); break;
                case 2: ids.push_back(scene::text(p, x, y, "AB", 2, static_cast<int16_t>(next(3600)))); break;
                default:
                    ids.push_back(scene::lineset(p, {{x, y}, {x + next(14), y + next(14)}, {x + next(14), y}}));
            }
        }
        return ids;
    }
    std::vector<uint32_t> redraw_collected_anew() {
        redraw_under_keep = false;
        std::vector<uint32_t> p = redraw();
        redraw_under_keep = true;
        return p;
    }
};

TEST_F(KeptRedrawItems, EveryChangeReachesTheObjectsKeptForTheNextRedraw) {
    struct change {
        const char* name;
        std::function<void(KeptRedrawItems&, const std::vector<object_id>&)> apply;
        bool shows = true;  // the picture changes
    };
    const std::string file = temp("ITEMS.ZRD");
    const std::vector<change> changes = {
        {"a line set added", [](KeptRedrawItems&, const std::vector<object_id>&) {
             scene::lineset(pen{1, 9, 0, 0}, {{20, 20}, {180, 130}, {180, 20}});
         }},
        {"objects moved", [](KeptRedrawItems& t, const std::vector<object_id>& ids) {
             osl* list = t.list_of({ids[1400], ids[1450], ids[1499]});
             EXPECT_EQ(KroObjMove(list, 40, -30, KRO_OBJECT_COLOR), KRO_OK);
             osl_delete(list);
         }},
        {"the move undone", [](KeptRedrawItems&, const std::vector<object_id>&) { undo_apply(); }},
        {"the move made again", [](KeptRedrawItems&, const std::vector<object_id>&) { redo_apply(); }},
        {"objects deleted", [](KeptRedrawItems& t, const std::vector<object_id>& ids) {
             osl* list = t.list_of(std::vector<object_id>(ids.end() - 40, ids.end() - 2));
             EXPECT_EQ(KroObjDelete(list), KRO_OK);
             osl_delete(list);
         }},
        {"an object's colour", [](KeptRedrawItems& t, const std::vector<object_id>& ids) {
             osl* list = t.list_of({ids[1300], ids[1301], ids[1302]});
             EXPECT_EQ(KroObjColor(list, 12), KRO_OK);
             osl_delete(list);
         }},
        {"a layer turned off", [](KeptRedrawItems&, const std::vector<object_id>&) { cur_krd->layers[2].visible = 0; }},
        {"the layer on again", [](KeptRedrawItems&, const std::vector<object_id>&) { cur_krd->layers[2].visible = 1; }},
        {"a layer's colour", [](KeptRedrawItems&, const std::vector<object_id>&) { cur_krd->layers[3].color = 10; }},
        {"weights shown, a layer's weight",
         [](KeptRedrawItems&, const std::vector<object_id>&) {
             cur_settings->show_weights = 1;
             cur_settings->default_weight = 1.0;  // a unit (a pixel here) a step
             cur_krd->layers[1].weight = 3;
         }},
        {"weights hidden again", [](KeptRedrawItems&, const std::vector<object_id>&) { cur_settings->show_weights = 0; }},
        {"texts read from a smaller size",
         [](KeptRedrawItems&, const std::vector<object_id>&) { cur_settings->min_pixel_height = 1; }},
        {"texts shown as their boxes", [](KeptRedrawItems&, const std::vector<object_id>&) { cur_krd->text_redraw = 1; }},
        {"texts drawn again", [](KeptRedrawItems&, const std::vector<object_id>&) { cur_krd->text_redraw = 0; }},
        {"the layers drawn last to first",
         [](KeptRedrawItems&, const std::vector<object_id>&) { app->display_order = DISPLAY_ORDER_BACKWARD; }},
        {"the drawing's page order again",
         [](KeptRedrawItems&, const std::vector<object_id>&) { app->display_order = DISPLAY_ORDER_PAGES; }},
        {"the view scrolled", [](KeptRedrawItems&, const std::vector<object_id>&) { view_set_scale_centre(1, 80, 60); }},
        {"the view zoomed", [](KeptRedrawItems&, const std::vector<object_id>&) { view_set_scale_centre(0.5, 100, 75); }},
        {"the drawing loaded again from its file",
         [file](KeptRedrawItems&, const std::vector<object_id>&) { EXPECT_EQ(drawing_load(file.c_str(), 0), 0); }},
    };
    const size_t kept_min = redraw_under_min;
    const double kept_crowd = redraw_under_crowd;
    for (const bool under : {true, false}) {
        SCOPED_TRACE(under ? "drawn under the later ones" : "drawn in order");
        fresh();
        redraw_under_min = under ? 1 : SIZE_MAX;
        redraw_under_crowd = 0;
        const std::vector<object_id> ids = crowd();
        ASSERT_EQ(zrd_write(file.c_str(), "ITEMS"), 0);
        redraw();
        const size_t reused = redraw_under_items_reused;
        std::vector<uint32_t> before = redraw();
        EXPECT_EQ(redraw_under_items_reused, reused + 1);  // nothing changed: kept, not walked
        EXPECT_EQ(before, redraw_collected_anew());
        for (const change& c : changes) {
            SCOPED_TRACE(c.name);
            c.apply(*this, ids);
            const std::vector<uint32_t> after = redraw();
            EXPECT_EQ(after, redraw_collected_anew());
            if (c.shows) EXPECT_NE(after, before);
            before = after;
        }
        EXPECT_GT(window().count_not(background()), 5000);
    }
    app->display_order = DISPLAY_ORDER_PAGES;
    redraw_under_min = kept_min;
    redraw_under_crowd = kept_crowd;
}

}  // namespace
