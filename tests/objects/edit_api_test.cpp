// The interface's single-object edits: their refusals leave the drawing as it was,
// join and explode give back the same line, and associative objects keep their aux
// record in step with them through every way of deleting and undeleting.
#include <gtest/gtest.h>

#include <cstring>

#include "../builders/builders_fixture.h"
#include "api/api_attr_edit.h"
#include "api/api_builders.h"
#include "api/api_edit.h"
#include "api/api_settings.h"
#include "core/app_record.h"
#include "display/draw_interface.h"
#include "query/query_interface.h"
#include "store/vertex_layout.h"
#include "store/store.h"
#include "store/transform.h"
#include "core/settings_record.h"
#include <string>
#include "kro_constants.h"

namespace {

class EditApi : public DrawingTest {
protected:
    // The builder is reset before and after each test, so an object left half built cannot pass
    // from one test to another.
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
    }
    void TearDown() override {
        obj_build_reset();
        DrawingTest::TearDown();
    }
};

using points = std::vector<std::array<int32_t, 2>>;

// An id that is not found gives an empty list. Vertex numbers start at 1 and the first failed read
// ends the loop.
points vertices(object_id id) {
    object_header* h = nullptr;
    points out;
    if (obj_get(id, &h) != 0) return out;
    int32_t x, y;
    int16_t pen;
    for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) out.push_back({x, y});
    return out;
}

// Every live object's id, kind and bytes: what "unchanged" means here.
std::vector<std::vector<uint8_t>> snapshot() {
    std::vector<std::vector<uint8_t>> all;
    // The filter and the restart mark must both be set before the walk, or it would not begin at
    // the first object under that filter. The filter is switched off again below so that later
    // walks are not affected.
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 1) == 0) {
        const auto* b = reinterpret_cast<const uint8_t*>(r);
        // The whole record is copied, bytecn bytes from its header, so a later comparison does not
        // depend on what the store holds by then.
        all.emplace_back(b, b + r->bytecn);
    }
    walk_filter_all(0);
    return all;
}

TEST_F(EditApi, RefusalsLeaveTheDrawingUnchanged) {
    const object_id line = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}});
    const object_id other = add_lineset(1, {{0, 50}, {50, 50}});
    const uint8_t radius[4] = {10, 0, 0, 0};
    const object_id circle = add_object(KIND_CIRCLE, 1, 0, 500, 500, radius, 4);
    const object_id gone = add_lineset(1, {{9, 9}, {19, 19}});
    // The deletion comes before the snapshot, so it is part of the state that the refused calls
    // must leave alone.
    ASSERT_EQ(KroEditDelete(gone), KRO_OK);
    const object_id unknown = 77 * 1000000 + 5;
    const auto before = snapshot();
    int32_t ids[4] = {};
    int32_t made = 0;
    // The calls run while this array is filled, from top to bottom and after the snapshot. The
    // loop below only compares their answers. A call that wrongly succeeded would change the
    // drawing for the cases after it.
    struct Case {
        const char* name;
        int32_t got;
    } cases[] = {
        {"draw: bad id", KroEditDraw(unknown, KRO_OBJECT_COLOR)},
        {"draw: deleted", KroEditDraw(gone, KRO_OBJECT_COLOR)},
        {"delete: bad id", KroEditDelete(unknown)},
        {"delete: deleted", KroEditDelete(gone)},
        {"undelete: bad id", KroEditDeleteUndo(unknown)},
        {"undelete: not deleted", KroEditDeleteUndo(line)},
        {"circle: bad id", KroEditCircle(unknown, 5, KRO_OBJECT_COLOR)},
        {"circle: wrong kind", KroEditCircle(line, 5, KRO_OBJECT_COLOR)},
        {"circle: negative radius", KroEditCircle(circle, -1, KRO_OBJECT_COLOR)},
        {"circle: no draw mode", KroEditCircle(circle, 5, 0)},
        {"combine: bad id", KroEditLineCombine(unknown, 2, other, 1, &made)},
        {"combine: deleted", KroEditLineCombine(line, 2, gone, 1, &made)},
        {"combine: wrong kind", KroEditLineCombine(line, 2, circle, 1, &made)},
        {"combine: itself", KroEditLineCombine(line, 2, line, 1, &made)},
        {"explode: bad id", KroEditLineExplode(unknown, ids, 4)},
        {"explode: deleted", KroEditLineExplode(gone, ids, 4)},
        {"explode: wrong kind", KroEditLineExplode(circle, ids, 4)},
        {"layer: no draw mode", KroEditLayer(line, 2, 0)},
        {"layer: no layer", KroEditLayer(line, 256, KRO_OBJECT_COLOR)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, KRO_ERROR) << c.name;
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(shown_boxes().empty());
}

// The edits that record nothing check the draw mode alone: they take what the recorded
// calls take.
TEST(DrawModes, TheCheckTakesWhatTheRecordedWordTakes) {
    char word[24];
    // The two functions are compared with each other over a range of modes, not with a list of
    // good ones. A draw mode added to one of them must be added to the other too.
    for (int mode = -1100; mode <= 1100; ++mode)
        EXPECT_EQ(draw_mode_known(static_cast<int16_t>(mode)),
                  draw_mode_word(static_cast<int16_t>(mode), word, sizeof word))
            << mode;
}

// Zero is the lowest radius taken, as -1 is refused above. The check reads the first byte of the
// stored radius, which was 10.
TEST_F(EditApi, CircleRadiusZeroIsAccepted) {
    const uint8_t radius[4] = {10, 0, 0, 0};
    const object_id circle = add_object(KIND_CIRCLE, 1, 0, 500, 500, radius, 4);
    EXPECT_EQ(KroEditCircle(circle, 0, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(data_of(circle)[0], 0);
}

TEST_F(EditApi, ExplodeAndCombineGiveBackTheLine) {
    // Colour 9 must still be current after the explosion, whatever the edit sets while it makes
    // the pieces.
    KroSetCurColor(9);
    const points line = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const object_id id = add_lineset(1, line);
    // There is room for two ids although the line explodes into three pieces. All three are made,
    // and the array takes only the first two.
    int32_t ids[2] = {};
    ASSERT_EQ(KroEditLineExplode(id, ids, 2), KRO_OK);
    EXPECT_EQ(KroGetCurColor(), 9);
    const auto pieces = objects_of_kind(KIND_LINESET);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(vertices(ids[0]), (points{{0, 0}, {100, 0}}));
    EXPECT_EQ(vertices(ids[1]), (points{{100, 0}, {100, 100}}));
    // The third id was not returned, so it is found by elimination: the piece that matches neither
    // returned id.
    const object_id third = pieces[0] != ids[0] && pieces[0] != ids[1] ? pieces[0]
                            : pieces[1] != ids[0] && pieces[1] != ids[1] ? pieces[1] : pieces[2];

    // The first piece's end 2 to the second's first point, then on to the third.
    int32_t joined = 0, whole = 0;
    ASSERT_EQ(KroEditLineCombine(ids[0], 2, ids[1], 1, &joined), KRO_OK);
    ASSERT_EQ(KroEditLineCombine(joined, 2, third, 1, &whole), KRO_OK);
    // The ends that touch are merged. Two pieces of two points give three vertices, not four, and
    // the third piece brings the line back to its original four.
    EXPECT_EQ(vertices(whole), line);
    // Only the final line set is left, so each combination removes both of its inputs.
    EXPECT_EQ(objects_of_kind(KIND_LINESET), std::vector<object_id>{whole});

    // Joined at their starts: the first is walked backwards.
    const object_id a = add_lineset(1, {{0, 0}, {10, 0}, {20, 0}});
    const object_id b = add_lineset(1, {{0, 5}, {0, 10}, {0, 20}});
    int32_t c = 0;
    // The two starts, (0, 0) and (0, 5), do not touch, so both are kept and three points plus
    // three give six.
    ASSERT_EQ(KroEditLineCombine(a, 1, b, 1, &c), KRO_OK);
    EXPECT_EQ(vertices(c), (points{{20, 0}, {10, 0}, {0, 0}, {0, 5}, {0, 10}, {0, 20}}));
    EXPECT_TRUE(shown_boxes().empty());  // no key prompt of any kind
}

// An associative object's aux record is deleted with it by each delete call and comes
// back with it, so that kr_assoc can read it again.
// The database relation of a keyed line set follows an explosion to its first piece and a
// combination to the joined line set, which carry the key.
struct relation_move {
    std::string key;
    int32_t from, to;
};
// The hook is answered by a free function, so the moves are gathered in this shared list. The test
// clears it before use.
std::vector<relation_move>& relation_moves() {
    static std::vector<relation_move> moves;
    return moves;
}
int16_t record_relation_move(const char* key, int32_t from, int32_t to) {
    relation_moves().push_back({key, from, to});
    return static_cast<int16_t>(KRO_OK);
}

TEST_F(EditApi, ExplodeAndCombineMoveTheKeyedRelation) {
    // The key length has to match the eight characters of KEY00001 that are appended to the record
    // below.
    cur_settings->db_key_length = 8;
    const object_id plain = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}});
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(plain, &h), 0);
    // A keyed object is made by hand from a plain one: copy its bytes, append the key, correct the
    // length, set the flag, then commit the record in place of the original.
    std::vector<uint8_t> record(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    for (const char c : std::string("KEY00001")) record.push_back(static_cast<uint8_t>(c));
    // The header pointer is taken only after the last push_back, since growing the vector can move
    // its bytes.
    auto* r = reinterpret_cast<object_header*>(record.data());
    // The stored length must include the appended key, 8 bytes more than the plain record.
    r->bytecn = static_cast<int16_t>(record.size());
    r->app_flags = static_cast<int16_t>(r->app_flags | APP_DB_KEY);
    const object_id keyed = obj_commit_rebuilt(plain, record);
    ASSERT_GT(keyed, 0);

    const auto kept = store_key_relation_moved.answer_by;
    // The hook is put in place after the keyed record is committed, so only the two edits below
    // are recorded. The earlier answer is put back at the end.
    store_key_relation_moved.answer_by = record_relation_move;
    relation_moves().clear();
    // An object without the key flag gives an empty string, which is how a piece with no key is
    // recognised. The zeroed buffer ends the copied key.
    auto key_of = [](object_id id) {
        object_header* o = nullptr;
        char key[256] = {};
        if (obj_get(id, &o) != 0 || !(o->app_flags & APP_DB_KEY)) return std::string();
        obj_db_key_copy(o, key);
        return std::string(key);
    };
    int32_t ids[2] = {};
    ASSERT_EQ(KroEditLineExplode(keyed, ids, 2), KRO_OK);
    EXPECT_EQ(key_of(ids[0]), "KEY00001");
    EXPECT_EQ(key_of(ids[1]), "");
    EXPECT_EQ(vertices(ids[0]), (points{{0, 0}, {100, 0}}));
    ASSERT_EQ(relation_moves().size(), 1u);
    // The relation moves once for each edit, from the id that carried the key to the id that
    // carries it now: keyed to ids[0], then ids[0] to joined.
    EXPECT_EQ(relation_moves()[0].from, keyed);
    EXPECT_EQ(relation_moves()[0].to, ids[0]);

    int32_t joined = 0;
    ASSERT_EQ(KroEditLineCombine(ids[0], 2, ids[1], 1, &joined), KRO_OK);
    EXPECT_EQ(key_of(joined), "KEY00001");
    EXPECT_EQ(vertices(joined), (points{{0, 0}, {100, 0}, {100, 100}}));
    ASSERT_EQ(relation_moves().size(), 2u);
    EXPECT_EQ(relation_moves()[1].from, ids[0]);
    EXPECT_EQ(relation_moves()[1].to, joined);
    store_key_relation_moved.answer_by = kept;
}

TEST_F(EditApi, AssociativeObjectsKeepTheirAuxRecordInStep) {
    const uint8_t aux_body[8] = {};
    const object_id aux = add_object(KIND_AUX_DATA, 1, 0, 0, 0, aux_body, 8);
    ASSERT_GT(aux, 0);
    uint8_t body[8] = {};
    // The associative object holds the id of its aux record in bytes 4 to 7 of its body. That link
    // lets a call given only the dimension's id reach the aux record as well.
    std::memcpy(body + 4, &aux, 4);
    const object_id dim = add_object(KIND_ASSOC, 1, 0, 100, 100, body, 8);
    ASSERT_GT(dim, 0);
    // Mode 4 is used here to ask for the flag, and an answer other than 0 means deleted.
    auto deleted = [](object_id id) { return obj_set_flag(id, OBJ_DELETED, 4) != 0; };

    ASSERT_EQ(KroEditDelete(dim), KRO_OK);
    EXPECT_TRUE(deleted(dim));
    EXPECT_TRUE(deleted(aux));
    // Besides checking the undelete, this brings the pair back to life so that the delete of the
    // newest object has them to work on.
    ASSERT_EQ(KroEditDeleteUndo(dim), KRO_OK);
    EXPECT_FALSE(deleted(dim));
    EXPECT_FALSE(deleted(aux));

    // The newest object is the associative one.
    ASSERT_EQ(KroEditDeleteLast(), KRO_OK);
    EXPECT_TRUE(deleted(dim));
    EXPECT_TRUE(deleted(aux));
    ASSERT_EQ(KroEditDeleteUndo(dim), KRO_OK);
    EXPECT_FALSE(deleted(aux));
}

}  // namespace

namespace {

// A quarter arc about the origin from (10, 0) to (0, 10), and other arcs by their ends.
object_id add_arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    // The centre is stored as the object's own point, while the radius and the two ends go into
    // the body.
    const arc_data a{r, sx, sy, ex, ey};
    uint8_t body[sizeof(arc_data)];
    arc_data_write(a, body);
    return add_object(KIND_ARC, 1, 0, cx, cy, body, sizeof body);
}

TEST_F(EditApi, ArcRadiusMovesTheEndsAlongTheirRays) {
    // Each end is scaled by the new radius over the old one and cut toward zero. In the last case
    // 60 * 33 / 100 is 19.8 and 80 * 33 / 100 is 26.4, giving (19, 26), and the other end mirrors
    // it at -19.
    struct Case {
        int32_t r, sx, sy, ex, ey, radius;
        KRO_DD_POINT start, end;
    } cases[] = {
        {10, 10, 0, 0, 10, 20, {20, 0}, {0, 20}},      // doubled
        {10, 10, 0, -7, 7, 5, {5, 0}, {-3, 3}},        // halved: -3.5 truncates toward zero
        {100, 60, 80, -60, 80, 33, {19, 26}, {-19, 26}},
    };
    for (const Case& c : cases) {
        const object_id arc = add_arc(0, 0, c.r, c.sx, c.sy, c.ex, c.ey);
        KRO_DD_POINT start{}, end{};
        ASSERT_EQ(KroEditArc(arc, &start, &end, c.radius, KRO_OBJECT_COLOR), KRO_OK);
        EXPECT_EQ(start.x, c.start.x);
        EXPECT_EQ(start.y, c.start.y);
        EXPECT_EQ(end.x, c.end.x);
        EXPECT_EQ(end.y, c.end.y);
        // The stored record is read back too, so the ends handed to the caller and those kept in
        // the drawing must agree.
        const arc_data stored = arc_data_read(data_of(arc).data());
        EXPECT_EQ(stored.radius, c.radius);
        EXPECT_EQ(stored.start_x, c.start.x);
        EXPECT_EQ(stored.end_y, c.end.y);
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(arc, &h), 0);
        EXPECT_LE(h->y2, c.radius);  // the extents are measured again
        EXPECT_GE(h->y2, std::max(c.start.y, c.end.y));
    }

    const object_id arc = add_arc(0, 0, 10, 10, 0, 0, 10);
    const object_id line = add_lineset(1, {{0, 0}, {5, 5}});
    const auto before = snapshot();
    // The ends start at -1, a value no accepted case gives, to show that a refused call does not
    // write them.
    KRO_DD_POINT s{-1, -1}, e{-1, -1};
    EXPECT_EQ(KroEditArc(arc, &s, &e, 0, KRO_OBJECT_COLOR), KRO_ERROR);  // below 1
    EXPECT_EQ(KroEditArc(arc, &s, &e, 20, 0), KRO_ERROR);                // no draw mode
    EXPECT_EQ(KroEditArc(line, &s, &e, 20, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(KroEditArc(77 * 1000000 + 5, &s, &e, 20, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(s.x, -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EditApi, QueryTextsRefuseBadArguments) {
    const object_id line = add_lineset(1, {{0, 0}, {5, 5}});
    // The calls have an id of 0 or a buffer size of 0 or -1. In each case the buffer must keep its
    // text, and no box may be shown.
    char text[64] = "unchanged";
    EXPECT_EQ(KroQueryObject(0, text, sizeof text), KRO_ERROR);
    EXPECT_EQ(KroQueryObject(line, text, 0), KRO_ERROR);
    EXPECT_EQ(KroQuerySize(0, text, sizeof text), KRO_ERROR);
    EXPECT_EQ(KroQuerySize(line, text, -1), KRO_ERROR);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_TRUE(shown_boxes().empty());
}

}  // namespace
