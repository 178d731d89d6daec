// The attribute edits of one object and of a list: kinds that take a field, unchanged
// values, instances passed over, and the layer change that takes a new id.
#include "../undo/undo_fixture.h"
#include "api/api_attr_edit.h"
#include "edit/undo_replay.h"
#include "store/osl.h"

namespace {

using AttrEdit = UndoTest;

// The results are narrowed to int16_t once here, so that the tables and checks below compare them
// as the same type as the answers they hold.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kWarning = static_cast<int16_t>(KRO_WARNING);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Empties the drawing's own selection and refills it, then returns that same list. There is one
// list behind every call, so a list obtained earlier changes its content when this runs again.
osl* list_of(const std::vector<object_id>& ids) {
    osl* list = cur_krd->selection;
    osl_clear(list);
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(list, &item, 1);
    }
    return list;
}

object_id add_instance() {
    // The body is 40 bytes: two doubles of 1.0 in the first 16, and zeros in the other 24.
    std::vector<uint8_t> body(40, 0);
    const double one = 1.0;
    std::memcpy(body.data(), &one, 8);
    std::memcpy(body.data() + 8, &one, 8);
    return add_object(KIND_SYMBOL, 1, 0, 0, 0, body.data(), static_cast<int>(body.size()));
}

}  // namespace

TEST_F(AttrEdit, SingleEditsAnswerByKindAndValue) {
    const object_id line = add_line(1, 0, 0, 10, 0);
    const object_id node = add_node(1, 5, 5);
    const object_id arc_like = add_circle(1, 0, 0, 5);
    const object_id symbol = add_instance();
    struct Case {
        const char* name;
        int16_t got, want;
    };
    // The edits run while this table is being built, from the top row down, and they share four
    // objects. The order therefore matters: the second row answers with a warning because the
    // first has already set style 3. The loop afterwards compares stored answers and edits
    // nothing.
    const Case cases[] = {
        {"style on a line", KroEditStyle(line, 3), kOk},
        {"the same style again", KroEditStyle(line, 3), kWarning},
        {"style on a node", KroEditStyle(node, 3), kWarning},
        {"style out of range", KroEditStyle(line, 16), kError},
        {"weight on a line", KroEditWeight(line, 5), kOk},
        {"weight 128", KroEditWeight(line, 128), kError},
        {"colour on a node", KroEditColor(node, 9), kOk},
        {"colour 0", KroEditColor(node, 0), kError},
        {"colour on an instance", KroEditColor(symbol, 9), kWarning},
        {"area fill on a circle", KroEditAreaFill(arc_like, static_cast<int16_t>(KRO_YES)), kOk},
        {"area fill on a node", KroEditAreaFill(node, static_cast<int16_t>(KRO_YES)), kError},
        {"area fill neither yes nor no", KroEditAreaFill(arc_like, 7), kError},
        {"kind word", KroEditKind(node, 21), kOk},
        {"no such object", KroEditColor(999999, 3), kError},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    // The refused values must leave no trace: style is still 3 after the attempt with 16, weight
    // still 5 after 128, and the node's colour still 9 after 0.
    EXPECT_EQ(rec(line)->style, 3);
    EXPECT_EQ(rec(line)->weight, 5);
    EXPECT_EQ(rec(node)->color, 9);
    EXPECT_EQ(rec(node)->style, 0);
    int16_t answer = 0;
    EXPECT_EQ(KroQueryAreaFill(arc_like, &answer), kOk);
    EXPECT_EQ(answer, static_cast<int16_t>(KRO_YES));
    EXPECT_EQ(KroQueryKind(node, &answer), kOk);
    EXPECT_EQ(answer, 21);
    // The same kind word again writes no undo record.
    const int16_t fill = undo_buf()->record_fill;
    // A repeated kind word answers OK, where a repeated style answers with a warning. The answer
    // cannot show that nothing was written, so the fill of the undo buffer is compared instead.
    EXPECT_EQ(KroEditKind(node, 21), kOk);
    EXPECT_EQ(undo_buf()->record_fill, fill);
}

TEST_F(AttrEdit, ListEditsPassInstancesAndKindsOverAndFillArcs) {
    const object_id line = add_line(1, 0, 0, 10, 0);
    const object_id symbol = add_instance();
    // A list holding nothing but an instance gives a warning. One line beside it is enough for OK,
    // and the instance still keeps its colour.
    EXPECT_EQ(KroObjColor(list_of({symbol}), 5), kWarning);
    EXPECT_EQ(KroObjColor(list_of({symbol, line}), 5), kOk);
    EXPECT_EQ(rec(line)->color, 5);
    EXPECT_NE(rec(symbol)->color, 5);

    // The five values are the radius, then the start and the end as offsets from the centre:
    // radius 10, from (10,0) to (0,10), a quarter turn.
    const int32_t arc_body[5] = {10, 10, 0, 0, 10};
    const object_id arc = add_object(KIND_ARC, 1, 0, 0, 0, arc_body, sizeof arc_body);
    // The single edit refuses an arc, but the list edit accepts the same arc and marks the fill in
    // spare2.
    EXPECT_EQ(KroEditAreaFill(arc, static_cast<int16_t>(KRO_YES)), kError);
    EXPECT_EQ(KroObjAreaFill(list_of({arc}), static_cast<int16_t>(KRO_YES)), kOk);
    EXPECT_EQ(rec(arc)->spare2, 1);
    EXPECT_EQ(KroObjKind(list_of({arc}), -1), kError);
    EXPECT_EQ(KroObjStyle(list_of({line, arc}), 2, static_cast<int16_t>(KRO_OBJECT_COLOR)), kOk);
    EXPECT_EQ(rec(arc)->style, 2);
    // The list edit is one undo step: a single call takes the style back on both the line and the
    // arc.
    undo_apply();
    EXPECT_EQ(rec(arc)->style, 0);
    EXPECT_EQ(rec(line)->style, 0);
}

TEST_F(AttrEdit, ALayerChangeCopiesTheObjectAndUndoBringsTheOldOneBack) {
    const object_id line = add_line(1, 0, 0, 10, 0);
    osl* list = list_of({line});
    // The line already lies on layer 1, hence the warning, and 256 is refused. Neither call may
    // replace the object, because the list edit that follows still works on the line's first id.
    EXPECT_EQ(KroEditLayer(line, 1, static_cast<int16_t>(KRO_OBJECT_COLOR)), kWarning);
    EXPECT_EQ(KroEditLayer(line, 256, static_cast<int16_t>(KRO_OBJECT_COLOR)), kError);
    EXPECT_EQ(KroObjLayer(list, 3, static_cast<int16_t>(KRO_OBJECT_COLOR)), kOk);
    ASSERT_EQ(list->count, 1);
    int32_t now = 0;
    int16_t vertices = 0;
    // KroObjLayer returns a status and not the new id, so the id is read back from the list, whose
    // entry must now name the copy.
    osl_scan_reset(list);
    osl_scan_next(list, &now, &vertices);
    EXPECT_NE(now, line);
    EXPECT_EQ(rec(now)->layer, 3);
    // The old record is marked deleted but stays readable by its id, which is what lets undo
    // restore it under that id.
    EXPECT_TRUE(rec(line)->flags & OBJ_DELETED);
    undo_apply();
    EXPECT_FALSE(rec(line)->flags & OBJ_DELETED);
    EXPECT_EQ(rec(line)->layer, 1);
}

// A keyed object whose database relation cannot be moved to its copy: the conflict is
// reported and the layer change stands, the copy keeps the key, and nothing is lost:
// undo brings the old keyed object back.
TEST_F(AttrEdit, ALayerChangeOfAKeyedObjectWhoseRelationStaysLosesNothing) {
    const object_id line = add_line(1, 0, 0, 10, 0);
    rec(line)->app_flags |= APP_DB_KEY;
    osl* list = list_of({line});
    // Emptied first, so that entry 0 below is a message from this layer change.
    shown_boxes().clear();
    EXPECT_EQ(KroEditLayer(line, 3, static_cast<int16_t>(KRO_OBJECT_COLOR)), kOk);
    ASSERT_FALSE(shown_boxes().empty());
    EXPECT_EQ(shown_boxes()[0], "Database relation conflict, please post");
    int32_t copy = 0;
    int16_t vertices = 0;
    osl_scan_reset(list);
    osl_scan_next(list, &copy, &vertices);
    // Stops the test if the list still names the old object, since the checks on the copy would
    // then read the old record.
    ASSERT_NE(copy, line);
    EXPECT_EQ(rec(copy)->layer, 3);
    EXPECT_TRUE(rec(copy)->app_flags & APP_DB_KEY);
    EXPECT_TRUE(rec(line)->flags & OBJ_DELETED);
    undo_apply();
    EXPECT_FALSE(rec(line)->flags & OBJ_DELETED);
    EXPECT_TRUE(rec(line)->app_flags & APP_DB_KEY);
    EXPECT_EQ(rec(line)->layer, 1);
}
