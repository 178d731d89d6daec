// The interface's list edits: every object of the list goes through the single edit of
// its kind, inside one undo group; a failing object makes the result KRO_ERROR while the
// others are still edited.
#include "api/api_list_edits.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "api/api_moves.h"
#include "api/api_record.h"
#include "core/app_record.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/recording.h"
#include "core/wait_cursor.h"
#include "display/draw_interface.h"
#include "display/draw_lists.h"
#include "display/redraw.h"
#include "input/osl_ops.h"
#include "kro_constants.h"
#include "store/assoc_records.h"
#include "store/object_queries.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/transform.h"
#include "store/undo.h"
#include "store/instance_expand.h"

namespace {

// Applies move, rotate, scale and duplicate to a whole selection list. An edit resolves the list
// (null means the current selection) and checks the draw mode before it changes anything, then
// opens a list_frame, snapshots the object ids with api_entries_of and passes them on to the edit
// for single objects. Leaving the frame closes the undo group and resumes recording, and only then
// is the list call itself recorded. objects_dup_2d copies plain objects first, so that associative
// ones can be tied to the copies.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kErase = static_cast<int16_t>(KRO_ERASE);

osl* resolved(osl* list) { return list != nullptr ? list : osl_current_selection(); }

// Null for an unknown id and for a deleted object alike, so the callers need one test for both.
object_header* live(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 && !(h->flags & OBJ_DELETED) ? h : nullptr;
}

// Recording paused for the nested edits, and the undo group closed, on every path.
struct list_frame {
    int16_t saved = 0;
    list_frame() {
        macro_record_pause(&saved);
        undo_begin_group();
    }
    ~list_frame() {
        undo_end_group();
        macro_record_resume(saved);
    }
};

// The associative update pass runs once at the end of a list edit.
struct deferred_update {
    // The value found on entry: only the outermost deferral, which found 0, runs the update, so an
    // inner one does not run it early. Declare it after list_frame: it is then destroyed first,
    // and the update falls inside the undo group while recording is still paused.
    int16_t before;
    deferred_update() : before(assoc_update_deferred) { assoc_update_deferred = 1; }
    ~deferred_update() {
        assoc_update_deferred = before;
        if (before == 0) assoc_update_modified();
    }
};

bool has_attached(int32_t id) {
    const object_header* h = live(id);
    return h != nullptr && (h->app_flags & APP_ATTRIBUTES) != 0;
}

}  // namespace

// Turns a draw mode into a palette number; a mode that is none of the named ones is taken as the
// colour itself. The list highlight is one below the highlight colour but not under 2: with 5 it
// is 4, with 2 it stays 2.
int api_palette_of(int16_t mode) {
    const int highlight = app != nullptr ? app->highlight_color : 2;
    switch (mode) {
        case KRO_ERASE: return 0;
        case KRO_HIGHLIGHT: return highlight;
        case KRO_OBJECT_COLOR: return -1;
        case KRO_OSLHIGHLIGHT: return highlight - 1 <= 1 ? 2 : highlight - 1;
        default: return mode;
    }
}

// Copies the ids out, so that an edit may change the list while its caller walks the result; a
// null list with no selection gives two empty vectors.
api_list_entries api_entries_of(osl* list) {
    api_list_entries out;
    list = resolved(list);
    if (list == nullptr) return out;
    out.whole.reserve(static_cast<size_t>(list->count));
    // Runs over capacity, not count, since free slots may lie between used ones.
    for (int32_t i = 0; i < list->capacity; ++i) {
        const osl_entry& e = list->entries[i];
        if (e.id == kOslFree || e.id == 0) continue;
        (e.vcount == 0 ? out.whole : out.with_vertices).push_back(e.id);
    }
    return out;
}

extern "C" {

int16_t KroObjMove(osl* list, int32_t dx, int32_t dy, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    int16_t result = kOk;
    bool redraw = false;
    {
        list_frame frame;
        // Erased while the objects still stand at their old places; after the move the old image
        // could no longer be found from them.
        KroObjDraw(list, kErase);
        deferred_update deferred;
        // Vertex entries first, while the scan gives each its run of selected vertices;
        // the rebuilt line sets leave the list afterwards.
        std::vector<int32_t> moved_vertices;
        osl_each_entry(list, [&](osl* l, int32_t id, int16_t vcount) {
            if (vcount <= 0) return true;
            if (has_attached(id)) redraw = true;
            const int32_t now = osl_move_lineset_vertices(l, id, vcount, dx, dy);
            KroEditDraw(now, mode);
            // A list the drawing does not keep still names the old line set.
            moved_vertices.push_back(id);
            // The rebuilt line set may carry a new id; both ids are then removed, so neither the
            // old one nor the new one stays in the list.
            if (now != id) moved_vertices.push_back(now);
            return true;
        });
        // Removed only after the scan, which would otherwise run over a list that shrinks under
        // it.
        for (int32_t id : moved_vertices) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslRm(list, &item);
        }
        for (int32_t id : api_entries_of(list).whole) {
            if (has_attached(id)) redraw = true;
            if (edit_move_2d(id, dx, dy, mode, false) != kOk) result = kError;
        }
    }
    // Outside the block, so the deferred associative update is done before the views are drawn.
    if (redraw) redraw_views(1);
    api_record_call(12275, 12276, 516, {dx, dy, word});
    return result;
}

// Moves whole entries only; those with selected vertices are passed over without an error.
int16_t KroObj3DMove(osl* list, int32_t dx, int32_t dy, int32_t dz, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    int16_t result = kOk;
    {
        list_frame frame;
        deferred_update deferred;
        for (int32_t id : api_entries_of(list).whole)
            if (KroEdit3DMove(id, dx, dy, dz, mode) != kOk) result = kError;
    }
    // Recorded even when some objects failed, and after the frame, because recording is paused
    // inside it.
    api_record_call(12275, 12277, 517, {dx, dy, dz, word});
    return result;
}

int16_t KroObjRotate(osl* list, const KRO_DD_POINT* centre, double angle, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || centre == nullptr || !draw_mode_word(mode, word, sizeof word) || !std::isfinite(angle))
        return kError;
    angle = xf_normalise_angle(angle);
    int16_t result = kOk;
    // Begun after the argument checks, so that no early return leaves the wait cursor on.
    cursor_wait_begin();
    {
        list_frame frame;
        deferred_update deferred;
        for (int32_t id : api_entries_of(list).whole) {
            // A break keeps the objects turned so far and does not by itself make the result an
            // error; the call is still recorded.
            if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) break;
            if (KroEditRotate(id, centre, angle, mode) == KRO_ERROR) result = kError;
        }
    }
    cursor_wait_end();
    if (macro_rec.recording) {
        api_record_comment(12271);
        api_record_comment(12272);
        api_record_point(0, *centre);
        api_record_line(514, {angle, word});
    }
    return result;
}

int16_t KroObj3DRotate(osl* list, const KRO_DDD_POINT* base, double angle, int16_t axis, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || base == nullptr || !draw_mode_word(mode, word, sizeof word) || axis < 0 || axis > 2 ||
        !std::isfinite(angle))
        return kError;
    angle = xf_normalise_angle(angle);
    double angles[3] = {0.0, 0.0, 0.0};
    // The other two stay 0: axis 1 with 90 gives {0, 90, 0}. The range check above keeps the index
    // inside the array.
    angles[axis] = angle;
    int16_t result = kOk;
    {
        list_frame frame;
        deferred_update deferred;
        for (int32_t id : api_entries_of(list).whole)
            if (KroEdit3DRotate(id, base, angles, mode) != kOk) result = kError;
    }
    if (macro_rec.recording) {
        api_record_comment(12271);
        api_record_comment(12273);
        api_record_comment(12274);
        int32_t start[3];
        // A relative macro stores x and y as offsets from its start; z is written as it is in both
        // cases.
        if (macro_record_relative(start)) {
            api_record_line(80, {macro_offset(base->x, start[0])});
            api_record_line(81, {macro_offset(base->y, start[1])});
        } else {
            api_record_line(71, {base->x});
            api_record_line(72, {base->y});
        }
        api_record_line(73, {base->z});
        const char* axes[] = {"KRO_X_AXIS", "KRO_Y_AXIS", "KRO_Z_AXIS"};
        api_record_line(515, {angle, axes[axis], word});
    }
    return result;
}

int16_t KroObjScale(osl* list, double sx, double sy, int32_t base_x, int32_t base_y, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    // Negative factors mirror; 0 would flatten what no later scale can bring back.
    if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy)) return kError;
    int16_t result = kOk;
    cursor_wait_begin();
    KroObjDraw(list, kErase);
    {
        list_frame frame;
        deferred_update deferred;
        // Each object scaled about the base point by the scale engine; a refused one
        // stays where it was.
        for (int32_t id : api_entries_of(list).whole) {
            if (live(id) == nullptr) {
                result = kError;
                continue;
            }
            const object_id scaled = obj_scale_about_2d(id, base_x, base_y, sx, sy);
            if (scaled == kStoreOff) {
                result = kError;
                // The whole list was erased above, so a refused object has to be drawn again at
                // its old place.
                KroEditDraw(id, mode);
                continue;
            }
            KroEditDraw(scaled, mode);
        }
    }
    api_record_call(12268, 12269, 513, {sx, sy, base_x, base_y, word});
    cursor_wait_end();
    return result;
}

int16_t KroObjDup(osl* list, int32_t dx, int32_t dy, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    int16_t result = kOk;
    {
        list_frame frame;
        std::vector<int32_t> ids;
        for (int32_t id : api_entries_of(list).whole) {
            // Counted here because objects_dup_2d drops such ids without counting them.
            if (live(id) == nullptr) {
                result = kError;
                continue;
            }
            ids.push_back(id);
        }
        std::vector<int32_t> made;
        // Captures nothing, so it converts to the plain function pointer that objects_dup_2d
        // takes.
        const auto copy = [](int32_t id, int32_t x, int32_t y, int16_t colour) { return edit_dup_2d(id, x, y, colour); };
        if (objects_dup_2d(ids, dx, dy, mode, copy, &made) != 0) result = kError;
    }
    api_record_call(12265, 12266, 511, {dx, dy, word});
    return result;
}

int16_t KroObj3DDup(osl* list, int32_t dx, int32_t dy, int32_t dz, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    int16_t result = kOk;
    {
        list_frame frame;
        for (int32_t id : api_entries_of(list).whole) {
            if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) break;
            if (KroEdit3DDup(id, dx, dy, dz, -1, mode) == KRO_ERROR) result = kError;
        }
    }
    KroObjDraw(list, KRO_HIGHLIGHT);
    api_record_call(12265, 12267, 512, {dx, dy, dz, word});
    return result;
}

// KroEditExpand: with the symbols (one engine for the command and the interface).

// KroObjExpand: with the symbols (one engine for the command and the interface).

}  // extern "C"

// Returns how many objects were refused, 0 for none, and appends the new ids to made when it is
// given. Ids that are not live count neither way.
int objects_dup_2d(const std::vector<int32_t>& ids, int32_t dx, int32_t dy, int16_t colour,
                   int32_t (*copy_one)(int32_t id, int32_t dx, int32_t dy, int16_t colour),
                   std::vector<int32_t>* made) {
    std::vector<int32_t> plain, assoc;
    for (int32_t id : ids) {
        const object_header* h = live(id);
        if (h != nullptr) (h->type == KIND_ASSOC ? assoc : plain).push_back(id);
    }
    // Associative objects are copied only along with plain ones, so a list of nothing else makes
    // no copies and returns 0.
    if (plain.empty()) return 0;
    int refused = 0;
    osl* sources = KroCreateLocalOsl(-3, nullptr, 0);
    osl* copies = KroCreateLocalOsl(-3, nullptr, 0);
    undo_begin_group();
    for (int32_t id : plain) {
        const int32_t copy = copy_one(id, dx, dy, colour);
        if (copy <= 0) {
            ++refused;
            continue;
        }
        if (made != nullptr) made->push_back(copy);
        // Only objects that were copied are paired, so that each copy stands beside its
        // original in the two lists.
        KRO_OSL_OBJECT from{id, 0, 0}, to{copy, 0, 0};
        if (sources != nullptr && copies != nullptr) {
            KroOslAdd(sources, &from, static_cast<int16_t>(KRO_TRUE));
            KroOslAdd(copies, &to, static_cast<int16_t>(KRO_TRUE));
        }
    }
    // Without both lists and the library's duplicate hook none of the associative objects can be
    // copied: three of them add 3 to refused.
    if (!assoc.empty() && (sources == nullptr || copies == nullptr || assoc_library.duplicate == nullptr)) {
        refused += static_cast<int>(assoc.size());
        assoc.clear();
    }
    dim_setup_record* setup = dim_setup_current();
    for (int32_t id : assoc) {
        // Looked up anew, since the copies made meanwhile may have changed the store; the size
        // test below also ensures that 14 bytes can be read behind the header.
        const object_header* h = live(id);
        if (h == nullptr || h->bytecn < kObjHeaderBytes + 14) {
            ++refused;
            continue;
        }
        uint8_t body[14];
        std::memcpy(body, obj_data(h), sizeof body);
        // The new object is made on the dimension layer in the dimension colour: this
        // object's, for the time of the copy.
        const dim_setup_record kept = *setup;
        setup->dimens_layer = h->layer;
        setup->dimens_color = h->color;
        setup->dim_line_style = h->style;
        setup->dim_line_width = h->weight;
        // A texture takes the colour it is given: the original's, not the display's.
        const int16_t own = h->color;
        // Zeroed so that an id left by an earlier copy is not taken for this one's.
        assoc_last_made = 0;
        const int32_t answer = assoc_library.duplicate(body, sources, copies, dx, dy, own);
        *setup = kept;
        // The answer 2 means success. The two tests are separate: an object may count as refused
        // and still leave an id in made.
        if (answer != 2) ++refused;
        if (assoc_last_made > 0 && made != nullptr) made->push_back(assoc_last_made);
    }
    undo_end_group();
    if (sources != nullptr) KroFreeLocalOsl(sources);
    if (copies != nullptr) KroFreeLocalOsl(copies);
    return refused;
}
