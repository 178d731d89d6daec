// The text and measure edits of associative objects, and the update pass that
// regenerates the associative objects an edit changed.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_edit.h"
#include "core/api_address.h"
#include "dimension/assoc_edits.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "kra.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "win32.h"
#include "api/api_accessors.h"
#include "core/app_record.h"
#include "display/draw_interface.h"
#include "kra.h"
#include "store/object_header.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "store/undo.h"
#include "lumerk.h"
#include "core/message_boxes.h"

#include "api/api_builders.h"
#include "api/api_select.h"
#include "input/point_input.h"
#include "input/prompted.h"
#include <string>
#include "api/api_create.h"
#include "symbols/symbol_interface.h"

#include <algorithm>
#include <vector>



namespace {

// The entry points return 16 bits, so the constants are narrowed once here and results compare
// with them directly.
constexpr int16_t kOkResult = static_cast<int16_t>(KRO_OK);
constexpr int16_t kErrorResult = static_cast<int16_t>(KRO_ERROR);
// A switch, not a count: one KroEnableAssocUpdates ends any number of KroSuppressAssocUpdates
// calls.
int16_t suppressed = 0;
// True while a pass goes through its objects. It is cleared only at the end of update_pass, so a
// return added in between would block every later pass.
bool running = false;

// Regenerates the associative objects (those on the dirty list, or all of them): 2 when
// every one was regenerated, 3 when one failed. A failing object does not hold up the
// others; the dirty list is kept after a failure, so the next pass tries again.
int16_t update_pass(bool dirty_only) {
    // Suppressed updates and a missing drawing answer 2 as well, so callers cannot tell a skipped
    // pass from a finished one.
    if (suppressed != 0 || cur_krd == nullptr) return 2;
    // Area textures whose boundaries changed regenerate first, each drawing itself.
    if (dirty_only) KraUpdateTextures();
    // An answer of 5 means nothing is dirty. The textures are handled before this test, so they
    // are brought up to date even when the list is empty.
    if (dirty_only && KraAssocObjectsAreDirty() == 5) return 2;
    // Deleting an object that became void runs the edits' own update pass: it waits.
    if (running) return 2;
    running = true;
    // The ids are gathered before any object is touched, because the loop below deletes and
    // rewrites records, which a running walk or kept pointers would not survive. Records too short
    // for the header and 14 bytes of data are left out.
    std::vector<object_id> ids;
    walk_filter_all(1);
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_ASSOC && r->bytecn >= kObjHeaderBytes + 14) ids.push_back(r->segid);
    walk_filter_all(0);

    osl* selection = cur_krd->selection;
    bool failed = false;
    // Each regenerated record is rewritten: they go to the aux file together at the end.
    aux_hold_writes();
    // Each object is erased, taken off the selection, updated, put back, given a new bounding box
    // and drawn, in that order. An id whose object has gone since the walk is passed over without
    // counting as a failure.
    for (const object_id id : ids) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) continue;
        if (dirty_only && KraObjectIsDirty(obj_data(h)) == 5) continue;
        // Colour -1 erases. This must come before the update, while the record still describes the
        // picture on the screen.
        if (KraDraw(obj_data(h), -1, h->style, h->weight) != 2) {
            failed = true;
            continue;
        }
        const bool selected = selection != nullptr && KroOslExists(selection, id) == KRO_TRUE;
        // Taken off the selection during the update and put back further down, unless the update
        // finds the object void and it is deleted.
        if (selected) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslRm(selection, &item);
        }
        // Stays at no unless the object holds modified texts and the user answers yes to question
        // 2036.
        int16_t decision = static_cast<int16_t>(KRO_NO);
        if (KraHasModifiedTextObjects(obj_data(h)) == 4) {
            const int16_t highlight = KroGetHighlightColor();
            // The object in question is shown in the colour just below the highlight colour, but
            // not below 2: highlight 12 gives 11, while 3 and 2 both give 2.
            KroEditDraw(id, static_cast<int16_t>(highlight - 1 > 1 ? highlight - 1 : 2));
            const int keep = yes_no_box(get_string(2036), 1);
            KroEditDraw(id, -1);
            if (keep) decision = static_cast<int16_t>(KRO_YES);
            // The drawing calls and the question may have moved the record, so the pointer is
            // fetched again before use.
            if (obj_get(id, &h) != 0) continue;
        }
        const int32_t answer = KraUpdate(obj_data(h), dirty_only ? 1 : 0, decision);
        // 6 means the object became void. The nested pass that the delete starts returns at once
        // because running is set.
        if (answer == 6) {
            KroEditDelete(id);
            continue;
        }
        if (selected) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(selection, &item, static_cast<int16_t>(KRO_TRUE));
        }
        if (obj_get(id, &h) != 0) continue;
        int32_t box[4] = {};
        // 2 is success. On failure the object is drawn as it stands, since it was erased above and
        // would otherwise be missing from the screen. Its old box is kept.
        if (answer != 2 || KraExtents(obj_data(h), box) != 2) {
            failed = true;
            KraDraw(obj_data(h), h->color, h->style, h->weight);
            continue;
        }
        h->x1 = box[0];
        // The two y values are put in order and the x values taken as they come: a box of 0, 50,
        // 80, 10 gives y1 = 10 and y2 = 50.
        h->y1 = std::min(box[1], box[3]);
        h->x2 = box[2];
        h->y2 = std::max(box[1], box[3]);
        obj_mark_modified(h);
        // Fetched once more, since marking the record as modified may have moved it.
        if (obj_get(id, &h) != 0 || KraDraw(obj_data(h), h->color, h->style, h->weight) != 2) failed = true;
    }
    // The held writes must succeed before the dirty list is cleared, or the changes would be
    // forgotten without being stored.
    if (aux_release_writes() != 0) failed = true;
    // The full pass clears the list too, having covered the dirty objects along with the rest.
    if (!failed) KraClearDirtyList();
    if (selection != nullptr && KroOslCount(selection) > 0) KroObjDraw(nullptr, -2);
    running = false;
    return failed ? 3 : 2;
}

}  // namespace

// Hands on the 2 or 3 of update_pass as it is, without turning it into KRO_OK or KRO_ERROR.
extern "C" int16_t KroUpdateModifiedAssocObjects() { return update_pass(true); }

extern "C" int16_t KroUpdateAllAssocObjects() { return update_pass(false); }

// From here both update calls return at once and the dirty list goes on growing.
extern "C" void KroSuppressAssocUpdates() { suppressed = 1; }

// Runs no pass itself: the objects that waited are regenerated by the next update call.
extern "C" void KroEnableAssocUpdates() { suppressed = 0; }

namespace {

// The check in front of the work on an associative object: null for an unknown id, another kind or
// a record too short. The pointer holds only until records move, so callers look the object up
// again after prompts and drawing.
object_header* assoc_object(int32_t id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || h->type != KIND_ASSOC || h->bytecn < kObjHeaderBytes + 14) return nullptr;
    return h;
}

// Ids of zero or below come from failed creations and are not added.
void add_made(osl* list, int32_t id) {
    if (list == nullptr || id <= 0) return;
    KRO_OSL_OBJECT item{id, 0, 0};
    KroOslAdd(list, &item, 0);
}

}  // namespace

// Call it before the first KroAssocScan of an object. It takes no id, so one scan must be finished
// before the next begins.
extern "C" int16_t KroAssocScanInit() { return KraAssocScanInit() == 2 ? kOkResult : kErrorResult; }

// Delivers one primitive of the object per call. The end of the object and a failure give the same
// error result, so a loop over it simply stops.
extern "C" int16_t KroAssocScan(int32_t id, int16_t* kind, void* buffer) {
    object_header* h = assoc_object(id);
    if (h == nullptr || kind == nullptr || buffer == nullptr) return kErrorResult;
    // The buffer's kind is the primitive's: it is filled here first and given to the
    // caller only when the caller's variable holds it.
    alignas(8) uint8_t scanned[sizeof(KRO_TEXT_BUFFER) + 64] = {};
    int16_t got = 0;
    // The header's layer, colour, style and weight go in with the object's data, since the
    // primitives are drawn with them.
    if (KraAssocScan(obj_data(h), h->layer, h->color, h->style, h->weight, &got, scanned) != 2) return kErrorResult;
    size_t size = 0;
    switch (got) {
        case KRO_LINESET: size = sizeof(KRO_ASSOC_LINE_BUFFER); break;
        case KRO_CIRCLE: size = sizeof(KRO_CIRCLE_BUFFER); break;
        case KRO_ARC: size = sizeof(KRO_ARC_BUFFER); break;
        case KRO_TEXT: size = sizeof(KRO_TEXT_BUFFER); break;
        case KRO_SYMBOL: size = sizeof(KRO_SYM_GRP_BUFFER); break;
        default: break;
    }
    // Nothing of the caller's has been written up to here, so a buffer too small for this kind is
    // refused with both variables unchanged.
    if (size > 0 && !api_array_fits(buffer, 1, size)) return kErrorResult;
    std::memcpy(buffer, scanned, size);
    *kind = got;
    return kOkResult;
}

// Builds ordinary objects from the primitives of an associative one. Layer 0 keeps each
// primitive's own layer and any other value replaces it. Neighbouring lines are gathered into one
// line object, which the next primitive of another kind closes. The source is deleted only when
// remove is KRO_YES and nothing failed.
extern "C" int16_t KroGetRegularObjectsFromAssoc(int32_t id, int16_t remove, int16_t layer) {
    if (assoc_object(id) == nullptr) return kErrorResult;
    KroAssocScanInit();
    osl* made = KroCreateLocalOsl(0, nullptr, 0);
    bool failed = made == nullptr, open_line = false;
    // Big enough for the largest interface buffer (a text's).
    alignas(8) uint8_t buffer[sizeof(KRO_TEXT_BUFFER) + 64];
    // Closes the line being built, if there is one. It is called before every other kind of
    // primitive and once after the loop, so a trailing line is not left open.
    auto end_line = [&] {
        if (!open_line) return;
        open_line = false;
        const int32_t line = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                                           static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (line <= 0) failed = true;
        add_made(made, line);
    };
    int16_t kind = 0;
    while (!failed && KroAssocScan(id, &kind, buffer) == kOkResult) {
        if (kind == KRO_LINESET) {
            KRO_ASSOC_LINE_BUFFER b;
            std::memcpy(&b, buffer, sizeof b);
            const int16_t on = layer != 0 ? layer : b.layer;
            // The first segment starts the line and later ones move to their start before drawing:
            // A-B followed by C-D gives start A, draw B, move C, draw D in one object.
            if (!open_line) {
                if (KroObjStartline(&b.position, on, b.style, b.weight, b.color) != kOkResult) failed = true;
                open_line = true;
            } else {
                KroObjAddtoline(&b.position, static_cast<int16_t>(KRO_MOVETO));
            }
            KroObjAddtoline(&b.end, static_cast<int16_t>(KRO_DRAWTO));
            continue;
        }
        end_line();
        int32_t made_id = KRO_ERROR;
        switch (kind) {
            case KRO_CIRCLE: {
                KRO_CIRCLE_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                KRO_CIRCLE_DEFN d{b.position, static_cast<int16_t>(layer != 0 ? layer : b.layer), b.style, b.weight,
                                  b.color, b.radius};
                made_id = KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &d, static_cast<int16_t>(KRO_FALSE));
                break;
            }
            case KRO_ARC: {
                KRO_ARC_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                KRO_ARC_DEFN d{b.position, static_cast<int16_t>(layer != 0 ? layer : b.layer), b.style, b.weight,
                               b.color, b.radius, b.start_x, b.start_y, b.end_x, b.end_y};
                made_id = KroObjCreate(static_cast<int16_t>(KRO_2D_ARC), &d, static_cast<int16_t>(KRO_FALSE));
                break;
            }
            case KRO_TEXT: {
                KRO_TEXT_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                KRO_TEXT_DEFN d{};
                d.position = b.position;
                d.layer = static_cast<int16_t>(layer != 0 ? layer : b.layer);
                d.color = b.color;
                d.height = b.height;
                d.char_sp = b.char_sp;
                d.rotation = b.rotation;
                d.width_factor = b.width_factor;
                d.hjus = b.hjus;
                d.vjus = b.vjus;
                d.font = b.font;
                d.slant = b.slant;
                d.length = b.length;
                std::memcpy(d.string, b.string, sizeof d.string);
                made_id = KroObjCreate(static_cast<int16_t>(KRO_2D_TEXT), &d, static_cast<int16_t>(KRO_FALSE));
                break;
            }
            case KRO_SYMBOL: {
                KRO_SYM_GRP_BUFFER b;
                std::memcpy(&b, buffer, sizeof b);
                // This continue belongs to the loop, not the switch: it passes over the test of
                // made_id, so the skipped marker is not a failure.
                if (b.master_sgid <= 0) continue;  // a marker whose master the drawing lacks draws nothing
                const KRO_DDD_POINT at{b.position.x, b.position.y, 0};
                made_id = KroPutInstance1(b.master_sgid, &at, b.scale_x, b.scale_y, 1.0, b.rotation, 0, 0,
                                          static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(layer != 0 ? layer : b.layer));
                break;
            }
            default: break;
        }
        if (made_id <= 0) failed = true;
        add_made(made, made_id);
    }
    end_line();
    // The source goes only after the scan has ended, because each scan call looks it up by id.
    if (!failed && remove == KRO_YES) KroEditDelete(id);
    if (made != nullptr) {
        // Drawn after the delete, so that the source is gone before its replacements appear.
        // Freeing the list leaves the objects in the drawing.
        KroObjDraw(made, -3);
        KroFreeLocalOsl(made);
    }
    return failed ? kErrorResult : kOkResult;
}

// The last argument of KraChangeOslElements picks the direction: 0 adds the listed objects, 1 in
// KroRemoveObjects takes them away.
extern "C" int16_t KroAddObjects(int32_t id, osl* list) {
    object_header* h = assoc_object(id);
    if (h == nullptr || list == nullptr || KraChangeOslElements(obj_data(h), list, 0) != 2) return kErrorResult;
    return kOkResult;
}

extern "C" int16_t KroRemoveObjects(int32_t id, osl* list) {
    object_header* h = assoc_object(id);
    if (h == nullptr || list == nullptr || KraChangeOslElements(obj_data(h), list, 1) != 2) return kErrorResult;
    return kOkResult;
}

namespace {

// The characters a new text or size may hold.
std::string accepted(const char* text) {
    std::string out;
    for (const char* c = text; *c != 0; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (std::isalnum(u) || std::strchr(".'\"= |/-", *c) != nullptr || u == 176) out += *c;
    }
    return out;
}

// Owns a scratch list and frees it on whichever path the function returns. The list may be null,
// which callers test first. A copy would free it twice.
struct local_list {
    osl* list = KroCreateLocalOsl(-3, nullptr, 0);
    ~local_list() {
        if (list != nullptr) KroFreeLocalOsl(list);
    }
};

// The first associative object at a picked point (0 when none).
int32_t assoc_at(osl* list, KRO_DD_POINT p) {
    KroOslClear(list);
    while (KroSelectbyPoint(list, nullptr, static_cast<int16_t>(KRO_OBJECT_SELECTION), static_cast<int16_t>(KRO_TRUE),
                            static_cast<int16_t>(KRO_TRUE), &p, -1) == kOkResult) {
    }
    KroOslScanInit(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (KroOslScan(list, &id, &vcount) == kOkResult)
        if (assoc_object(id) != nullptr) return id;
    return 0;
}

// A point asked for: 1 picked, 0 another answer, 2 a command was chosen (the edit ends
// and leaves it to run), -1 the request failed.
int ask_point(int message, KRO_DD_POINT* p) {
    const std::string prompt = get_string(message);
    int16_t button = 0, menu = 0;
    if (KroGetPoint(prompt.c_str(), p, &button, &menu) != kOkResult) return -1;
    // A menu number alone is not enough: only one equal to the pending command means the user has
    // chosen a command.
    if (button == 0 && menu != 0 && menu == input_pending_command()) {
        // The edit answers KRO_OK and says nothing of the command: it is the person's.
        input_command_left_pending();
        return 2;
    }
    return button == 1 ? 1 : 0;
}

// Brings the header's bounding box in line with the changed data, as the update pass does. If the
// extents cannot be computed the header stays as it was and is not marked.
void refit_header(int32_t id) {
    object_header* h = assoc_object(id);
    int32_t box[4] = {};
    if (h == nullptr || KraExtents(obj_data(h), box) != 2) return;
    h->x1 = box[0];
    h->y1 = std::min(box[1], box[3]);
    h->x2 = box[2];
    h->y2 = std::max(box[1], box[3]);
    obj_mark_modified(h);
}

// The text's state as it was when the edit began, logged for undo when the edit changed
// it: the text and every move of it are one step.
struct text_edit_log {
    int32_t id = 0;
    alignas(4) uint8_t before[kKraTextStateBytes] = {};
    bool read = false;
    text_edit_log(int32_t object, int16_t index) : id(object) {
        // The first two bytes of the state name the text to read, so they are set before each
        // read.
        std::memcpy(before, &index, 2);
        read = assoc_text_state_read(id, before);
    }
    ~text_edit_log() {
        alignas(4) uint8_t now[kKraTextStateBytes] = {};
        std::memcpy(now, before, 2);
        if (read && assoc_text_state_read(id, now) && std::memcmp(now, before, sizeof now) != 0)
            undo_log_dimset(id, UNDO_ASSOC_TEXT, before, nullptr);
    }
};

bool selection_empty() { return cur_krd == nullptr || cur_krd->selection == nullptr || KroOslCount(cur_krd->selection) == 0; }

}  // namespace

// The undo record keeps the state as four-byte words, so both sizes must change together.
static_assert(kKraTextStateBytes == 4 * kUndoAssocTextWords);

// The last argument of KraTextState chooses the direction: 1 reads into the buffer, 0 writes from
// it.
bool assoc_text_state_read(int32_t id, void* state) {
    object_header* h = assoc_object(id);
    return h != nullptr && KraTextState(obj_data(h), state, 1) == 2;
}

// Erases the object, puts the state back, refits the box and draws it. The last two steps run even
// when the state was refused, so the object does not stay erased.
bool assoc_text_state_put(int32_t id, const void* state) {
    object_header* h = assoc_object(id);
    if (h == nullptr) return false;
    KroEditDraw(id, -1);
    // KraTextState takes a writable buffer, so it gets an aligned copy and the caller's state
    // stays untouched.
    alignas(4) uint8_t copy[kKraTextStateBytes];
    std::memcpy(copy, state, sizeof copy);
    const bool done = (h = assoc_object(id)) != nullptr && KraTextState(obj_data(h), copy, 0) == 2;
    refit_header(id);
    KroEditDraw(id, -3);
    return done;
}

// Each turn picks a text, asks for its new wording and then offers moves until the user declines.
// Errors inside the loop break out rather than return, so that the selection is drawn again at the
// end.
extern "C" int32_t KroModifyTextOfAssocObjects() {
    if (!selection_empty()) KroObjDraw(cur_krd->selection, -3);
    local_list at;
    if (at.list == nullptr) return KRO_ERROR;
    int32_t last = 0;
    int32_t result = KRO_OK;
    for (bool done = false; !done;) {
        KRO_DD_POINT pick{};
        const int got = ask_point(2037, &pick);
        if (got < 0) continue;
        if (got != 1) break;
        const int32_t id = assoc_at(at.list, pick);
        object_header* h = assoc_object(id);
        char text[132] = {};
        int32_t box[4] = {};
        int16_t index = 0, type = 0;
        const int32_t pick_xy[2] = {pick.x, pick.y};
        // A pick that hits no text of an associative object just asks for another.
        if (h == nullptr || KraGetMeasureToModify(obj_data(h), pick_xy, text, box, &index, &type) != 2) continue;
        last = id;
        char typed[132] = {};
        const std::string prompt = get_string(2054);
        if (KroGetString(prompt.c_str(), 128, text, typed) != kOkResult) continue;
        const std::string value = accepted(typed);
        // Lives until this turn of the outer loop ends, which covers the new wording and all the
        // moves after it.
        const text_edit_log logged(id, index);
        if ((h = assoc_object(id)) == nullptr ||
            KraModifyText(obj_data(h), index, pick_xy, value.c_str(), box) != 2) {
            result = KRO_ERROR;
            break;
        }
        refit_header(id);
        KroEditDraw(id, -3);
        // The text may be moved now, as often as the user likes.
        for (;;) {
            KRO_DD_POINT from{}, to{};
            const int f = ask_point(2038, &from);
            if (f < 0 || f == 2) {
                // A failed request is an error, but a chosen command ends the edit quietly with
                // the result so far.
                result = f < 0 ? KRO_ERROR : result;
                done = true;
                break;
            }
            // No starting point means this text is finished and another may be picked; no target
            // point, below, asks for the start again.
            if (f == 0) break;
            const int t = ask_point(3031, &to);
            if (t < 0 || t == 2) {
                result = t < 0 ? KRO_ERROR : result;
                done = true;
                break;
            }
            if (t == 0) continue;
            if ((h = assoc_object(id)) == nullptr) break;
            KroEditDraw(id, -1);
            // The text moves by the difference of the two points: from 100,100 to 130,90 is 30 to
            // the right and 10 down in y.
            if (KraModifyTextPos(obj_data(h), index, to.x - from.x, to.y - from.y) != 2) {
                result = KRO_ERROR;
                done = true;
                break;
            }
            refit_header(id);
            KroEditDraw(id, -3);
        }
    }
    if (last != 0 && assoc_object(last) != nullptr) KroEditDraw(last, -3);
    if (!selection_empty()) KroObjDraw(cur_krd->selection, -2);
    return result;
}

// Asks for a measure, its new value, the side to move and, if wanted, a window of further
// vertices, then applies the change and goes back for the next measure.
extern "C" int32_t KroModifyMeasure() {
    local_list at;
    if (at.list == nullptr) return KRO_ERROR;
    for (;;) {
        KRO_DD_POINT pick{};
        if (ask_point(2050, &pick) != 1) return KRO_OK;
        const int32_t id = assoc_at(at.list, pick);
        object_header* h = assoc_object(id);
        char text[132] = {};
        int16_t index = 0, type = 0;
        const int32_t pick_xy[2] = {pick.x, pick.y};
        if (h == nullptr || KraGetMeasureToModify(obj_data(h), pick_xy, text, nullptr, &index, &type) != 2) continue;
        for (;;) {
            char typed[132] = {};
            const std::string prompt = get_string(2055);
            if (KroGetString(prompt.c_str(), 128, text, typed) != kOkResult) break;
            const std::string value = accepted(typed);
            // Types 4 and 8 skip the further questions: the pick itself serves as the side, and
            // the list keeps the objects found at the pick.
            KRO_DD_POINT side = pick;
            if (type != 4 && type != 8) {
                const int s = ask_point(2051, &side);
                if (s < 0) return KRO_ERROR;
                if (s == 2) return KRO_OK;
                // Without a side the value is asked for again, not the measure.
                if (s == 0) continue;
                // Further vertices to move along: a window of two corners, or else the
                // objects at the measure's pick.
                KRO_DD_POINT c1{}, c2{};
                for (;;) {
                    const int a = ask_point(2052, &c1);
                    if (a < 0) return KRO_ERROR;
                    if (a == 2) return KRO_OK;
                    if (a == 0) break;
                    const int b = ask_point(2053, &c2);
                    if (b < 0) return KRO_ERROR;
                    if (b == 2) return KRO_OK;
                    if (b == 0) continue;
                    // The window replaces the objects found at the pick; declining its first
                    // corner keeps them.
                    KroOslClear(at.list);
                    KroSelectbyWindow(at.list, nullptr, nullptr, static_cast<int16_t>(KRO_VERTEX_SELECTION),
                                      static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE), &c1, &c2, -1);
                    break;
                }
            }
            const int32_t side_xy[2] = {side.x, side.y};
            if ((h = assoc_object(id)) == nullptr ||
                KraModifyMeasure(obj_data(h), index, value.c_str(), side_xy, at.list) != 2)
                return KRO_ERROR;
            // Regenerates what the new measure made dirty. While updates are suppressed, that
            // waits for a later pass.
            KroUpdateModifiedAssocObjects();
            break;
        }
    }
}
