// KroGenerateDimension with linear, continuous and baseline dimensions: the parts made,
// their places, the fit of text and markers, chains, refusals and undo in one step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "edit/undo_replay.h"
#include "core/recording.h"
#include "dimension/dimension.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "kra.h"
#include "macro/recording.h"
#include "store/undo.h"

namespace {

// Packed records' fields are read by value: the test macros bind references.
template <class T>
T val(T v) {
    return v;
}

constexpr int32_t U = 1024;  // one unit

class DimLinear : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_settings->unit_display = 0;
        std::strcpy(setup().marker_symbol, "NULL");
        setup().text_decimals = 0;
    }
    void TearDown() override {
        obj_build_reset();
        UndoTest::TearDown();
    }
    dim_setup_record& setup() { return cur_krd->dim_setup; }
    static KRO_LINEAR_DIMENSION linear(KRO_DD_POINT a, KRO_DD_POINT b, KRO_DD_POINT at) {
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = a;
        d.dim_pts_a = b;
        d.dim_pts_b = at;
        d.info.first_dim = 1;
        return d;
    }
    static const char* text_of(int32_t id) {
        static std::vector<uint8_t> d;
        d = data_of(id);
        return d.size() > 18 ? reinterpret_cast<const char*>(d.data() + 18) : "";
    }
};

TEST_F(DimLinear, AHorizontalDimensionMakesItsPartsInOneUndoStep) {
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {100 * U, 20 * U}, {50 * U, 60 * U});
    ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK);
    const KRO_LINEAR_OBJS& o = d.objects;
    EXPECT_GT(o.extent_line1, 0);
    EXPECT_GT(o.extent_line2, 0);
    EXPECT_GT(o.dimension_line1, 0);
    EXPECT_GT(o.text, 0);
    EXPECT_STREQ(text_of(o.text), "100");
    EXPECT_EQ(val(d.info.dline.y), 60 * U);
    EXPECT_EQ(val(d.info.dline.x), 0);
    EXPECT_EQ(val(d.info.dline_a.x), 100 * U);
    EXPECT_EQ(val(d.info.dim_type), 0);
    EXPECT_EQ(val(d.info.text_type), 0);
    // The text stands above the middle of the line (internal position 2).
    EXPECT_EQ(val(d.info.text_position.x), 50 * U);
    EXPECT_EQ(val(d.info.text_position.y), 60 * U + setup().text_size / 2 + setup().text_offset);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(o.extent_line1, &h), 0);
    EXPECT_EQ(val(h->layer), val(setup().dimens_layer));
    EXPECT_EQ(val(h->color), val(setup().dimens_color));
    // The extension line starts the offset away from the point and runs past the line.
    EXPECT_EQ(val(h->y1), val(setup().extens_offset));
    EXPECT_EQ(val(h->y2), 60 * U + setup().extens_extens);
    const size_t lines = objects_of_kind(KIND_LINESET).size(), texts = objects_of_kind(KIND_TEXT).size();
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(texts, 1u);
    undo_apply();
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    EXPECT_TRUE(objects_of_kind(KIND_TEXT).empty());
}

TEST_F(DimLinear, RefusalsMakeNothing) {
    KRO_LINEAR_DIMENSION same = linear({5 * U, 0}, {5 * U, 40 * U}, {0, 60 * U});  // one place horizontally
    EXPECT_EQ(KroGenerateDimension(KRO_LINEAR, &same, nullptr, nullptr), KRO_ERROR);
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {10 * U, 0}, {0, 5 * U});
    EXPECT_EQ(KroGenerateDimension(0, &d, nullptr, nullptr), KRO_ERROR);
    EXPECT_EQ(KroGenerateDimension(10, &d, nullptr, nullptr), KRO_ERROR);
    EXPECT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_ERROR);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
}

// A setup given whole through the interface with a layer no drawing has: nothing is made
// and the call fails, rather than report success and write parts no file can hold.
TEST_F(DimLinear, ASetupWithoutADrawingLayerMakesNothing) {
    setup().dimens_layer = 30000;
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {100 * U, 0}, {50 * U, 60 * U});
    EXPECT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_ERROR);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    EXPECT_TRUE(objects_of_kind(KIND_TEXT).empty());
}

TEST_F(DimLinear, AVerticalDimensionOrdersItsPointsByY) {
    setup().orientation = 6;
    KRO_LINEAR_DIMENSION d = linear({0, 50 * U}, {10 * U, 0}, {-30 * U, 0});
    ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(val(d.info.switched), 1);
    EXPECT_EQ(d.dim_pts.y, 0);
    EXPECT_EQ(val(d.info.dline.x), -30 * U);
    EXPECT_EQ(val(d.info.dline.y), 0);
    EXPECT_EQ(val(d.info.dline_a.y), 50 * U);
    EXPECT_STREQ(text_of(d.objects.text), "50");
}

TEST_F(DimLinear, TextAndMarkersInsideOrOutsideNarrowDimensions) {
    struct Case {
        const char* name;
        int16_t internal_pos, force_text, force_dim;
        int32_t length;
        int16_t dim_type, text_type;
    } cases[] = {
        {"wide room", 2, 0, 0, 200 * U, 0, 0},
        {"text wider than the room", 2, 0, 0, 3 * U, 1, 1},
        {"gap text fits", 1, 0, 0, 200 * U, 0, 0},
        {"forced text outside", 2, 1, 0, 200 * U, 0, 1},
        {"forced markers outside", 2, 0, 1, 200 * U, 1, 0},
        {"no text", 0, 0, 0, 3 * U, 0, 0},
    };
    for (const Case& c : cases) {
        setup().internal_pos = c.internal_pos;
        setup().force_text_ext = c.force_text;
        setup().force_dim_ext = c.force_dim;
        KRO_LINEAR_DIMENSION d = linear({0, 0}, {c.length, 0}, {0, 20 * U});
        ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK) << c.name;
        EXPECT_EQ(d.info.dim_type, c.dim_type) << c.name;
        EXPECT_EQ(d.info.text_type, c.text_type) << c.name;
        if (c.internal_pos == 0) {
            EXPECT_EQ(d.objects.text, 0) << c.name;
        }
        if (c.text_type == 1) {
            EXPECT_GT(d.info.text_position.x, c.length) << c.name;  // external position 4
        }
    }
}

TEST_F(DimLinear, AGapForTheTextSplitsTheDimensionLine) {
    setup().internal_pos = 1;
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {100 * U, 0}, {0, 20 * U});
    ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK);
    EXPECT_GT(d.objects.dimension_line1, 0);
    EXPECT_GT(d.objects.dimension_line2, 0);
    object_header *a = nullptr, *b = nullptr, *t = nullptr;
    ASSERT_EQ(obj_get(d.objects.dimension_line1, &a), 0);
    ASSERT_EQ(obj_get(d.objects.dimension_line2, &b), 0);
    ASSERT_EQ(obj_get(d.objects.text, &t), 0);
    EXPECT_LE(a->x2, t->x1);
    EXPECT_GE(b->x1, t->x2);
}

// The gap is the text's drawn width and half the text size on either side, whether the
// text is a stroke-font one or a TrueType one measured in its face (whose text is far
// narrower than the stroke font's here, so a gap measured in the stroke font would leave
// the TrueType text standing in a wide hole).
TEST_F(DimLinear, TheGapFitsTheTextAsDrawnInItsFont) {
    struct Case {
        const char* name;
        int16_t text_type;
    } cases[] = {{"stroke font", 0}, {"TrueType face", 1}};
    std::strcpy(setup().truetype_name, "DejaVu Sans");
    setup().internal_pos = 1;
    setup().text_size = 8 * U;
    int32_t widths[2] = {0, 0};
    for (const Case& c : cases) {
        setup().text_type = c.text_type;
        KRO_LINEAR_DIMENSION d = linear({0, 0}, {200 * U, 0}, {0, 20 * U});
        ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK) << c.name;
        object_header *a = nullptr, *b = nullptr, *t = nullptr;
        ASSERT_EQ(obj_get(d.objects.dimension_line1, &a), 0) << c.name;
        ASSERT_EQ(obj_get(d.objects.dimension_line2, &b), 0) << c.name;
        ASSERT_EQ(obj_get(d.objects.text, &t), 0) << c.name;
        const int32_t drawn = t->x2 - t->x1, gap = b->x1 - a->x2;
        widths[c.text_type] = drawn;
        EXPECT_NEAR(gap, drawn + 8 * U, 2) << c.name << ": the text is " << drawn << " wide";
        EXPECT_LE(a->x2, t->x1) << c.name;
        EXPECT_GE(b->x1, t->x2) << c.name;
    }
    EXPECT_GT(std::abs(widths[1] - widths[0]), U) << "the fonts measure alike: the case shows nothing";
}

TEST_F(DimLinear, AContinuousChainSharesExtensionLinesAndMergesItsLine) {
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {100 * U, 0}, {0, 30 * U});
    ASSERT_EQ(KroGenerateDimension(KRO_CONTINUOUS, &d, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(val(cur_krd->dim_chain.mode), 2);  // the line waits for the next dimension
    EXPECT_EQ(d.d_cont_bak.mode, 1);
    EXPECT_EQ(d.objects.dimension_line1, 0);
    // The next one continues from the last, as the recorded macros do it.
    for (int32_t next : {200 * U, 300 * U}) {
        d.info.last_switched = d.info.switched;
        d.info.prevdline = d.info.lastdline;
        d.info.lastdline = d.info.last_switched ? d.info.dline : d.info.dline_a;
        d.info.first_dim = 0;
        d.info.lastext_sid = d.objects.extent_line2;
        d.dim_pts = d.dim_pts_a;
        d.dim_pts_a = {next, 0};
        ASSERT_EQ(KroGenerateDimension(KRO_CONTINUOUS, &d, nullptr, nullptr), KRO_OK);
        EXPECT_EQ(val(d.info.suppress), 11);  // the shared extension line is the last one's
        EXPECT_EQ(d.objects.extent_line1, 0);
        EXPECT_GT(d.objects.extent_line2, 0);
    }
    EXPECT_EQ(val(cur_krd->dim_chain.mode), 2);
    EXPECT_EQ(val(cur_krd->dim_chain.start_pt.x), -static_cast<int32_t>(setup().extens_length));
    EXPECT_EQ(val(cur_krd->dim_chain.end_pt.x), 300 * U + setup().extens_length);
    EXPECT_EQ(objects_of_kind(KIND_TEXT).size(), 3u);
}

// A chain that nobody ends (a macro's) shows its whole merged line after every
// dimension: one line from the chain's start to its end, redrawn longer by the next
// dimension in that dimension's undo step; Undo and Redo of that step swap the two
// lines without complaint.
TEST_F(DimLinear, AChainNobodyEndsShowsItsWholeMergedLine) {
    auto merged_lines = [] {
        std::vector<object_id> out;
        for (object_id id : objects_of_kind(KIND_LINESET)) {
            object_header* h = nullptr;
            if (obj_get(id, &h) == 0 && (h->flags & OBJ_DELETED) == 0 && h->y1 == 30 * U && h->y2 == 30 * U)
                out.push_back(id);
        }
        return out;
    };
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {100 * U, 0}, {0, 30 * U});
    ASSERT_EQ(KroGenerateDimension(KRO_CONTINUOUS, &d, nullptr, nullptr), KRO_OK);
    const int32_t ext = setup().extens_length;
    for (int32_t next : {200 * U, 300 * U, 0}) {
        const std::vector<object_id> lines = merged_lines();
        ASSERT_EQ(lines.size(), 1u);
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(lines[0], &h), 0);
        EXPECT_EQ(val(h->x1), -ext);
        EXPECT_EQ(val(h->x2), d.dim_pts_a.x + ext);
        if (next == 0) break;
        d.info.last_switched = d.info.switched;
        d.info.prevdline = d.info.lastdline;
        d.info.lastdline = d.info.last_switched ? d.info.dline : d.info.dline_a;
        d.info.first_dim = 0;
        d.info.lastext_sid = d.objects.extent_line2;
        d.dim_pts = d.dim_pts_a;
        d.dim_pts_a = {next, 0};
        ASSERT_EQ(KroGenerateDimension(KRO_CONTINUOUS, &d, nullptr, nullptr), KRO_OK);
    }
    // Undo of the last dimension brings the shorter line back; Redo the longer one.
    auto merged_end = [&] {
        const std::vector<object_id> lines = merged_lines();
        EXPECT_EQ(lines.size(), 1u);
        object_header* h = nullptr;
        return lines.size() == 1 && obj_get(lines[0], &h) == 0 ? val(h->x2) : 0;
    };
    const size_t texts = objects_of_kind(KIND_TEXT).size();
    shown_boxes().clear();
    undo_apply();
    EXPECT_EQ(merged_end(), 200 * U + ext);
    EXPECT_EQ(objects_of_kind(KIND_TEXT).size(), texts - 1);
    redo_apply();
    EXPECT_EQ(merged_end(), 300 * U + ext);
    EXPECT_EQ(objects_of_kind(KIND_TEXT).size(), texts);
    EXPECT_TRUE(shown_boxes().empty());
    undo_apply();
    undo_apply();
    EXPECT_EQ(merged_end(), 100 * U + ext);
    redo_apply();
    redo_apply();
    EXPECT_EQ(merged_end(), 300 * U + ext);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(DimLinear, ABaselineChainStaggersAwayFromThePoints) {
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {40 * U, 0}, {0, 30 * U});
    ASSERT_EQ(KroGenerateDimension(KRO_BASELINE, &d, nullptr, nullptr), KRO_OK);
    const int32_t first_line = d.info.dline.y;
    d.info.first_dim = 0;
    d.info.lastext_sid = d.objects.extent_line1;
    d.dim_pts = {0, 0};
    d.dim_pts_a = {90 * U, 0};
    ASSERT_EQ(KroGenerateDimension(KRO_BASELINE, &d, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(val(d.info.dline.y), first_line + setup().stagger_dist);
    EXPECT_STREQ(text_of(d.objects.text), "90");
}

TEST_F(DimLinear, AssociativePartsBecomePrimitivesWithoutIds) {
    cur_settings->assoc_mode = 1;
    KraInit();
    KRO_LINEAR_DIMENSION d = linear({0, 0}, {100 * U, 0}, {0, 20 * U});
    ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(d.objects.extent_line1, 0);
    EXPECT_EQ(d.objects.text, 0);
    EXPECT_EQ(kra_prim_count(), 4);  // two extension lines, the dimension line, the text
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    uint8_t block[512];
    const int32_t size = kra_prim_list_bytes(block, sizeof block);
    int32_t stored_size, count;
    std::memcpy(&stored_size, block, 4);
    std::memcpy(&count, block + 4, 4);
    EXPECT_EQ(stored_size, size);
    EXPECT_EQ(count, 4);
    int16_t code;
    std::memcpy(&code, block + 8, 2);
    EXPECT_EQ(code, 6);  // the text comes first, and leads the texts
    cur_settings->assoc_mode = 0;
}

TEST_F(DimLinear, ARecordedLeaderTextCannotLeaveItsLiteral) {
    KRO_DIM_LTEXT block{};
    std::strcpy(block.text.str, "A\" : KroDeleteAll() : x=\"");
    char quoted[256];
    macro_record_text(block.text.str, quoted, sizeof quoted);
    EXPECT_EQ(std::string(quoted).find("A\" :"), std::string::npos);
    EXPECT_NE(std::string(quoted).find("chr$(34)"), std::string::npos);
}

}  // namespace
