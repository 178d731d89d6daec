// The texture commands: line textures along segments the user enters, an area texture
// over the current selection, and an area texture inside a phantom outline drawn for it.
#include "textures/texture_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/draw_interface.h"
#include "input/constraints.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/builders.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "macro/dialog_launcher.h"
#include "symbols/symbol_interface.h"
#include "textures/texture_area.h"
#include "textures/texture_dialogs.h"
#include "textures/texture_interface.h"
#include "textures/texture_objects.h"
#include "textures/texture_tables.h"
#include "kr/files.h"

// Runs the texture commands from the menu choice to the finished objects. texture_cmd fixes the
// associative mode and calls a chooser, which fills the current texture from the table's first
// record, shows the dialog and starts the command proper. The commands take their points through
// ask(), load the symbol with load_texture_master and leave the building to the Kro calls. They
// communicate through the drawing's settings and the current texture record, so both must be set
// before a command starts. Undo groups are opened and closed here, around each line run and each
// phantom texture.
extern "C" void KroClearMenuSelection();

namespace {

constexpr int16_t kUndoCommand = 1139;
constexpr int16_t kBandLineFromPoint = 1;
constexpr int kMaxSegments = 255;
constexpr int kMsgTextureError = 1313, kMsgSymbolNotFound = 3435, kMsgOrigin = 3487, kMsgDense = 3432;
constexpr int kMsgWait = 3488, kMsgFirstPoint = 3433, kMsgNextPoint = 3434, kMsgAuxObjects = 3437;
constexpr int kMsgTexture = 2761, kMsgPhantomFirst = 3436, kMsgNoMorePoints = 1314, kMsgAnother = 3429;
constexpr int kMsgUsePrevious = 3475, kMsgPreviousGone = 3476, kMsgManyLines = 3489;
// Beyond this many hatch lines a texture takes long to make and fills the drawing: the
// person is asked first.
constexpr double kManyHatchLines = 100000;

// `other` stands for any nonzero return of gr_getpoint except the undo command; the code itself is
// not passed on, so callers can only stop.
enum class answer { point, esc, undo, other };

answer ask(int message, int32_t* x, int32_t* y) {
    int16_t response = 0;
    for (;;) {
        const int16_t got = gr_getpoint(get_string(message), x, y, &response);
        if (got == kUndoCommand) {
            KroClearMenuSelection();
            return answer::undo;
        }
        if (got != 0) return answer::other;
        if (response == kResponseEsc) return answer::esc;
        // A response that is neither Esc nor a pick falls through, and the same question is asked
        // again.
        if (response == kResponsePick) return answer::point;
    }
}

// The slot the area builder reads as its row mode. It is a reference into the current settings, so
// cur_settings must not be null.
int16_t& aspacing() { return cur_settings->texture_settings[1]; }

// The current texture symbol loaded as a master: its id, 0 for hatching, -1 when it
// cannot be loaded or the user declines a symbol holding aux objects.
int32_t load_texture_master() {
    const texture_current* c = texture_current_get();
    if (c->hatch || c->symbol_file[0] == '\0') return 0;
    const int32_t master = KroLoadSymFile(static_cast<int16_t>(KRO_2D_SYMBOL), c->symbol_folder, c->symbol_file,
                                          static_cast<int16_t>(KRO_TRUE));
    // A load result of 0 must become -1, because callers take 0 to mean hatching and would draw
    // lines in place of the symbol.
    if (master <= 0) return -1;
    if (sym_master_has_aux(master) &&
        MessageBox(app->frame_window, std::string(get_string(kMsgAuxObjects)).c_str(), std::string(get_string(kMsgTexture)).c_str(), MB_OKCANCEL | MB_ICONERROR) != IDOK)
        return -1;
    return master;
}

// The origin and, for semi-random textures, the dense point.
answer ask_origin(KRO_DD_POINT* origin, KRO_DD_POINT* dense) {
    *dense = {0, 0};
    // The caller gets `point` only when every point needed was entered; giving up at the dense
    // point discards the origin too. Outside mode 2 the dense point stays 0,0.
    answer a = ask(kMsgOrigin, &origin->x, &origin->y);
    if (a != answer::point) return a;
    if (aspacing() == 2) a = ask(kMsgDense, &dense->x, &dense->y);
    return a;
}

std::string table_path(int kind) { return texture_table_path(kind); }

// Creates an empty table in the user's folder: false when it cannot be made.
bool create_empty(int kind) {
    const std::string path = texture_table_user_path(kind);
    return kr::rewrite_file(path.c_str(), "", 0) != FALSE;
}

// The first record's bytes of a table: false when it cannot be opened.
bool first_record(int kind, std::vector<uint8_t>* bytes) {
    std::string path = table_path(kind);
    const int32_t f = kropen(path.data(), kOpenRead, kShareDenyWrite, 0);
    if (f == kNoFile) return false;
    bytes->assign(kind == 1 ? kLtxRecordSize : kAtxRecordSize, 0);
    const int32_t got = file_read(f, bytes->data(), static_cast<uint32_t>(bytes->size()));
    file_close(f);
    // A short read leaves `bytes` empty but still returns true: the table exists and holds no
    // whole record. Callers treat that as an empty table, and stop only when the file cannot be
    // opened.
    if (got != static_cast<int32_t>(bytes->size())) bytes->clear();
    return true;
}

// Hatching (no symbol) the boundary objects `ids` at the current spacing: true to go on.
// A row spacing far below the boundary's size makes a line a row, up to the diagonal over
// the spacing of them; past kManyHatchLines the person says whether to go on.
bool hatch_size_accepted(int32_t master, const std::vector<object_id>& ids) {
    // Only hatching is estimated; symbol rows go ahead without a question.
    if (master != 0) return true;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool any = false;
    for (const object_id id : ids) {
        object_header* h = nullptr;
        // Objects that cannot be fetched or whose extents are empty (x1 above x2) would spoil the
        // common box, so they are passed over.
        if (obj_get(id, &h) != 0 || h->x1 > h->x2) continue;
        // The first usable object sets the box and later ones widen it. Starting from the zeros
        // instead would stretch the box to the drawing's origin.
        x1 = any ? std::min(x1, h->x1) : h->x1, y1 = any ? std::min(y1, h->y1) : h->y1;
        x2 = any ? std::max(x2, h->x2) : h->x2, y2 = any ? std::max(y2, h->y2) : h->y2;
        any = true;
    }
    if (!any) return true;
    // A spacing of 0 or less counts as 1, which keeps the division below defined.
    const double spacing = std::max<int32_t>(cur_settings->texture_value, 1);
    // The diagonal is the longest way across the box, so it bounds the rows at any angle. A box of
    // 3,000,000 by 4,000,000 has a diagonal of 5,000,000; at spacing 10 that is 500,000 rows,
    // above the limit, so the question is shown.
    const double rows = std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1) / spacing;
    if (rows <= kManyHatchLines) return true;
    char text[160];
    std::snprintf(text, sizeof text, get_string(kMsgManyLines), static_cast<long>(rows));
    return MessageBox(app->frame_window, text, std::string(get_string(kMsgTexture)).c_str(),
                      MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

int area_texture_cmd() {
    KRO_DD_POINT origin{}, dense{};
    if (ask_origin(&origin, &dense) != answer::point) return 0;
    status_msg(get_string(kMsgWait));
    const int32_t master = load_texture_master();
    if (master < 0) return 0;
    if (!hatch_size_accepted(master, texture_list_ids(osl_current_selection()))) return 0;
    // KroObjTexture is handed degrees, while the phantom command passes the stored hundredths to
    // KroEditTexture as they are.
    const double angle = cur_settings->texture_settings[2] / 100.0;
    if (KroObjTexture(nullptr, master, aspacing(), cur_settings->texture_value, angle, &origin, &dense) != KRO_OK)
        error_box(get_string(kMsgTextureError));
    KroOslRedraw(osl_current_selection(), 1);
    status_msg("");
    return 0;
}

int line_texture_cmd() {
    osl_clear(osl_current_selection());
    const int32_t master = load_texture_master();
    if (master < 0) return 0;
    std::vector<object_id> made;
    // From here the list of made objects points at a local vector. Every way out of the loop has
    // to reach the reset to nullptr at the end, so leave with break and not with return.
    texture_made_list_set(&made);
    bool ending = false;
    while (!ending) {
        // Each run starts with an empty list, so undo within a run cannot reach objects of an
        // earlier one.
        made.clear();
        rband_clear();
        KRO_DD_POINT last{};
        if (ask(kMsgFirstPoint, &last.x, &last.y) != answer::point) break;
        // One group for the whole run of segments, so that a single undo afterwards takes back the
        // run.
        undo_begin_group();
        std::vector<KRO_DD_POINT> points{last};
        std::vector<size_t> counts{0};
        int segments = 0, kept = 0;
        while (segments < kMaxSegments) {
            rband_clear();
            rband_add(kBandLineFromPoint, last.x, last.y, 0, 0, 0, 1);
            KRO_DD_POINT next{};
            const answer a = ask(kMsgNextPoint, &next.x, &next.y);
            if (a == answer::esc) break;
            // Another command ends both loops, but still passes the closing of the undo group and
            // the clean-up below.
            if (a == answer::other) {
                ending = true;
                break;
            }
            if (a == answer::undo) {
                // With only the first point entered there is no segment to take back: the run ends
                // and a new first point is asked for.
                if (points.size() <= 1) break;
                // Takes back what the last segment made.
                for (size_t i = counts.back(); i < made.size(); ++i) KroEditDelete(made[i]);
                made.resize(counts.back());
                counts.pop_back();
                points.pop_back();
                last = points.back();
                --kept;
                continue;
            }
            // Snapping comes before the texture is made and before `next` becomes the start of the
            // following segment, so that neighbouring segments share the same corner.
            angle_snap(last.x, last.y, &next.x, &next.y);
            // The slot that switches random columns in area textures; for lines only the value 1
            // counts, and others give mode 0.
            const int16_t mode = cur_settings->texture_settings[0] == 1 ? 1 : 0;
            if (KroLineTexture(&last, &next, master, mode) != KRO_OK) {
                undo_end_group();
                error_box(get_string(kMsgSymbolNotFound));
                ending = true;
                // The group was closed before the error box; -1 tells the code after the loop not
                // to close it a second time.
                segments = -1;
                break;
            }
            ++segments;
            ++kept;
            counts.push_back(made.size());
            points.push_back(next);
            last = next;
        }
        if (segments >= 0) undo_end_group();
        rband_clear();
    }
    texture_made_list_set(nullptr);
    osl_clear(osl_current_selection());
    return 0;
}

// A phantom outline: a line set the user draws, with further outlines (holes) after
// "Add another phantom object?". Its id, 0 when the user gave up.
object_id draw_phantom() {
    KRO_DD_POINT p{};
    if (ask(kMsgPhantomFirst, &p.x, &p.y) != answer::point) return 0;
    if (KroObjStartline(&p, cur_settings->active_layer, 0, 1, cur_settings->current_color) != static_cast<int16_t>(KRO_OK))
        return 0;
    // `vertices` counts the points of all outlines against the store's limit, while `in_outline`
    // counts those of the current outline and decides what Esc does.
    int vertices = 1, in_outline = 1;
    KRO_DD_POINT last = p;
    bool move_next = false;
    for (;;) {
        rband_clear();
        rband_add(kBandLineFromPoint, last.x, last.y, 0, 0, 0, 1);
        KRO_DD_POINT q{};
        const answer a = ask(kMsgNextPoint, &q.x, &q.y);
        if (a == answer::point) {
            if (vertices >= lineset_max_vertices()) {
                status_msg(get_string(kMsgNoMorePoints));
                continue;
            }
            // The first point of a further outline is not joined to `last`, so there is no angle
            // to snap.
            if (!move_next) angle_snap(last.x, last.y, &q.x, &q.y);
            if (KroObjAddtoline(&q, static_cast<int16_t>(move_next ? KRO_MOVETO : KRO_DRAWTO)) == KRO_ERROR) return 0;
            in_outline = move_next ? 1 : in_outline + 1;
            move_next = false;
            ++vertices;
            last = q;
            continue;
        }
        // Esc finishes only an outline of two points or more. Right after a "yes" in_outline still
        // has the previous outline's count, so Esc asks again; after a hole's first point it is 1,
        // and Esc gives up the whole phantom, earlier outlines included.
        if (a == answer::esc && in_outline > 1) {
            if (yes_no_box(get_string(kMsgAnother), 0) == 1) {
                move_next = true;
                continue;
            }
            break;
        }
        KroObjEndline(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                      static_cast<int16_t>(KRO_OBJECT_COLOR));
        rband_clear();
        return 0;
    }
    rband_clear();
    // The phantom is a helper of the command, so its creation is kept out of the undo log.
    undo_off();
    const int32_t id = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                                     static_cast<int16_t>(KRO_OBJECT_COLOR));
    undo_on();
    return id > 0 ? id : 0;
}

int phantom_texture_cmd() {
    osl_clear(osl_current_selection());
    object_id previous = area_texture_object_peek();
    object_header* h = nullptr;
    // The remembered id may name an object that has since left the store; it is dropped here so
    // that it is not offered.
    if (previous != 0 && obj_lookup(previous, &h) != 0) {
        area_texture_object_take();
        previous = 0;
    }
    // Loaded once and used for every phantom of the loop, which runs until the user gives up an
    // outline or a point.
    const int32_t master = load_texture_master();
    if (master < 0) return 0;
    for (;;) {
        object_id phantom = 0;
        bool reused = false;
        previous = area_texture_object_peek();
        if (previous != 0 && yes_no_box(get_string(kMsgUsePrevious), 0) == 1) {
            if (obj_lookup(previous, &h) != 0) {
                error_box(get_string(kMsgPreviousGone));
                area_texture_object_take();
            } else {
                phantom = previous;
                reused = true;
            }
        }
        if (phantom == 0) phantom = draw_phantom();
        if (phantom == 0) return 0;
        KRO_DD_POINT origin{}, dense{};
        if (ask_origin(&origin, &dense) != answer::point || !hatch_size_accepted(master, {phantom})) {
            // Only an outline drawn in this pass is deleted. A reused one still carries its
            // deleted flag and stays remembered for the next offer.
            if (!reused) KroEditDelete(phantom);
            return 0;
        }
        if (reused) {
            undo_off();
            // The kept phantom is stored as deleted, so it is brought back to life before it
            // serves as a boundary; undo is off because this is no edit of the user's.
            obj_set_flag(phantom, OBJ_DELETED, 0);
            undo_on();
        }
        status_msg(get_string(kMsgWait));
        undo_begin_group();
        if (KroEditTexture(phantom, master, aspacing(), cur_settings->texture_value, cur_settings->texture_settings[2],
                           &origin, &dense) != KRO_OK)
            error_box(get_string(kMsgTextureError));
        const int32_t logged[1] = {phantom};
        // Logged inside the texture's own group, so that undo meets the phantom's id together with
        // the objects made from it.
        undo_log_settings(UNDO_AREA_TEXTURE, logged, nullptr);
        undo_end_group();
        status_msg("");
        KroEditDraw(phantom, static_cast<int16_t>(KRO_ERASE));
        if (!reused) {
            // The old phantom is taken and removed for good before the new id is set; otherwise
            // each new outline would leave one more hidden object in the store.
            const object_id old = area_texture_object_take();
            if (old != 0 && old != phantom) obj_remove(old);
            area_texture_object_set(phantom);
        }
        // The phantom stays in the store, deleted, to be offered again.
        undo_off();
        obj_set_flag(phantom, OBJ_DELETED, 1);
        undo_on();
    }
}

int area_texture_chooser(int16_t id) {
    texture_current* c = texture_current_get();
    // The mask keeps the folder index within 0 to 15.
    std::snprintf(c->symbol_folder, sizeof c->symbol_folder, "%s", app->symbol_folders[cur_settings->symbol_folder & 15]);
    if (file_exists(table_path(2).c_str())) {
        std::vector<uint8_t> first;
        if (!first_record(2, &first)) return 0;
        char name[16] = {};
        if (!first.empty()) std::snprintf(name, sizeof name, "%s", atx_decode(first.data()).texture);
        // An empty table, or a first record whose texture cannot be selected, clears the names, so
        // that the dialog does not open with those of an earlier texture.
        if (name[0] == '\0' || texture_select(name) != 1) {
            c->line_name[0] = c->line_name_copy[0] = c->area_name[0] = '\0';
            c->symbol_folder[0] = '\0';
        }
    } else {
        if (!create_empty(2)) return 0;
        atx_set_new_table(true);
    }
    if (DialogBoxParam(app->host_instance, "TEXTURE_AREA", app->frame_window, &atxdlg, 0) != IDOK) return 0;
    if (id == IDM_TEXTURE_AREA) return area_texture_cmd();
    const int16_t assoc = cur_settings->assoc_mode;
    cur_settings->assoc_mode = 0;
    phantom_texture_cmd();
    cur_settings->assoc_mode = assoc;
    return 0;
}

int line_texture_chooser() {
    for (;;) {
        texture_current* c = texture_current_get();
        if (c->symbol_folder[0] == '\0')
            std::snprintf(c->symbol_folder, sizeof c->symbol_folder, "%s", app->symbol_folders[cur_settings->symbol_folder & 15]);
        if (file_exists(table_path(1).c_str())) {
            std::vector<uint8_t> first;
            if (!first_record(1, &first)) return 0;
            // With an empty table the current names are left as they were.
            if (!first.empty()) {
                const ltx_record r = ltx_decode(first.data());
                std::snprintf(c->line_name, sizeof c->line_name, "%s", r.name);
                std::snprintf(c->symbol_file, sizeof c->symbol_file, "%s", r.symbol_file);
            }
        } else {
            if (!create_empty(1)) return 0;
            new_ltx_dialog();
        }
        const int32_t result = KroLaunchDialogBox(69);
        // 307 starts over: the table is read again, and created again if it is gone, before the
        // dialog reopens.
        if (result == 307) continue;
        if (result == IDOK && c->symbol_file[0] != '\0') {
            // Must come before the command, since load_texture_master returns 0 and ignores the
            // symbol while hatching is on.
            c->hatch = 0;
            line_texture_cmd();
        }
        return 0;
    }
}

}  // namespace

int32_t texture_cmd(int16_t id) {
    if (cur_settings == nullptr || cur_krd == nullptr) return 0;
    // Line and phantom textures are made with the associative mode off; the user's setting is put
    // back at the end, so the branches must not return early.
    const int16_t assoc = cur_settings->assoc_mode;
    if (id == IDM_TEXTURE_LINE) {
        cur_settings->assoc_mode = 0;
        osl_clear(osl_current_selection());
        line_texture_chooser();
    } else if (id == IDM_TEXTURE_AREA) {
        // An area texture takes its boundary from the selection, so without one nothing happens.
        // The other two commands clear the selection first.
        if (KroOslCount(osl_current_selection()) > 0) area_texture_chooser(id);
    } else if (id == IDM_TEXTURE_PHANTOM) {
        cur_settings->assoc_mode = 0;
        osl_clear(osl_current_selection());
        area_texture_chooser(id);
    }
    cur_settings->assoc_mode = assoc;
    return 0;
}
