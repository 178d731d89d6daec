// The developer interface's attribute edits of one object and of a selection list.
#include "api/api_attr_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_builders.h"
#include "api/api_edit.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/key_poll.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "store/transform.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kWarning = static_cast<int16_t>(KRO_WARNING);
// The two drawing modes this code hands to KroEditDraw itself; the other modes come from the
// callers.
constexpr int16_t kErase = static_cast<int16_t>(KRO_ERASE);
constexpr int16_t kOwnColour = static_cast<int16_t>(KRO_OBJECT_COLOR);
// A stroke text's values before its string: size, spacing, angle, width, justifications,
// font and slant.
constexpr int kTextHeadBytes = 18;

// Gives null for an id that is not found as well as for a deleted object. The pointer leads into
// the store, so the methods here fetch it again after a call that may draw or change the store.
object_header* live(int32_t id) {
    object_header* h = nullptr;
    return obj_get(id, &h) == 0 && !(h->flags & OBJ_DELETED) ? h : nullptr;
}

bool takes_style(int kind) {
    return kind == KIND_LINESET || kind == KIND_CIRCLE || kind == KIND_ARC || kind == KIND_ASSOC ||
           kind == KIND_ELLIPSE || kind == KIND_LINESET_3D || kind == KIND_FACE_3D;
}

bool instance(int kind) {
    return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D;
}

// Arcs take a fill only through the list call; the call for a single object refuses them.
bool takes_fill(int kind, bool list) {
    return kind == KIND_LINESET || kind == KIND_CIRCLE || kind == KIND_ELLIPSE || (list && kind == KIND_ARC);
}

// Does nothing unless a macro is being recorded. The two comment lines are written only in verbose
// mode, and a template that cannot be formatted adds no macro line.
void record(int32_t comment1, int32_t comment2, int32_t templ, std::initializer_list<kr::MacroArg> args) {
    if (!macro_rec.recording) return;
    if (macro_rec.verbose) {
        macro_write_comment(get_string(comment1));
        macro_write_comment(get_string(comment2));
    }
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

// Writes one 16-bit header field with its undo record; erase first when asked, then
// drawn in the mode (none for 0).
void write_field(int32_t id, int sub_kind, int16_t object_header::*field, int16_t value, bool erase, int16_t mode) {
    object_header* h = live(id);
    if (h == nullptr) return;
    if (erase) KroEditDraw(id, kErase);
    // Fetched again because the erase ran in between; an object that is gone by now is left alone.
    if ((h = live(id)) == nullptr) return;
    // The old value goes into the undo record, so this must come before the field is overwritten.
    undo_log_value(id, sub_kind, h->*field, value);
    h->*field = value;
    obj_mark_modified(h);
    if (mode != 0) KroEditDraw(id, mode);
}

// The face type is the 16-bit word at offset 2 of the object's data. It is read and written
// bytewise, so its address need not be aligned; is_face must have passed first.
int16_t face_type_of(const object_header* h) { return read_i16(obj_data(h) + 2); }

void write_face_type(int32_t id, int16_t type, int16_t mode) {
    object_header* h = live(id);
    if (h == nullptr) return;
    undo_log_value(id, UNDO_FACETYPE, face_type_of(h), type);
    std::memcpy(obj_data(h) + 2, &type, 2);
    obj_mark_modified(h);
    KroEditDraw(id, mode);
}

// Four data bytes are needed because the face type takes up bytes 2 and 3; a shorter record is not
// treated as a face.
bool is_face(const object_header* h) { return h->type == KIND_FACE_3D && h->bytecn >= kObjHeaderBytes + 4; }

const char* face_word(int16_t type) {
    switch (type) {
        case 0: return "KRO_FACE_OPAQUE";
        case 1: return "KRO_FACE_TRANSLUCENT";
        default: return "KRO_FACE_CLEAR";
    }
}

// The whole-object entries of a list (the drawing's selection for a null list).
std::vector<int32_t> whole_objects(osl* list) {
    if (list == nullptr && cur_krd != nullptr) list = cur_krd->selection;
    std::vector<int32_t> ids;
    if (list == nullptr) return ids;
    // The whole capacity is walked, because free slots can lie between used ones. Entries with a
    // vertex count are left out, since these edits apply to whole objects. The ids are returned as
    // a copy, so callers can replace objects while they loop.
    for (int32_t i = 0; i < list->capacity; ++i) {
        const osl_entry& e = list->entries[i];
        if (e.id != kOslFree && e.id != 0 && e.vcount == 0) ids.push_back(e.id);
    }
    return ids;
}

// A style or weight over a list: the seven kinds that take it, when it differs.
int16_t list_style_or_weight(osl* list, int sub_kind, int16_t object_header::*field, int16_t value, int16_t mode) {
    undo_begin_group();
    for (int32_t id : whole_objects(list)) {
        object_header* h = live(id);
        if (h == nullptr) {
            // The group must be closed on this way out too. Objects changed before the missing one
            // keep their new value, and their undo records stay in the group.
            undo_end_group();
            return kError;
        }
        if (!takes_style(h->type) || h->*field == value) continue;
        write_field(id, sub_kind, field, value, true, mode);
    }
    undo_end_group();
    return kOk;
}

// A style or weight of one object: recorded also when it changes nothing.
int16_t edit_style_or_weight(int32_t id, int16_t value, int16_t highest, int32_t comment, int32_t templ, int sub_kind,
                             int16_t object_header::*field) {
    if (value < 0 || value > highest) return kError;
    object_header* h = live(id);
    if (h == nullptr) return kError;
    // The second comment's number is the first plus 1, so the two strings must stay neighbours:
    // style uses 12211 and 12212, weight 12213 and 12214.
    record(comment, comment + 1, templ, {id, value});
    // A kind that takes no style or weight, or a value already set, gives KRO_WARNING and is
    // neither drawn nor logged for undo.
    if (!takes_style(h->type) || h->*field == value) return kWarning;
    write_field(id, sub_kind, field, value, true, kOwnColour);
    return kOk;
}


// A stroke-font text as stored: an 18-byte head (size, spacing, angle in tenths, width
// in hundredths, justifications in their stored codes, font, slant plus 45), the string
// with its zero, and a database key after it when the text carries one.
struct stroke_text {
    std::vector<uint8_t> header;  // the object header
    int32_t height = 0;
    int16_t spacing = 0, angle = 0, width = 0, hjus = 0, vjus = 0, font = 0, slant = 0;
    std::string text;
    std::vector<uint8_t> key;
};

bool read_stroke_text(int32_t id, stroke_text* t) {
    const object_header* h = live(id);
    // At least one byte must follow the head, so that there is room for the string's closing zero.
    if (h == nullptr || h->type != KIND_TEXT || h->bytecn < kObjHeaderBytes + kTextHeadBytes + 1) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(h);
    const uint8_t* d = obj_data(h);
    // The header is copied rather than pointed to, so the text stays usable after the stored
    // object is replaced.
    t->header.assign(bytes, bytes + kObjHeaderBytes);
    t->height = read_i32(d);
    t->spacing = read_i16(d + 4);
    t->angle = read_i16(d + 6);
    t->width = read_i16(d + 8);
    t->hjus = read_i16(d + 10);
    t->vjus = read_i16(d + 12);
    t->font = read_i16(d + 14);
    t->slant = read_i16(d + 16);
    const size_t room = static_cast<size_t>(h->bytecn - kObjHeaderBytes - kTextHeadBytes);
    // The search for the zero stops at the end of the record, so a string without one is not read
    // past it.
    const size_t n = strnlen(reinterpret_cast<const char*>(d + kTextHeadBytes), room);
    t->text.assign(reinterpret_cast<const char*>(d + kTextHeadBytes), n);
    t->key.clear();
    // The key is taken from the record's end, and only if it fits behind the string and its zero.
    // With 24 bytes of room and the string "ABC", 20 bytes remain: a key of 20 is carried, one of
    // 21 is not.
    if ((h->app_flags & APP_DB_KEY) && cur_settings != nullptr && cur_settings->db_key_length > 0 &&
        static_cast<size_t>(cur_settings->db_key_length) <= room - std::min(room, n + 1))
        t->key.assign(bytes + h->bytecn - cur_settings->db_key_length, bytes + h->bytecn);
    return true;
}

// The interface's justification codes against the stored ones: horizontal 0 left,
// 1 right, 2 centre (stored 4, 5, 3); vertical 4 top, 3 bottom, 2 centre (stored 1, 2, 3).
int16_t stored_hjus(int16_t v) { return static_cast<int16_t>(v == 0 ? 4 : v == 1 ? 5 : v == 2 ? 3 : v); }
int16_t stored_vjus(int16_t v) { return static_cast<int16_t>(v == 4 ? 1 : v == 3 ? 2 : v == 2 ? 3 : v); }

// Copies the flagged fields of the record into the text: false when none differs. The
// rotation is brought into [0, 360) first; the line spacing has no place in a stored
// stroke-font text (each line is a text of its own) and changes nothing.
bool text_apply_info(stroke_text* t, int16_t flags, const KRO_TEXT_INFO& in) {
    KRO_TEXT_INFO info = in;
    double rotation = info.rotation;
    // A rotation or width factor that is not finite counts as no change for the whole record,
    // whatever the flags say, since neither could be converted to an integer below.
    if (!std::isfinite(rotation) || !std::isfinite(info.width_factor)) return false;
    rotation = std::fmod(rotation, 360.0);
    // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 here, which is
    // stored as 2700. A rotation of 359.96 rounds to 3600 tenths, and the remainder by 3600 below
    // brings it to 0.
    if (rotation < 0) rotation += 360.0;
    bool changed = false;
    // A field is copied only when its flag is set and its value differs. The comparison is made in
    // stored units, so a rotation of 90.04 against a stored 900 is no change.
    auto set = [&](int16_t flag, auto& field, auto value) {
        if (!(flags & flag) || field == value) return;
        field = value;
        changed = true;
    };
    set(static_cast<int16_t>(KRO_TEXT_HEIGHT), t->height, info.height);
    set(static_cast<int16_t>(KRO_TEXT_CHAR_SPACING), t->spacing, info.char_sp);
    set(static_cast<int16_t>(KRO_TEXT_ROTATION), t->angle, static_cast<int16_t>(std::lround(rotation * 10.0) % 3600));
    // A width outside the int16 hundredths is refused by the checks, never wrapped.
    const double width = std::round(info.width_factor * 100.0);
    set(static_cast<int16_t>(KRO_TEXT_WIDTH_FACTOR), t->width,
        static_cast<int16_t>(std::clamp(width, -32768.0, 32767.0)));
    set(static_cast<int16_t>(KRO_TEXT_HJUS), t->hjus, stored_hjus(info.hjus));
    set(static_cast<int16_t>(KRO_TEXT_VJUS), t->vjus, stored_vjus(info.vjus));
    set(static_cast<int16_t>(KRO_TEXT_FONT), t->font, info.font);
    set(static_cast<int16_t>(KRO_TEXT_SLANT), t->slant, static_cast<int16_t>(std::clamp<int32_t>(info.slant, -1000, 1000) + 45));
    return changed;
}

// The checks every rebuilt text passes.
bool text_valid(const stroke_text& t) {
    const object_header* h = reinterpret_cast<const object_header*>(t.header.data());
    const int64_t most_height = cur_krd != nullptr ? cur_krd->max_x / 5 : INT32_MAX;
    return !t.text.empty() && t.text.size() <= 255 && t.height >= 2 && t.height <= most_height &&
           t.spacing <= 30000 && h->color >= 1 && h->color <= 255 && h->layer <= 255 && t.font >= 0 &&
           t.font <= 4 && t.slant >= 0 && t.slant <= 90 && t.width >= 50 && t.width <= 300 && t.angle >= 0 &&
           t.angle < 3600;
}

// Rebuilds the text under a new id in its own undo group (inside the caller's when one
// is open), its database key carried: the new id, or KRO_ERROR with the old text kept.
int32_t rebuild_text(int32_t id, const stroke_text& given, int16_t colour) {
    stroke_text t = given;
    // The double remainder also brings a negative angle into range: -900 becomes 2700. text_valid
    // refuses what lies outside 0 to 3599, so this has to come first.
    t.angle = static_cast<int16_t>(((t.angle % 3600) + 3600) % 3600);
    if (!text_valid(t)) return KRO_ERROR;
    std::vector<uint8_t> rec(t.header);
    auto put16 = [&](int16_t v) { rec.insert(rec.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2); };
    int32_t height = t.height;
    // The order must match the offsets in read_stroke_text: the 4-byte height, then seven 16-bit
    // values, 18 bytes in all, then the string with its zero and the key.
    rec.insert(rec.end(), reinterpret_cast<uint8_t*>(&height), reinterpret_cast<uint8_t*>(&height) + 4);
    for (int16_t v : {t.spacing, t.angle, t.width, t.hjus, t.vjus, t.font, t.slant}) put16(v);
    rec.insert(rec.end(), t.text.begin(), t.text.end());
    rec.push_back(0);
    rec.insert(rec.end(), t.key.begin(), t.key.end());
    // Checked before the size is narrowed into the 16-bit bytecn and before anything on the screen
    // or in the store has changed.
    if (rec.size() > static_cast<size_t>(obj_max_record_bytes())) return KRO_ERROR;
    // Points into the vector's own memory, so nothing may be appended to the record from here on.
    auto* made_head = reinterpret_cast<object_header*>(rec.data());
    made_head->bytecn = static_cast<int16_t>(rec.size());
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    // The copied header still holds the old text's box; the extents are worked out anew from the
    // finished record, because a new string, height or angle changes them.
    obj_extents_2d(made_head, &x1, &y1, &x2, &y2);
    made_head->x1 = x1;
    made_head->y1 = y1;
    made_head->x2 = x2;
    made_head->y2 = y2;
    // The old text is erased while its id still leads to the old shape. If the commit then fails,
    // it is drawn again in its own colour.
    KroEditDraw(id, kErase);
    const object_id made = obj_commit_rebuilt(id, rec);
    if (made == kStoreOff) {
        KroEditDraw(id, kOwnColour);
        return KRO_ERROR;
    }
    // With the mode KRO_ERASE the new text is stored but not drawn.
    if (colour != kErase) KroEditDraw(made, colour);
    return made;
}

// The flag names a recorded KroObjText line carries: "KRO_TEXT_HEIGHT or ..." without
// the last " or ".
void text_flag_names(int16_t flags, char* out, size_t size) {
    std::string names;
    // Bits 0 to 8 map to the macro strings 33 to 41, so the order of those strings must follow the
    // flag bits. Each string brings its own " or ", and the last one is cut off below. No known
    // flag gives "0".
    for (int bit = 0; bit < 9; ++bit) {
        if (!(flags & (1 << bit))) continue;
        names += get_macro_string(33 + bit);
    }
    if (names.size() >= 4 && names.compare(names.size() - 4, 4, " or ") == 0) names.resize(names.size() - 4);
    if (names.empty()) names = "0";
    str_copy_n(out, names.c_str(), size);
}
}  // namespace

extern "C" {

int16_t KroEditStyle(int32_t id, int16_t style) {
    return edit_style_or_weight(id, style, 15, 12211, 1107, UNDO_STYLE, &object_header::style);
}

int16_t KroEditWeight(int32_t id, int16_t weight) {
    return edit_style_or_weight(id, weight, 127, 12213, 1108, UNDO_WEIGHT, &object_header::weight);
}

int16_t KroEditColor(int32_t id, int16_t colour) {
    if (colour < 1 || colour > 255) return kError;
    object_header* h = live(id);
    if (h == nullptr) return kError;
    // Symbols and groups, in 2D and 3D, are left alone and nothing is recorded for them. A colour
    // that is already set is still recorded before the warning.
    if (instance(h->type)) return kWarning;
    record(12215, 12216, 1109, {id, colour});
    if (h->color == colour) return kWarning;
    write_field(id, UNDO_COLOR, &object_header::color, colour, true, kOwnColour);
    return kOk;
}

int16_t KroEditKind(int32_t id, int16_t kind) {
    object_header* h = live(id);
    if (h == nullptr) return kError;
    // Written without erasing or drawing, as the mode 0 asks for no redraw.
    if (h->spare1 != kind) write_field(id, UNDO_KIND_WORD, &object_header::spare1, kind, false, 0);
    return kOk;
}

int16_t KroEditAreaFill(int32_t id, int16_t fill) {
    if (fill != KRO_YES && fill != KRO_NO) return kError;
    // The object stores 1 or 0, not the interface's KRO_YES and KRO_NO; KroQueryAreaFill turns it
    // back and takes any nonzero value as KRO_YES.
    const int16_t flag = fill == KRO_YES ? 1 : 0;
    object_header* h = live(id);
    if (h == nullptr || !takes_fill(h->type, false)) return kError;
    if (h->spare2 != flag) write_field(id, UNDO_AREA_FILL, &object_header::spare2, flag, true, kOwnColour);
    return kOk;
}

int16_t KroEditFacetype(int32_t id, int16_t face_type, int16_t colour) {
    char word[24];
    // Checks the drawing mode; the word itself is not used, as this call records no macro line.
    if (!draw_mode_word(colour, word, sizeof word)) return kError;
    object_header* h = live(id);
    if (h == nullptr || !is_face(h)) return kError;
    if (face_type < 0 || face_type > 2 || face_type_of(h) == face_type) return kWarning;
    write_face_type(id, face_type, colour);
    return kOk;
}

int16_t KroEditLayer(int32_t id, int16_t layer, int16_t colour) {
    if (layer < 1 || layer > 255 || !draw_mode_known(colour)) return kError;
    object_header* h = live(id);
    if (h == nullptr) return kError;
    if (h->layer == layer) return kWarning;
    // Noted before the duplicate is made, because the header pointer is not used across that call.
    const bool keyed = (h->app_flags & APP_DB_KEY) != 0;
    KroEditDraw(id, kErase);
    edit_group group;
    // The layer change is made by a duplicate on the new layer that takes the old object's place,
    // so the object gets a new id. A caller that keeps the old id must look it up again.
    const object_id copy = obj_duplicate(id, layer, 1);
    if (copy == kStoreOff || copy == 0) {
        KroEditDraw(id, kOwnColour);
        return kError;
    }
    if (keyed && (h = live(copy)) != nullptr) {
        char key[256] = {};
        obj_db_key_copy(h, key);
        // A relation that could not be moved is only reported to the user; the layer change still
        // goes through.
        if (store_key_relation_moved.ask(static_cast<int16_t>(KRO_ERROR), key, id, copy) == KRO_ERROR) error_box(get_string(7082));
    }
    // The selection list entry is switched to the copy as the old object goes, so it has to follow
    // the key step, which still names both ids.
    osl_replace_and_delete(id, copy, 0, KroEditDelete);
    KroEditDraw(copy, static_cast<int16_t>(KRO_HIGHLIGHT));
    return kOk;
}

int32_t KroEditText(int32_t id, const char* text, int16_t colour) {
    char word[24];
    if (text == nullptr || !draw_mode_word(colour, word, sizeof word)) return KRO_ERROR;
    const size_t length = std::strlen(text);
    const object_header* h = live(id);
    if (h == nullptr || h->type != KIND_TEXT || h->bytecn < kObjHeaderBytes + kTextHeadBytes) return KRO_ERROR;
    // One byte per character is counted, so 255 characters is the longest string accepted;
    // text_valid holds the rebuilt text to the same limit.
    if (length == 0 || length > 255) return KRO_ERROR;
    stroke_text t;
    if (!read_stroke_text(id, &t)) return KRO_ERROR;
    t.text = text;
    const int32_t made = rebuild_text(id, t, colour);
    // A macro line is written only after the rebuild has succeeded, so a refused text leaves no
    // trace in the macro.
    if (made == KRO_ERROR) return KRO_ERROR;
    if (macro_rec.recording) {
        // The item is read into the record the call takes; the text is quoted so that a
        // double quote in it (the inch mark) cannot end the literal.
        if (macro_rec.verbose) {
            macro_write_comment(get_string(12217));
            macro_write_comment(get_string(12218));
        }
        macro_write_line(get_macro_string(101));
        char quoted[1400];
        char line[1600];
        if (macro_quote_text(text, quoted, sizeof quoted) >= 0 &&
            kr::format_macro_line(line, sizeof line, get_macro_string(493), {static_cast<const char*>(quoted), word}) > 0)
            macro_write_line(line);
    }
    return made;
}

int32_t KroEditTextProperties(int32_t id, int16_t flags, const KRO_TEXT_INFO* info, int16_t colour) {
    char word[24];
    if (info == nullptr || !draw_mode_word(colour, word, sizeof word)) return KRO_ERROR;
    stroke_text t;
    if (!read_stroke_text(id, &t)) return KRO_ERROR;
    // KRO_WARNING comes back in place of an id here, so a caller must test for it as well as for
    // KRO_ERROR before using the result as an object.
    if (!text_apply_info(&t, flags, *info)) return kWarning;
    return rebuild_text(id, t, colour);
}

int16_t KroObjText(osl* list, int16_t flags, const KRO_TEXT_INFO* info, int16_t colour) {
    char word[24];
    // The ids are taken before the first rebuild, because each rebuilt text gets a new id. An
    // empty list is an error here, while the other list edits accept it.
    const std::vector<int32_t> ids = whole_objects(list);
    if (ids.empty() || info == nullptr || !draw_mode_word(colour, word, sizeof word)) return kError;
    undo_begin_group();
    int rebuilt = 0;
    for (int32_t id : ids) {
        stroke_text t;
        // Objects that are not readable texts, or that already have the flagged values, are passed
        // over and do not count as rebuilt.
        if (!read_stroke_text(id, &t) || t.text.empty() || !text_apply_info(&t, flags, *info)) continue;
        if (rebuild_text(id, t, colour) == KRO_ERROR) {
            // A text the checks refuse ends the run. Those rebuilt before it stay rebuilt, in the
            // group that is closed here.
            undo_end_group();
            return kError;
        }
        ++rebuilt;
    }
    undo_end_group();
    if (macro_rec.recording) {
        char names[200] = "";
        text_flag_names(flags, names, sizeof names);
        record(12251, 12252, 1115, {static_cast<const char*>(names), word});
    }
    return rebuilt > 0 ? kOk : kWarning;
}

int16_t KroQueryAreaFill(int32_t id, int16_t* answer) {
    const object_header* h = live(id);
    if (h == nullptr || answer == nullptr) return kError;
    *answer = static_cast<int16_t>(h->spare2 != 0 ? KRO_YES : KRO_NO);
    return kOk;
}

int16_t KroQueryKind(int32_t id, int16_t* kind) {
    const object_header* h = live(id);
    if (h == nullptr || kind == nullptr) return kError;
    *kind = h->spare1;
    return kOk;
}

int16_t KroObjLayer(osl* list, int16_t layer, int16_t colour) {
    char word[24];
    if (layer < 1 || layer > 255 || !draw_mode_word(colour, word, sizeof word)) return kError;
    undo_begin_group();
    for (int32_t id : whole_objects(list)) {
        // A stop by the user ends the loop only: objects already moved stay on the new layer, the
        // group is closed and the call still returns KRO_OK.
        if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) break;
        const object_header* h = live(id);
        // Objects that are gone or already on the layer are skipped, so they neither get a new id
        // nor stop the run.
        if (h == nullptr || h->layer == layer) continue;
        KroEditLayer(id, layer, colour);
    }
    undo_end_group();
    record(12241, 12242, 1110, {layer, word});
    return kOk;
}

int16_t KroObjWeight(osl* list, int16_t weight, int16_t colour) {
    char word[24];
    if (weight < 0 || weight > 127 || !draw_mode_word(colour, word, sizeof word)) return kError;
    const int16_t r = list_style_or_weight(list, UNDO_WEIGHT, &object_header::weight, weight, colour);
    // Recorded once for the whole list, and not when a missing object ended the run.
    if (r == kOk) record(12243, 12244, 1111, {weight, word});
    return r;
}

int16_t KroObjStyle(osl* list, int16_t style, int16_t colour) {
    char word[24];
    if (style < 0 || style > 15 || !draw_mode_word(colour, word, sizeof word)) return kError;
    const int16_t r = list_style_or_weight(list, UNDO_STYLE, &object_header::style, style, colour);
    if (r == kOk) {
        char style_word[16];
        const char* names[] = {"KRO_SOLID", "KRO_DOTTED", "KRO_DASHED"};
        // The first three styles are recorded by name, the rest as a number: style 1 gives
        // "KRO_DOTTED", style 7 gives "7".
        if (style <= 2)
            str_copy_n(style_word, names[style], sizeof style_word);
        else
            kr::format_macro_line(style_word, sizeof style_word, "%hd", {style});
        record(12245, 12246, 1112, {style_word, word});
    }
    return r;
}

int16_t KroObjColor(osl* list, int16_t colour) {
    if (colour < 1 || colour > 255) return kError;
    const std::vector<int32_t> ids = whole_objects(list);
    undo_begin_group();
    for (int32_t id : ids) {
        object_header* h = live(id);
        if (h == nullptr) {
            undo_end_group();
            return kError;
        }
        if (instance(h->type)) {
            // A lone symbol or group gives a warning; among several entries it is skipped and the
            // others are still coloured.
            if (ids.size() == 1) {
                undo_end_group();
                return kWarning;
            }
            continue;
        }
        // No erase is asked for, as a new colour leaves the shape as it was; the object is simply
        // drawn again in its own colour.
        if (h->color != colour) write_field(id, UNDO_COLOR, &object_header::color, colour, false, kOwnColour);
    }
    undo_end_group();
    record(12247, 12248, 1113, {colour});
    return kOk;
}

int16_t KroObjKind(osl* list, int16_t kind) {
    if (kind < 0) return kError;
    for (int32_t id : whole_objects(list)) {
        object_header* h = live(id);
        if (h == nullptr) return kError;
        // Logged for undo and written even when the kind word already has this value, unlike in
        // KroEditKind.
        write_field(id, UNDO_KIND_WORD, &object_header::spare1, kind, false, 0);
    }
    return kOk;
}

int16_t KroObjAreaFill(osl* list, int16_t fill) {
    if (fill != KRO_YES && fill != KRO_NO) return kError;
    const int16_t flag = fill == KRO_YES ? 1 : 0;
    bool changed = false;
    undo_begin_group();
    for (int32_t id : whole_objects(list)) {
        object_header* h = live(id);
        if (h == nullptr) {
            undo_end_group();
            return kError;
        }
        if (!takes_fill(h->type, true) || h->spare2 == flag) continue;
        // Left erased: the caller redraws its views.
        KroEditDraw(id, kErase);
        if ((h = live(id)) == nullptr) continue;
        undo_log_value(id, UNDO_AREA_FILL, h->spare2, flag);
        h->spare2 = flag;
        changed = true;
    }
    // The loop writes the fields itself, so the change is marked once at the end, and not at all
    // when no object needed it.
    if (changed) obj_mark_modified(nullptr);
    undo_end_group();
    return kOk;
}

int16_t KroObjFacetype(osl* list, int16_t face_type, int16_t colour) {
    char word[24];
    if (!draw_mode_word(colour, word, sizeof word)) return kError;
    // An unknown face type is a warning, while an unknown drawing mode is an error. Both are
    // refused before the undo group is opened.
    if (face_type < 0 || face_type > 2) return kWarning;
    undo_begin_group();
    int changed = 0;
    for (int32_t id : whole_objects(list)) {
        object_header* h = live(id);
        if (h == nullptr || !is_face(h) || face_type_of(h) == face_type) continue;
        write_face_type(id, face_type, colour);
        ++changed;
    }
    undo_end_group();
    // Recorded even when no face changed, so the macro repeats the command on whatever is selected
    // when it is played.
    record(12249, 12250, 1114, {face_word(face_type), word});
    // No face changed: the face-type command tells the user so.
    return changed > 0 ? kOk : kWarning;
}

}  // extern "C"
