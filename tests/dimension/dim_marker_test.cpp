// Dimension markers drawn as symbol instances: the program's own marker files, their
// loading from the symbol folders, turning at the second end, and a missing marker.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "edit/undo_replay.h"
#include "dimension/dimension.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "marker_library.h"
#include "store/undo.h"

namespace {

template <class T>
T val(T v) {
    return v;
}

constexpr int32_t U = 1024;

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DimMarker : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_settings->unit_display = 0;
        cur_krd->dim_setup.text_decimals = 0;
        // Layer 0 takes no objects: the markers, and the probe that measures them, go on
        // the setup's layer.
        cur_settings->active_layer = 0;
        // No symbol folder holds a marker: they come from the program's own.
        str_copy_n(app->program_folder, KR_PROGRAM_DIR, sizeof app->program_folder);
        for (char* folder : app->symbol_folders) str_copy_n(folder, work_.c_str(), kPathSize);
    }
    void TearDown() override {
        obj_build_reset();
        UndoTest::TearDown();
    }
    static double rotation_of(object_id id) {
        const std::vector<uint8_t> d = data_of(id);
        double a = 0;
        if (d.size() >= 32) std::memcpy(&a, d.data() + 24, 8);
        return a;
    }
};

// The marker files in data/ are what the symbol writer makes of the two drawings.
TEST_F(DimMarker, TheProgramsMarkersAreWhatTheWriterMakes) {
    ASSERT_EQ(marker_library::write(work_.c_str()), 0);
    for (const char* name : marker_library::kFiles) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> written = file_bytes(work_ + "/" + name);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(file_bytes(std::string(KR_SOURCE_DIR) + "/data/SYMBOLS/" + name), written);
    }
}

// Each end of a dimension line gets its marker; an arrow, whose body lies along +x from
// its tip, is turned round at the second end; a missing marker leaves the dimension
// without markers but made; markers go with the dimension in one undo step.
TEST_F(DimMarker, MarkersStandAtBothEndsOfTheLine) {
    struct Case {
        const char* marker;
        bool placed;
        double second_turn;
    } cases[] = {
        {"ARROW.SYM", true, 180},
        {"SLASH.SYM", true, 0},
        {"NULL", false, 0},
        {"NOSUCH.SYM", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        std::strcpy(cur_krd->dim_setup.marker_symbol, c.marker);
        cur_krd->dim_marker_master = 0;
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {0, 0};
        d.dim_pts_a = {200 * U, 0};
        d.dim_pts_b = {0, 40 * U};
        d.info.first_dim = 1;
        ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK);
        const int32_t first = d.objects.symbol_1, second = d.objects.symbol_2;
        if (!c.placed) {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 0);
            EXPECT_TRUE(objects_of_kind(KIND_SYMBOL).empty());
            continue;
        }
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(first, &h), 0);
        EXPECT_EQ(val(h->type), KIND_SYMBOL);
        EXPECT_EQ(val(h->pos_x), 0);
        EXPECT_EQ(val(h->pos_y), 40 * U);
        EXPECT_EQ(val(h->layer), val(cur_krd->dim_setup.dimens_layer));
        ASSERT_EQ(obj_get(second, &h), 0);
        EXPECT_EQ(val(h->pos_x), 200 * U);
        // Turned or not, the marker lies inside the line.
        EXPECT_LE(val(h->x2), 200 * U + 4 * U);
        EXPECT_DOUBLE_EQ(rotation_of(first), 0);
        EXPECT_DOUBLE_EQ(rotation_of(second), c.second_turn);
        // The one temporary instance that measured the marker is gone.
        EXPECT_EQ(objects_of_kind(KIND_SYMBOL).size(), 2u);
        undo_apply();
        EXPECT_TRUE(objects_of_kind(KIND_SYMBOL).empty());
        EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    }
}

}  // namespace
