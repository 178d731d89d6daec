// The text commands: placing stroke-font and TrueType text, editing the format and the
// words of placed texts, and rebuilding a TrueType text after its editor.
#include "text/text_commands.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "api/api_attr_edit.h"
#include "api/api_create.h"
#include "api/api_edit.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "geometry/geo2d.h"
#include "input/osl_ops.h"
#include "input/prompted.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/object_queries.h"
#include "store/objid.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"
#include "text/text_settings.h"
#include "text/text_setup.h"
#include "text/truetype.h"
#include "text/ttext_editor.h"

question<int32_t> text_properties_dialog{};

namespace {

constexpr int32_t kDrawTextBuffer = 8192;
// With the terminating zero a line takes at most 255 bytes, which is what place_lines puts into a
// definition's length.
constexpr int kLineMax = 254;

// The text of the last text command of each drawing: offered again by the next one.
std::unordered_map<const krd*, std::string>& drawing_texts() {
    // The drawing's address serves only as a key here and is not followed. cmd_draw_text drops an
    // entry when its dialog is cancelled or left empty.
    static std::unordered_map<const krd*, std::string> texts;
    return texts;
}

HWND owner_window() { return cur_krv != nullptr ? cur_krv->window : app->frame_window; }

// The colour of the text being edited, chosen so that it is never the highlight colour itself.
int16_t marking_colour() {
    const int16_t h = app->highlight_color;
    return static_cast<int16_t>(h <= 1 ? 2 : h - 1);
}

// False, after telling the user, when a line could not be made (the rest are not tried).
bool place_lines(const std::string& text, const KRO_TEXT_INFO& info, KRO_DD_POINT at) {
    size_t pos = 0;
    std::string line;
    while (text_split_line(text, &pos, &line)) {
        // An empty line makes no object but still moves the position down, so blank lines keep
        // their gap.
        if (!line.empty()) {
            KRO_TEXT_DEFN d{};
            d.position = at;
            d.layer = cur_settings->active_layer;
            d.color = cur_settings->current_color;
            d.height = info.height;
            d.char_sp = info.char_sp;
            d.rotation = info.rotation;
            d.width_factor = info.width_factor;
            d.hjus = info.hjus;
            d.vjus = info.vjus;
            d.font = info.font;
            d.slant = info.slant;
            // The definition starts zeroed and text_split_line gives at most 254 characters, so
            // the string needs no terminator written.
            std::memcpy(d.string, line.data(), line.size());
            d.length = static_cast<int16_t>(line.size() + 1);
            if (KroObjCreate(static_cast<int16_t>(KRO_2D_TEXT), &d, static_cast<int16_t>(KRO_TRUE)) == KRO_ERROR) {
                kro_report_not_created(kLabelText);
                // Lines already placed stay in the drawing.
                return false;
            }
        }
        at = text_next_line(at, info);
    }
    return true;
}

// The drag outline of the first line of a stroke-font text about the cursor: its extents
// as a rectangle, or a line when they have no height. False when it cannot be made.
bool text_make_cursor(const std::string& text, const KRO_TEXT_INFO& info) {
    KroDeleteCursor();
    size_t pos = 0;
    std::string line;
    if (!text_split_line(text, &pos, &line)) return false;
    // The extents are taken about the origin, which makes the outline relative to the cursor.
    const KRO_DD_POINT origin{0, 0};
    KRO_WORLD_RECT box{};
    if (KroGetTextExtents(&origin, line.c_str(), &info, &box) != KRO_OK) return false;
    const int32_t p1[2] = {box.left, box.bottom}, p2[2] = {box.right, box.top};
    const int16_t type = box.top == box.bottom ? 1 : 4;
    return KroMakeCursor(nullptr, type, p1, 1, p2, 1) == KRO_OK;
}

}  // namespace

// Needs the size that the layout has put into the definition. The box is placed about the origin
// by its justification and then turned, and it is drawn as four lines because a turned box has no
// upright rectangle. The old cursor is removed even when the size is empty and nothing new is
// made.
void ttext_make_cursor(const KRO_TRUETYPE_DEFN& d) {
    KroDeleteCursor();
    const double w = d.size.x, h = d.size.y;
    if (w <= 0 && h <= 0) return;
    // The anchor is the origin: hjus 1 puts the whole width to its left, 2 half of it, other
    // values none. Below, vjus 4 puts the whole height under it and 2 half.
    const double left = d.hjus == 1 ? -w : d.hjus == 2 ? -w / 2 : 0;
    const double bottom = d.vjus == 4 ? -h : d.vjus == 2 ? -h / 2 : 0;
    const double a = d.rotation * M_PI / 180.0, c = std::cos(a), sn = std::sin(a);
    const double corners[4][2] = {{left, bottom}, {left + w, bottom}, {left + w, bottom + h}, {left, bottom + h}};
    int32_t p[4][2];
    for (int i = 0; i < 4; ++i) {
        // Turned counterclockwise in degrees: a box 100 wide and 20 high with hjus 2 has a corner
        // at (-50, 0), which a rotation of 90 takes to (0, -50).
        p[i][0] = static_cast<int32_t>(std::lround(corners[i][0] * c - corners[i][1] * sn));
        p[i][1] = static_cast<int32_t>(std::lround(corners[i][0] * sn + corners[i][1] * c));
    }
    // The modulo joins the last corner to the first and so closes the outline.
    for (int i = 0; i < 4; ++i) KroMakeCursor(nullptr, 1, p[i], 1, p[(i + 1) % 4], 1);
}

namespace {

// A stroke-font text reworded in the dialog: its properties and then its words, in one
// undo group. False when the command should stop.
bool reword_stroke_text(int32_t id) {
    KRO_TEXT_BUFFER b{};
    if (KroObjInfo(id, &b) != KRO_OK) return false;
    KRO_TEXT_INFO info{};
    // The current settings fill what the object does not supply, such as the line spacing; the
    // object's own values then replace the rest.
    KroGetTextInfo(&info);
    info.height = b.height;
    info.char_sp = b.char_sp;
    info.rotation = b.rotation;
    info.width_factor = b.width_factor;
    info.hjus = b.hjus;
    info.vjus = b.vjus;
    info.font = b.font;
    info.slant = b.slant;
    char buffer[256] = {};
    std::memcpy(buffer, b.string, strnlen(b.string, sizeof buffer - 1));
    KroEditDraw(id, marking_colour());
    const int32_t r = text_setup_dialog(owner_window(), &info, buffer, sizeof buffer, 3);
    // Back to the highlight before the answer is looked at, so a cancelled text does not stay
    // marked.
    KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
    if (r != 1) return false;
    undo_begin_group();
    bool ok = true;
    // 255 sets the low eight bits, one for each property copied above, in the kind of mask that
    // edit_text_cmd builds field by field.
    const int32_t changed = KroEditTextProperties(id, 255, &info, static_cast<int16_t>(KRO_ERASE));
    if (changed == KRO_ERROR) {
        ok = false;
    } else {
        // The edit may answer with a new id, and the words must then be changed on that object. A
        // warning carries no id, so the old one stays in use.
        if (changed != KRO_WARNING) id = changed;
        if (std::strcmp(buffer, b.string) != 0 && KroEditText(id, buffer, static_cast<int16_t>(KRO_HIGHLIGHT)) == KRO_ERROR)
            ok = false;
    }
    // Closed after a failure as well, or later edits would fall into this group.
    undo_end_group();
    return ok;
}

bool is_truetype(int32_t id) {
    int16_t kind = 0, layer = 0;
    return KroObjType(id, &kind, &layer) == KRO_OK && kind == KRO_TRUETYPE;
}

// Gives back the pen that a rebuild made current.
struct PenKept {
    // The constructor reads the settings unchecked, so it may be made only once they are known to
    // exist; the destructor checks, as they may be gone by then.
    int16_t layer, colour;
    PenKept() : layer(cur_settings->active_layer), colour(cur_settings->current_color) {}
    ~PenKept() {
        if (cur_settings == nullptr) return;
        cur_settings->active_layer = layer;
        cur_settings->current_color = colour;
    }
};

}  // namespace

// The next line of a buffer: the characters up to a carriage return, at most 254 (a
// longer line goes on as the next one); the carriage return and a line feed after it are
// skipped. False at the end.
bool text_split_line(const std::string& text, size_t* at, std::string* line) {
    if (*at >= text.size()) return false;
    size_t i = *at;
    line->clear();
    while (i < text.size() && text[i] != '\r' && text[i] != '\n' && line->size() < kLineMax) *line += text[i++];
    // Only a line that stopped at its line end takes that end with it. One that reached 254
    // characters leaves what follows to the next call, so 300 characters come out as 254 and 46.
    if (i < text.size() && line->size() < kLineMax) {
        // A carriage return with a line feed, or either alone, counts as one line end.
        if (text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    *at = i;
    return true;
}

KRO_DD_POINT text_next_line(KRO_DD_POINT at, const KRO_TEXT_INFO& info) {
    // Below the line's start in the text's own frame, cut toward zero, then turned.
    const double dy = std::trunc(-(static_cast<double>(info.height) + info.height * info.line_spacing));
    // With height 100 and line spacing 0.5 the step is -150: unturned the next line lies 150
    // lower, and at 90 degrees it lies 150 to the right at the same height.
    const double a = info.rotation * M_PI / 180.0;
    return KRO_DD_POINT{geo_round(at.x - dy * std::sin(a)), geo_round(at.y + dy * std::cos(a))};
}

// Makes a new object from the definition and puts it in the old one's place. Position, layer,
// colour and scale come from the old object, whatever the caller set. The caller keeps the text
// block and opens the undo group. On KRO_ERROR the old object is still there.
int32_t ttext_rebuild(int32_t old_id, KRO_TRUETYPE_DEFN* defn, int16_t restore) {
    if (cur_settings == nullptr || defn == nullptr) return KRO_ERROR;
    int16_t kind = 0, layer = 0;
    if (KroObjType(old_id, &kind, &layer) != KRO_OK || kind != KRO_TRUETYPE) return KRO_ERROR;
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    if (KroObjInfo(old_id, b.get()) != KRO_OK) return KRO_ERROR;
    // Only the object's other fields are needed here, so its copy of the text is released at once.
    if (b->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(b->strhdl)));
    const PenKept pen;
    defn->position = b->position;
    defn->layer = b->layer;
    defn->color = b->color;
    defn->scale_x = b->scale_x;
    defn->scale_y = b->scale_y;
    defn->texttype = KRO_TRUETYPE_RTF;
    defn->size = KRO_DD_POINT{0, 0};
    // Refused before anything is made: a zero scale, or a position outside the drawing's limits.
    if (defn->scale_x == 0.0 || defn->scale_y == 0.0 || cur_krd == nullptr || defn->position.x < cur_krd->min_x ||
        defn->position.x > cur_krd->max_x || defn->position.y < cur_krd->min_y || defn->position.y > cur_krd->max_y)
        return KRO_ERROR;
    // The new text is made with the old one's layer and colour as the current pen; PenKept gives
    // the user's pen back on every return.
    cur_settings->active_layer = defn->layer;
    cur_settings->current_color = defn->color;
    // The text is measured at the scale it was made with.
    double upi = 0;
    {
        // The value stays 0 unless the record is found, loaded and long enough to hold it. 0 is
        // also what clears the override below, so such a text is measured without one.
        object_header* h = nullptr;
        const uint8_t* data = nullptr;
        object_header* aux = nullptr;
        uint8_t* frame = nullptr;
        if (obj_get(old_id, &h) == 0 && aux_instance_subtype(h, &data, &aux) == kTtextSubtype && aux != nullptr &&
            aux_load_data(aux, &frame) == 0 && frame != nullptr && aux_head(aux)->length >= kTtextHead)
            std::memcpy(&upi, frame + kTtextUnitsPerInch, 8);
    }
    ttext_scale_override(upi);
    const int32_t id = ttext_create(defn);
    // The override outlasts the call, so it is cleared before the result is tested; otherwise a
    // failure would leave it on for later texts.
    ttext_scale_override(0);
    if (id == KRO_ERROR) return KRO_ERROR;
    // Deleting comes last, when the new object is sure to exist.
    osl_replace_and_delete(old_id, id, 0, KroEditDelete);
    KroEditDraw(id, restore);
    return id;
}

namespace {

// Whether an edited definition still says what the text held: the same RTF, rotation and
// justification.
bool ttext_unchanged(const KRO_TRUETYPE_DEFN& d, const std::string& rtf, const KRO_TRUETYPE_BUFFER& b) {
    // Without a text block nothing can be compared, and the definition counts as changed.
    if (d.strhdl == 0 || d.rotation != b.rotation || d.hjus != b.hjus || d.vjus != b.vjus) return false;
    HGLOBAL h(static_cast<uint32_t>(d.strhdl));
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (p == nullptr) return false;
    const bool same = std::string(p, strnlen(p, GlobalSize(h))) == rtf;
    GlobalUnlock(h);
    return same;
}

}  // namespace

// 1 means done, including an OK that changed nothing; 2 means cancelled or failed, and
// edit_text_cmd then stops going through the selection.
int32_t ttext_edit(int32_t id) {
    if (!is_truetype(id) || cur_settings == nullptr) return 2;
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    if (KroObjInfo(id, b.get()) != KRO_OK) return 2;
    auto defn = std::make_unique<KRO_TRUETYPE_DEFN>();
    std::memset(defn.get(), 0, sizeof *defn);
    std::string rtf = b->strhdl != 0 ? std::string() : std::string(b->string, strnlen(b->string, sizeof b->string));
    if (b->strhdl != 0) {
        HGLOBAL h(static_cast<uint32_t>(b->strhdl));
        if (const char* p = static_cast<const char*>(GlobalLock(h)); p != nullptr) {
            rtf.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
        // The block handed out with the object's data is the caller's to free. The dialog gets a
        // block of its own, made below.
        GlobalFree(h);
    }
    KRO_TRUETYPE_INFO info{};
    KroGetTrueTypeInfo(&info);
    ttext_info_from_rtf(rtf, &info);
    defn->color = b->color;
    defn->texttype = KRO_TRUETYPE_RTF;
    defn->rotation = b->rotation;
    defn->hjus = b->hjus;
    defn->vjus = b->vjus;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rtf.size() + 1);
    if (!block) return 2;
    if (void* p = GlobalLock(block); p != nullptr) {
        std::memcpy(p, rtf.data(), rtf.size());
        GlobalUnlock(block);
    }
    defn->strhdl = static_cast<int32_t>(block.v);
    int32_t result = 2;
    if (CdlgEditTextTrueType(&info, defn.get(), owner_window()) == 1) {
        // The chosen settings are kept for the next text even when this one turns out unchanged.
        KroSetTrueTypeInfo(&info);
        if (ttext_unchanged(*defn, rtf, *b)) {
            // OK on what was shown changes nothing: no new object and no undo step.
            GlobalFree(HGLOBAL(static_cast<uint32_t>(defn->strhdl)));
            return 1;
        }
        undo_begin_group();
        if (ttext_rebuild(id, defn.get(), static_cast<int16_t>(KRO_HIGHLIGHT)) != KRO_ERROR)
            result = 1;
        else
            KroPutErrorMsg(get_string(5157));
        undo_end_group();
    }
    // Freed through the definition, which owns the block, after a cancel as well as after a
    // rebuild, which does not take it over.
    if (defn->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(defn->strhdl)));
    return result;
}

int32_t cmd_draw_text(int16_t) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    KroDeleteCursor();
    auto& texts = drawing_texts();
    // A reference into the map, made empty for a drawing seen for the first time. Erasing the
    // entry ends it, so each erase below is followed by a return.
    std::string& kept = texts[cur_krd];
    auto buffer = std::make_unique<char[]>(kDrawTextBuffer);
    std::memset(buffer.get(), 0, kDrawTextBuffer);
    std::memcpy(buffer.get(), kept.data(), std::min<size_t>(kept.size(), kDrawTextBuffer - 1));
    KRO_TEXT_INFO info{};
    KroGetTextInfo(&info);
    if (text_setup_dialog(owner_window(), &info, buffer.get(), kDrawTextBuffer, 0) != 1) {
        // A cancelled dialog forgets the text, whereas giving up at the point prompt later keeps
        // it for the next command.
        texts.erase(cur_krd);
        return -99;
    }
    KroSetTextInfo(&info);
    const std::string text(buffer.get());
    if (text.empty()) {
        texts.erase(cur_krd);
        return -99;
    }
    // Stored before the point is asked for, so that the words survive when no point is picked.
    kept = text;
    if (!text_make_cursor(text, info)) {
        texts.erase(cur_krd);
        kro_report_not_created(kLabelText);
        return -99;
    }
    KRO_DD_POINT at{0, 0};
    int16_t button = 0, menu = 0;
    const bool placed = KroGetPoint(get_string(3033), &at, &button, &menu) == KRO_OK && button == 1;
    KroDeleteCursor();
    if (!placed) return -99;
    return place_lines(text, info, at) ? 0 : -99;
}

int32_t ttext_place_cmd(int16_t) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    auto defn = std::make_unique<KRO_TRUETYPE_DEFN>();
    std::memset(defn.get(), 0, sizeof *defn);
    KRO_TRUETYPE_INFO info{};
    KroGetTrueTypeInfo(&info);
    defn->color = cur_settings->current_color;
    defn->rotation = info.rotation;
    defn->hjus = info.hjus;
    defn->vjus = info.vjus;
    int32_t result = -99;
    if (CdlgEditTextTrueType(&info, defn.get(), owner_window()) == 1) {
        KroSetTrueTypeInfo(&info);
        defn->texttype = KRO_TRUETYPE_RTF;
        defn->layer = cur_settings->active_layer;
        defn->scale_x = defn->scale_y = 1.0;
        // The words are in the block, so the definition's own string stays empty.
        defn->string[0] = '\0';
        defn->size = KRO_DD_POINT{0, 0};
        // The layout has to come first, as the cursor outline is drawn from the size it finds.
        if (ttext_layout_program(defn.get()) != 0) {
            KroPutErrorMsg(get_string(1323));
        } else {
            KRO_DD_POINT at{0, 0};
            int16_t button = 0, menu = 0;
            ttext_make_cursor(*defn);
            const bool picked = KroGetPoint(get_string(3781), &at, &button, &menu) == KRO_OK && button == 1;
            KroDeleteCursor();
            if (picked) {
                // The position is known only now; the layout and the outline did not need it.
                defn->position = at;
                if (KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), defn.get(), static_cast<int16_t>(KRO_TRUE)) ==
                    KRO_ERROR)
                    KroPutErrorMsg(get_string(1323));
                else
                    result = 0;
            }
        }
    }
    // Reached after a cancel, a failure and a success alike, so the block is released on each
    // path.
    if (defn->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(defn->strhdl)));
    return result;
}

int32_t edit_text_cmd(int16_t id) {
    osl* selection = osl_current_selection();
    if (selection == nullptr || cur_settings == nullptr) return -99;
    // Locked objects leave the selection before any of the commands sees it.
    osl_drop_locked(selection);
    switch (id) {
        // Returns the dialog's answer directly and so skips the redraw at the end.
        case IDM_EDIT_PROPERTIES: return text_properties_dialog.ask(-99);
        case IDM_EDIT_TEXT_FORMAT: {
            KRO_TEXT_INFO info{};
            KroGetTextInfo(&info);
            bool given[kTextFields] = {};
            // The dialog gets no word buffer here; it reports in given which fields are to be
            // applied to the selection.
            if (text_setup_dialog(owner_window(), &info, nullptr, 0, 1, given) != 1) break;
            int16_t mask = 0;
            // One bit for each field: fields 0 and 2 given make 1 + 4 = 5, and the others keep
            // their values in every text.
            for (int i = 0; i < kTextFields; ++i)
                if (given[i]) mask = static_cast<int16_t>(mask | (1 << i));
            if (mask == 0 || KroObjText(nullptr, mask, &info, static_cast<int16_t>(KRO_HIGHLIGHT)) == KRO_WARNING)
                error_box(get_string(1237));
            break;
        }
        case IDM_EDIT_TEXT_WORDS:
        case IDM_EDIT_TEXT_TRUETYPE: {
            // The ids first: an edit replaces objects in the list being walked.
            std::vector<int32_t> ids;
            {
                const osl_scan_keep kept(selection);
                KroOslScanInit(selection);
                int32_t o = 0;
                int16_t vcount = 0;
                while (KroOslScan(selection, &o, &vcount) == KRO_OK) ids.push_back(o);
            }
            for (const int32_t o : ids) {
                int16_t kind = 0, layer = 0;
                // An object that can no longer be read is passed over, while a cancelled edit
                // further down ends the loop.
                if (KroObjType(o, &kind, &layer) != KRO_OK) continue;
                if (kind == KRO_TRUETYPE) {
                    if (ttext_edit(o) != 1) {
                        KroEditDraw(o, static_cast<int16_t>(KRO_HIGHLIGHT));
                        break;
                    }
                } else if (kind == KRO_TEXT && id == IDM_EDIT_TEXT_WORDS) {
                    // Stroke-font texts are reworded only by the words command; the TrueType
                    // command passes over them.
                    if (!reword_stroke_text(o)) break;
                }
            }
            break;
        }
        default: return -99;
    }
    // The selection is drawn highlighted again even when the user stopped halfway, since the
    // edited texts may be new objects.
    KroObjDraw(nullptr, static_cast<int16_t>(KRO_HIGHLIGHT));
    return 0;
}
