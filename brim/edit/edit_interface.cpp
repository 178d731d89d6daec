// The interface's construction edits over the engines of the drawing commands.
#include "edit/edit_interface.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_record.h"
#include "edit/break_commands.h"
#include "edit/corner_commands.h"
#include "edit/offset_commands.h"
#include "edit/segment_alter.h"
#include "draw/segment_pick.h"
#include "edit/trim_commands.h"
#include "edit/wall_edits.h"
#include "core/settings_record.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/recording.h"
#include "core/wait_cursor.h"
#include "display/draw_interface.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/assoc_records.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbols/symbol_interface.h"
#include "core/message_boxes.h"

namespace {

// Runs the edit engines of the drawing commands for macros and other callers. A call checks its
// arguments, with a null list standing for the current selection, runs the engine while recording
// is paused, and afterwards writes the lines that repeat the call. Fillet, line fix, close and
// open also put the engine in an undo group. The result is KRO_OK or KRO_ERROR, with two more
// codes from the fillet, and the open call gives a reason in app->kr_errno.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

osl* resolved(osl* list) { return list != nullptr ? list : osl_current_selection(); }

// Keeps the engine's own steps out of the recording for as long as it lives. Its block has to
// close before the function writes its own lines; the destructor also resumes recording on an
// early return.
struct paused {
    int16_t saved = 0;
    paused() { macro_record_pause(&saved); }
    ~paused() { macro_record_resume(saved); }
};

// Ties the undo group to a scope, so that every way out closes it. Where both guards are used it
// is declared before paused, so recording resumes first and the group ends after it.
struct group {
    group() { undo_begin_group(); }
    ~group() { undo_end_group(); }
};

// A made object shown as new: highlighted and added to the active selection.
void show_new(object_id id) {
    if (id <= 0) return;
    KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
    const KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(nullptr, &item, static_cast<int16_t>(KRO_FALSE));
}

// Every line set of a list drawn in its own colour again: its segments were highlighted
// when they were picked, and a fix redraws only the lines it changes.
void unhighlight_lines(osl* list) {
    std::vector<int32_t> ids;
    {
        const osl_scan_keep kept(list);
        KroOslScanInit(list);
        int32_t id = 0;
        int16_t vcount = 0;
        // A list can name several segments of one line set. Neighbouring repeats are dropped, so
        // 5, 5, 8 draws 5 and 8 once each; a repeat further on is merely drawn again.
        while (KroOslScan(list, &id, &vcount) == KRO_OK)
            if (ids.empty() || ids.back() != id) ids.push_back(id);
    }
    for (const int32_t id : ids) KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
}

// The segment index (from 0) of a line set's segment named by its first vertex (from 1).
int segment_of(int16_t vertex) { return vertex > 0 ? vertex - 1 : 0; }

// Handed to the fillet engine as its way to ask for a point. The codes come back as the engine's
// result, where KroEditFillet turns -98 into KRO_ABORT and -97 into KRO_WARNING.
int16_t ask_corner_point(const char* prompt, seg_point* p) {
    const seg_answer a = seg_ask_point(prompt, p);
    if (a == seg_answer::point) return 0;
    return a == seg_answer::esc || a == seg_answer::undo ? -98 : -97;
}

}  // namespace

void record_edit_offset(int32_t distance) {
    api_record_call(12192, 12193, 101, {});
    api_record_line(560, {distance});
}

namespace {

void record_fillet_call(int32_t radius, const char* word) { api_record_call(12200, 12201, 262, {radius, word}); }

}  // namespace

// Writes two selections and then the fillet call. Both picks go through point 0, so the lines that
// use the first have to be written before the second replaces it. Without an active recording, or
// with a mode that has no word, nothing is written.
void record_fillet_picks(const KRO_DD_POINT& first, const KRO_DD_POINT& second, int32_t radius, int16_t mode) {
    char word[24];
    if (!macro_rec.recording || !draw_mode_word(mode, word, sizeof word)) return;
    api_record_point(0, first);
    api_record_line(101, {});
    api_record_line(614, {});
    api_record_line(565, {});
    api_record_point(0, second);
    api_record_line(102, {});
    api_record_line(1131, {});
    api_record_line(566, {});
    record_fillet_call(radius, word);
}

extern "C" {

int16_t KroEditOffset(int32_t id, int32_t distance) {
    seg_object o;
    if (!seg_object_read(id, &o)) return kError;
    if (o.kind != KIND_LINESET && o.kind != KIND_CIRCLE && o.kind != KIND_ARC && o.kind != KIND_ELLIPSE)
        return kError;
    object_id made = 0;
    {
        paused p;
        // The side is the one the offset command last took (+1 before it ever ran), so a
        // macro's offset never offsets by nothing.
        made = offset_object(o, offset_state.side != 0 ? offset_state.side : 1, distance);
    }
    // Nothing made (a radius that would vanish, a line of no length): a failure.
    if (made <= 0) return kError;
    show_new(made);
    record_edit_offset(distance);
    return kOk;
}

// Offsets the objects of the list as one joined chain. They all have to be readable and linkable
// before the engine runs, so one unsuitable object refuses the whole list with nothing made.
int16_t KroObjOffset(osl* list, int32_t distance) {
    list = resolved(list);
    if (list == nullptr) return kError;
    std::vector<chain_member> members;
    int32_t previous = 0;
    // Runs over the capacity and not the count, because free slots can lie between used ones.
    for (int32_t i = 0; i < list->capacity; ++i) {
        const osl_entry& e = list->entries[i];
        if (e.id == kOslFree || e.id == 0) continue;
        // An object picked by several segments can have several entries in a row; 7, 7, 9 becomes
        // the members 7 and 9.
        if (e.id == previous) continue;
        previous = e.id;
        seg_object o;
        chain_member m;
        // Line sets and arcs only: an ellipse's ends are not an arc's, so a chain
        // through one would be offset along the wrong curve.
        if (!seg_object_read(e.id, &o) || !chain_member_of(o, &m)) return kError;
        members.push_back(m);
        if (members.size() > static_cast<size_t>(kChainMax)) return kError;
    }
    if (members.empty() || chain_link_members(members) != 0) return kError;
    int made = 0;
    {
        paused p;
        made = offset_chain_make(members, offset_state.side != 0 ? offset_state.side : 1, distance);
    }
    if (made <= 0) return kError;
    api_record_call(12231, 12232, 561, {distance});
    return kOk;
}

int16_t KroEditDeleteSegment(int32_t id, int16_t vertex, int16_t* count, int32_t* first, int32_t* second,
                             int16_t mode) {
    char word[24];
    // The recorded line needs the mode's word, so a mode without one is refused before the drawing
    // is changed.
    if (!draw_mode_word(mode, word, sizeof word) || count == nullptr || first == nullptr || second == nullptr)
        return kError;
    int16_t n = 0;
    {
        paused p;
        n = delete_segment_apply(id, vertex, first, second, mode);
    }
    if (n < 0) return kError;
    *count = n;
    // The recorded lines name neither id nor vertex. They hold a prompt and a selection before the
    // call with its mode, so a replay takes its segment from that selection.
    if (macro_rec.recording) {
        api_record_comment(12194);
        api_record_comment(12195);
        api_record_comment(12196);
        char prompt[200];
        macro_record_text(get_string(3776), prompt, sizeof prompt);
        api_record_line(567, {prompt});
        api_record_line(569, {"KRO_SEL2D_ALL"});
        api_record_line(615, {"KRO_OBJECT_SELECTION", "KRO_FALSE", "KRO_TRUE"});
        api_record_line(101, {});
        api_record_line(614, {});
        api_record_line(565, {});
        api_record_line(241, {word});
    }
    return kOk;
}

int16_t KroEditBreak(int32_t id, int16_t vertex, int16_t second_vertex, const KRO_DD_POINT* p1,
                     const KRO_DD_POINT* p2, int16_t mode) {
    char word[24];
    if (!draw_mode_word(mode, word, sizeof word) || p1 == nullptr || p2 == nullptr) return kError;
    seg_object o;
    if (!seg_object_read(id, &o)) return kError;
    const seg_point a{p1->x, p1->y}, b{p2->x, p2->y};
    int16_t r = 0;
    {
        paused p;
        // A line set is broken at the segment its vertex names, while a circle and an arc need
        // just the two points. An ellipse counts as done with nothing changed, so the call is
        // still recorded and returns KRO_OK. second_vertex goes to the recording alone.
        switch (o.kind) {
            case KIND_LINESET: r = break_lineset(o, segment_of(vertex), a, b); break;
            case KIND_CIRCLE: r = break_circle(o, a, b); break;
            case KIND_ARC: r = break_arc(o, a, b); break;
            case KIND_ELLIPSE: r = 0; break;  // an ellipse is not broken
            default: return kError;
        }
    }
    if (r != 0) return kError;
    if (macro_rec.recording) {
        api_record_comment(12197);
        api_record_comment(12198);
        api_record_comment(12199);
        api_record_point(0, *p1);
        api_record_point(1, *p2);
        api_record_line(101, {});
        const bool line = o.kind == KIND_LINESET;
        api_record_line(485, {line ? vertex : int16_t{0}, line ? second_vertex : int16_t{0}, word});
    }
    return kOk;
}

int16_t KroEditFillet(const KRO_OSL_OBJECT* first, const KRO_OSL_OBJECT* second, int32_t radius, int16_t mode) {
    char word[24];
    if (radius < 0 || !draw_mode_word(mode, word, sizeof word) || first == nullptr || second == nullptr) return kError;
    seg_object a, b;
    if (!seg_object_read(first->sid, &a) || !seg_object_read(second->sid, &b)) return kError;
    int16_t r = 0;
    {
        group g;
        paused p;
        r = fillet_by_kinds(a, segment_of(first->vid), b, segment_of(second->vid), radius, ask_corner_point);
    }
    if (r == -98) return static_cast<int16_t>(KRO_ABORT);
    if (r == -97) return static_cast<int16_t>(KRO_WARNING);
    if (r != 0) return kError;
    record_fillet_call(radius, word);
    return kOk;
}

int16_t KroObjTrim(osl* list, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, const KRO_DD_POINT* c3, int16_t mode) {
    return obj_trim_list(list, c1, c2, c3, mode, nullptr);
}

}  // extern "C"

// KRO_OK means that the arguments were accepted and the trim was run and, if recording is on,
// recorded. How the trim went is told through out, when the caller passes it.
int16_t obj_trim_list(osl* list, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, const KRO_DD_POINT* c3,
                      int16_t mode, trim_outcome* out) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || c1 == nullptr || c2 == nullptr || c3 == nullptr || !draw_mode_word(mode, word, sizeof word))
        return kError;
    {
        paused p;
        cursor_wait_begin();
        const trim_outcome done = trim_osl(list, {c1->x, c1->y}, {c2->x, c2->y}, {c3->x, c3->y});
        if (out != nullptr) *out = done;
        cursor_wait_end();
    }
    if (macro_rec.recording) {
        api_record_comment(12260);
        api_record_comment(12261);
        api_record_point(0, *c1);
        api_record_point(1, *c2);
        api_record_point(2, *c3);
        api_record_line(509, {word});
    }
    return kOk;
}

extern "C" {

// KroObjSymReplace: with the symbols (one engine for the command and the interface).

int16_t KroObjFixParLines(osl* list, int16_t operation, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2,
                          int16_t mode) {
    // Collects the lines for the window a to b first and changes them afterwards. Operations 1 and
    // 2 share one engine, 3 joins the pairs held in first and second, and 4 and 5 share the last,
    // told apart by a flag.
    char word[24];
    list = resolved(list);
    if (list == nullptr || c1 == nullptr || c2 == nullptr || !draw_mode_word(mode, word, sizeof word) ||
        operation < 1 || operation > 5)
        return kError;
    const seg_point a{c1->x, c1->y}, b{c2->x, c2->y};
    seg_rec first[SEG_MAX] = {}, second[SEG_MAX] = {};
    const int16_t found = fixpar_collect(list, operation, a, b, first, second);
    if (found < 0) return kError;
    // The lines found are shown unmarked before they change: a line the fix leaves alone
    // (the far line of a T's through wall) would otherwise stay marked.
    unhighlight_lines(list);
    int16_t done = 0;
    {
        group g;
        paused p;
        switch (operation) {
            case 1:
            case 2: done = fixpar_apply(first, found, a, b, mode); break;
            case 3: done = fixpar_join_pairs(first, second); break;
            default: done = fixpar_classify_ends(operation == 4, first, second, a, b, found, mode); break;
        }
    }
    if (done != 0) return kError;
    // A failed fix returns before this, so the caller keeps its list and can try again.
    KroOslClear(list);
    // In the order of the operation numbers, so the test for 1 to 5 above also keeps the index
    // inside the table: operation 4 gives names[3], KRO_FIX_OPENT.
    const char* names[] = {"KRO_FIX_CORNER", "KRO_FIX_OPENY", "KRO_FIX_CROSS", "KRO_FIX_OPENT", "KRO_FIX_CLOSEDT"};
    if (macro_rec.recording) {
        api_record_comment(12236);
        api_record_comment(12237);
        api_record_comment(12238);
        // The window goes with the call, so that the line replays it.
        api_record_point(0, *c1);
        api_record_point(1, *c2);
        api_record_line(500, {names[operation - 1], word});
    }
    return kOk;
}

int16_t KroObjCloseSegment(osl* list, int16_t mode) {
    char word[24];
    list = resolved(list);
    if (list == nullptr || !draw_mode_word(mode, word, sizeof word)) return kError;
    KraInitOpenSegment();
    const int16_t command = app->current_command;
    // The engine runs under command number 1155; the caller's command is put back afterwards,
    // whatever the result.
    app->current_command = 1155;
    int16_t done = 0;
    {
        group g;
        paused p;
        done = closeseg_apply(list, mode);
    }
    app->current_command = command;
    // These two steps come before the result is tested, so that what KraInitOpenSegment began is
    // finished after a failure too.
    assoc_update_modified();
    KraFinishOpenSegment();
    if (done != 0) return kError;
    api_record_call(12239, 12240, 242, {word});
    return kOk;
}

// Puts an opening with the symbol master into the listed lines. direction serves both ways: it is
// read for the request and, on success, overwritten with the placed point, so a caller that needs
// the old value has to keep a copy.
int16_t KroObjOpenSegment(osl* list, int32_t master, const KRO_DD_POINT* insertion, KRO_DD_POINT* direction,
                          int16_t side) {
    app->kr_errno = 0;
    list = resolved(list);
    // An empty list has its own code, -947; a null point returns KRO_ERROR with kr_errno still 0.
    if (list == nullptr || list->count == 0) {
        app->kr_errno = -947;
        return kError;
    }
    if (insertion == nullptr || direction == nullptr) return kError;
    opening_request q;
    q.master = master;
    q.pick = {insertion->x, insertion->y};
    q.direction = {direction->x, direction->y};
    // A side that is neither KRO_LEFT nor KRO_RIGHT counts as centred, here and in the recorded
    // word.
    q.justification = side == KRO_LEFT ? 4 : (side == KRO_RIGHT ? 5 : 3);
    const char* side_word = side == KRO_LEFT ? "KRO_LEFT" : (side == KRO_RIGHT ? "KRO_RIGHT" : "KRO_CENTER");
    if (cur_settings != nullptr) {
        q.scale_x = cur_settings->symbol_scale_2d[0];
        q.scale_y = cur_settings->symbol_scale_2d[1];
    }
    // Written as a negated test so that a NaN is caught too. One unusable factor resets both: 2.0
    // and 0.0 become 1.0 and 1.0, not a symbol stretched one way.
    if (!(q.scale_x > 0.0) || !(q.scale_y > 0.0)) q.scale_x = q.scale_y = 1.0;
    seg_point placed{};
    int16_t r = 0;
    KraInitOpenSegment();
    {
        group g;
        paused p;
        r = openseg_apply(list, q, &placed);
    }
    assoc_update_modified();
    KraFinishOpenSegment();
    if (r != 0) {
        // Both -98 and -99 are reported as -938; other engine codes are passed on unchanged.
        app->kr_errno = r == -98 || r == -99 ? -938 : r;
        return kError;
    }
    direction->x = placed.x;
    direction->y = placed.y;
    if (macro_rec.recording) {
        api_record_comment(12233);
        api_record_comment(12234);
        api_record_comment(12235);
        // The symbol is loaded again from the file it was loaded from, as that was named;
        // a master of unknown origin by its name from the current symbol folder.
        object_header* m = nullptr;
        master_view view;
        char folder[600], name[600];
        // The remembered file counts only if it belongs to this master, since another symbol may
        // have been loaded last. When neither branch applies, no load line is written.
        if (macro_rec.last_sym_master == master && macro_rec.last_sym_file[0] != '\0') {
            macro_record_text(macro_rec.last_sym_folder, folder, sizeof folder);
            macro_record_text(macro_rec.last_sym_file, name, sizeof name);
            api_record_line(558, {"KRO_2D_SYMBOL", folder, name, "KRO_TRUE"});
        } else if (obj_get(master, &m) == 0 && master_of(m, &view) && view.name != nullptr && view.name[0] != '\0' &&
                   cur_settings != nullptr && cur_settings->symbol_folder >= 0 && cur_settings->symbol_folder < 16) {
            macro_record_text(app->symbol_folders[cur_settings->symbol_folder], folder, sizeof folder);
            macro_record_text(view.name, name, sizeof name);
            api_record_line(558, {"KRO_2D_SYMBOL", folder, name, "KRO_TRUE"});
        }
        char prompt[200];
        macro_record_text(get_string(3700), prompt, sizeof prompt);
        // Written before prompt is filled again for the second text below.
        api_record_line(556, {prompt});
        // The pick stays in c1: the selection is made at it and the opening is put there.
        api_record_line(567, {""});
        api_record_line(568, {""});
        api_record_line(569, {"KRO_SEL2D_ALL"});
        api_record_line(615, {"KRO_VERTEX_VISIBLE", "KRO_TRUE", "KRO_TRUE"});
        macro_record_text(get_string(3701), prompt, sizeof prompt);
        api_record_line(606, {prompt});
        api_record_line(499, {side_word});
    }
    return kOk;
}

}  // extern "C"
