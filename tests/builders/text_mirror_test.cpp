// Mirroring of stroke-font texts: new angle and insertion point, upright reading, the
// angle snap of the mirror copy, refusals outside the world, and the normalising of
// texts turned over or mirrored by an instance.
#include <string>

#include "builders_fixture.h"
#include "geometry/geo2d.h"
#include "store/text_mirror.h"
#include "kro_constants.h"

namespace {

struct Box {
    int32_t x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x1 << ", " << b.y1 << " .. " << b.x2 << ", " << b.y2 << "]";
}

struct TextSpec {
    int32_t x, y, size;
    int16_t angle, width, vjust;
    const char* text;
};

int16_t angle_of(const object_header* t) { return get_le16(obj_data(t) + 6); }
int16_t width_of(const object_header* t) { return get_le16(obj_data(t) + 8); }
int32_t size_of(const object_header* t) { return get_le32(obj_data(t)); }
Box box_of(const object_header* t) { return {t->x1, t->y1, t->x2, t->y2}; }

}  // namespace

class TextMirror : public BuilderTest {
protected:
    // A left-justified text record; its extents come from the measuring.
    object_header* add_text(const TextSpec& s) {
        const std::vector<uint8_t> data = Bytes()
                                              .i32(s.size)
                                              .i16(0)        // spacing
                                              .i16(s.angle)
                                              .i16(s.width)
                                              .i16(4)        // left
                                              .i16(s.vjust)
                                              .i16(0)        // font slot
                                              .i16(45)       // upright
                                              .get();
        std::vector<uint8_t> bytes = data;
        bytes.insert(bytes.end(), s.text, s.text + std::strlen(s.text) + 1);
        const object_id id = add_object(KIND_TEXT, 1, 0, s.x, s.y, bytes.data(), static_cast<int>(bytes.size()));
        return record_of(id);
    }
};

TEST_F(TextMirror, ATextLandsOnItsMirrorImageReadingUpright) {
    const int32_t o[2] = {0, 0}, up[2] = {0, 10}, right[2] = {10, 0};
    struct Case {
        const char* what;
        TextSpec text;
        const int32_t *a, *b;
        int16_t angle;
        int32_t x, y;
        Box box;
    } cases[] = {
        // About the y axis the text would run backwards at 180 degrees: it is turned
        // upright again and moved so that it covers the mirrored box [-130, -100].
        {"vertical line, standing on the baseline", {100, 0, 10, 0, 100, 2, "ABC"}, o, up, 0, -130, 0,
         {-130, 0, -100, 10}},
        {"vertical line, hanging from the top", {100, 10, 10, 0, 100, 1, "ABC"}, o, up, 0, -130, 10,
         {-130, 0, -100, 10}},
        {"vertical line, middle", {100, 5, 10, 0, 100, 3, "ABC"}, o, up, 0, -130, 5, {-130, 0, -100, 10}},
        // About the x axis the angle stays and the text drops below the line.
        {"horizontal line", {100, 20, 10, 0, 100, 2, "ABC"}, o, right, 0, 100, -30, {100, -30, 130, -20}},
        // A turned text about the y axis: 30 degrees becomes 150, upside down, so 330.
        {"turned text", {0, 0, 10, 300, 100, 2, "A"}, o, up, 3300, -9, 4, {-9, -1, 5, 13}},
    };
    for (const Case& c : cases) {
        object_header* t = add_text(c.text);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(text_mirror_line(t, c.a, c.b, 1), 0) << c.what;
        EXPECT_EQ(angle_of(t), c.angle) << c.what;
        EXPECT_EQ(t->pos_x, c.x) << c.what;
        EXPECT_EQ(t->pos_y, c.y) << c.what;
        EXPECT_EQ(box_of(t), c.box) << c.what;
    }
}

TEST_F(TextMirror, AnObliqueLineTurnsTheTextByTwiceItsAngle) {
    // A line just over 30 degrees: a text at angle 0 turns to 60 degrees and stays.
    object_header* t = add_text({100, 0, 10, 0, 100, 2, "AB"});
    const Box before = box_of(t);
    const int32_t a[2] = {0, 0}, b[2] = {1732, 1000};
    ASSERT_EQ(text_mirror_line(t, a, b, 1), 0);
    EXPECT_EQ(angle_of(t), 600);
    // The new box is the mirror image of the old one, give or take the truncation.
    int32_t corners[4][2] = {{before.x1, before.y1}, {before.x2, before.y1}, {before.x1, before.y2},
                             {before.x2, before.y2}};
    Box image{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (auto& p : corners) {
        ASSERT_EQ(geo_mirror_point(p, a, b), 0);
        image = {std::min(image.x1, p[0]), std::min(image.y1, p[1]), std::max(image.x2, p[0]),
                 std::max(image.y2, p[1])};
    }
    const Box got = box_of(t);
    EXPECT_NEAR(got.x1, image.x1, 2);
    EXPECT_NEAR(got.y1, image.y1, 2);
    EXPECT_NEAR(got.x2, image.x2, 2);
    EXPECT_NEAR(got.y2, image.y2, 2);
}

TEST_F(TextMirror, TheMirrorCopySnapsTheLineToTheAngleSnap) {
    // A line just over 47 degrees and a text at 10 degrees: 2 x 47 - 10 = 84 degrees,
    // or 2 x 45 - 10 = 80 when the line is snapped to 15 degree steps.
    const int32_t a[2] = {0, 0}, b[2] = {1000, 1073};
    struct Case {
        int16_t command, snap, mode, angle;
    } cases[] = {
        {IDM_COPY_MIRROR, 150, 1, 800},
        {IDM_COPY_MIRROR, 150, 0, 840},   // mode 0: no snap
        {IDM_COPY_MIRROR, 0, 1, 840},     // no angle snap set
        {IDM_COPY_MIRROR + 1, 150, 1, 840},  // another command
    };
    for (const Case& c : cases) {
        app->current_command = c.command;
        cur_settings->snap_angle = c.snap;
        object_header* t = add_text({0, 0, 10, 100, 100, 2, "A"});
        ASSERT_EQ(text_mirror_line(t, a, b, c.mode), 0);
        EXPECT_EQ(angle_of(t), c.angle) << c.command << " " << c.snap << " " << c.mode;
    }
    app->current_command = 0;
}

TEST_F(TextMirror, AnImageOutsideTheWorldLeavesTheTextWhereItWas) {
    object_header* t = add_text({900000000, 0, 10, 300, 100, 2, "A"});
    const Box before = box_of(t);
    const int32_t a[2] = {-100000000, 0}, b[2] = {-100000000, 10};
    EXPECT_EQ(text_mirror_line(t, a, b, 1), kGeoFail);
    EXPECT_EQ(angle_of(t), 300);
    EXPECT_EQ(t->pos_x, 900000000);
    EXPECT_EQ(box_of(t), before);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Error in mirroring");

    int32_t p[2] = {900000000, 5};
    EXPECT_EQ(geo_mirror_point(p, a, b), kGeoFail);
    EXPECT_EQ(p[0], 900000000);
    p[0] = 50;
    EXPECT_EQ(geo_mirror_point(p, a, b), 0);
    EXPECT_EQ(p[0], -200000050);
    EXPECT_EQ(p[1], 5);
}

TEST_F(TextMirror, TextsTurnedOverOrMirroredByAnInstanceAreMadeReadable) {
    struct Case {
        const char* what;
        TextSpec text;
        int16_t angle, width;
        int32_t size, x, y;
        Box box;
    } cases[] = {
        {"upright: nothing changes", {100, 0, 10, 300, 100, 2, "AB"}, 300, 100, 10, 100, 0, {95, 0, 117, 19}},
        {"turned over: half a turn", {100, 0, -10, 300, 100, 2, "AB"}, 2100, 100, 10, 100, 0, {83, -19, 105, 0}},
        {"turned over past 360", {100, 0, -10, 2000, 100, 2, "AB"}, 200, 100, 10, 100, 0, {97, 0, 119, 16}},
        // Drawn with a negative width the text ran leftwards from (100, 0): mirrored back
        // about the line across its baseline it starts at 70 and covers the same place.
        {"mirrored left to right", {100, 0, 10, 0, -100, 2, "ABC"}, 0, 100, 10, 70, 0, {70, 0, 100, 10}},
        {"zero size is left alone", {100, 0, 0, 300, 100, 2, "AB"}, 300, 100, 0, 100, 0, {100, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        object_header* t = add_text(c.text);
        ASSERT_EQ(text_record_mirror(t, 1), 0) << c.what;
        EXPECT_EQ(angle_of(t), c.angle) << c.what;
        EXPECT_EQ(width_of(t), c.width) << c.what;
        EXPECT_EQ(size_of(t), c.size) << c.what;
        EXPECT_EQ(t->pos_x, c.x) << c.what;
        EXPECT_EQ(t->pos_y, c.y) << c.what;
        EXPECT_EQ(box_of(t), c.box) << c.what;
    }
}
