// The property filter's matching and its developer interface: the record copied in and
// out, keys set and read one at a time, a selection list filtered or filled.
//
// The record's key list word is never a pointer of ours nor freed: the keys live with the
// current filter and are reached by index only, so a record a macro made cannot make the
// program free or read memory. The weights are kept as a full set of 128 beside the
// record (whose list holds 127), so that every weight can be chosen. Recorded lines write
// all 255 colour switches and quote the user's texts so that a macro gives them back.
#include "attributes/propfilter.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/object_keys.h"
#include "attributes/propfilter_file.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/aux_records.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "strings_lib.h"

namespace {

// Only the exact value KRO_TRUE counts as on; any other number in a switch, as a macro may leave
// there, reads as off through on() and sw().
constexpr int16_t kOn = KRO_TRUE;
// Characters kept of a filter key, without the terminator. A buffer that receives one therefore
// needs 16 bytes.
constexpr int kKeyChars = 15;

bool on(int16_t v) { return v == kOn; }

// The object's kind as the 2D switch table has it; -1 for none.
int type_index_2d(const object_header* h) {
    // The number returned is the index into prop_2D_obj_types, so it has to keep the order in
    // which the dialog lists the kinds. Types 4 and 15 share switch 1.
    switch (h->type) {
        case KIND_LINESET: return 0;
        case 4:
        case 15: return 1;
        case 3: return 2;
        case KIND_NODE: return 3;
        case KIND_TEXT: return 4;
        case KIND_AUX: {
            const uint8_t* data = nullptr;
            object_header* aux = nullptr;
            // Of the auxiliary objects only subtype 5 has a switch. The others give -1, which
            // propfilter_test rejects whatever the inversion says.
            return aux_instance_subtype(h, &data, &aux) == 5 ? 5 : -1;
        }
        case KIND_SYMBOL: return 6;
        case KIND_GROUP: return 7;
        case 14: return 8;
        default: return -1;
    }
}

int type_index_3d(const object_header* h) {
    // Same contract as type_index_2d, but for the five switches of prop_3D_obj_types.
    switch (h->type) {
        case 101: return 0;
        case 108: return 1;
        case 102: return 2;
        case KIND_SYMBOL_3D: return 3;
        case KIND_GROUP_3D: return 4;
        default: return -1;
    }
}

// An empty list holds nothing, so with no layers listed an uninverted layer criterion rejects
// every object and an inverted one lets every object through.
bool listed(int16_t value, const int16_t* list, int count) {
    for (int i = 0; i < count; ++i)
        if (list[i] == value) return true;
    return false;
}

// Passes when the switch differs from the inversion: chosen and not inverted, or not
// chosen and inverted.
bool switch_passes(int16_t chosen, int16_t inverted) { return on(chosen) != on(inverted); }

// Symbols and groups of either mode are rejected by the colour, style and weight criteria alike,
// and inverting the criterion does not bring them back.
bool instance_kind(int kind) {
    return kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D;
}
// Kinds that the line style and weight criteria reject. Texts and auxiliary objects are in this
// list but not in instance_kind, so they can still be chosen by colour.
bool styleless_kind(int kind) { return instance_kind(kind) || kind == KIND_TEXT || kind == KIND_AUX || kind == 112; }

// Null when no drawing is current or the layer number is out of range; the callers then use the
// object's own colour, style and weight.
const layer_entry* layer_of(const object_header* h) {
    krd* d = cur_krd;
    if (d == nullptr || d->layers == nullptr || h->layer < 0 || h->layer >= d->layer_count) return nullptr;
    return &d->layers[h->layer];
}

// The one weight set behind the current filter. propfilter_test reads this set and never the
// record's list, so whoever replaces the current record must also bring the set up to date.
std::bitset<128>& weight_set() {
    static std::bitset<128> weights;
    return weights;
}

void weights_from_record(const KRO_PROPERTY_FILTER& f) {
    weight_set().reset();
    // The count comes from the caller's record and bounds the index into the list, so it is forced
    // into 0 to 127 before the loop.
    const int n = std::clamp<int>(f.prop_weight_count, 0, 127);
    for (int i = 0; i < n; ++i) {
        const int w = f.prop_weight_list.field[i];
        // Values outside the set are skipped, and a weight listed twice just sets the same bit
        // again.
        if (w >= 0 && w < 128) weight_set().set(static_cast<size_t>(w));
    }
}

bool recording() { return macro_rec.recording == 1; }

void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[400];
    // A line that cannot be formatted is left out of the macro.
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

const char* sw(int16_t v) { return on(v) ? "KRO_TRUE" : "KRO_FALSE"; }

std::string quoted_text(const char* text) {
    // A null text is quoted like an empty one, so the recorded call still has its argument.
    char out[512] = {};
    macro_quote_text(text != nullptr ? text : "", out, sizeof out);
    return out;
}

void comment(int first, int last) {
    if (!macro_rec.verbose) return;
    // Both ends are included: comment(12292, 12293) writes two lines.
    for (int m = first; m <= last; ++m) {
        const std::string text = get_string(m);
        macro_write_comment(text.c_str());
    }
}

void record_info(const KRO_PROPERTY_FILTER& f, const char* file) {
    if (!recording()) return;
    comment(12292, 12293);
    record(1064, {sw(f.prop_filter_add)});
    record(1065, {sw(f.prop_color)});
    record(1066, {sw(f.prop_color_inv)});
    for (int16_t i = 0; i < 255; ++i) record(1067, {i, sw(f.prop_color_buttons.field[i])});
    record(1068, {sw(f.prop_line_style)});
    record(1069, {sw(f.prop_line_style_inv)});
    for (int16_t i = 0; i < 16; ++i) record(1070, {i, sw(f.prop_line_style_list.field[i])});
    record(1071, {sw(f.prop_layer)});
    record(1072, {sw(f.prop_layer_inv)});
    // The clamped count is both written and used as the loop limit, so the macro's count agrees
    // with the entries that follow it.
    const int16_t layers = static_cast<int16_t>(std::clamp<int>(f.prop_layer_count, 0, 256));
    record(1073, {layers});
    for (int16_t i = 0; i < layers; ++i) record(1074, {i, int16_t(f.prop_layer_list.field[i])});
    record(1075, {sw(f.prop_2D_obj)});
    record(1076, {sw(f.prop_2D_obj_inv)});
    for (int16_t i = 0; i < 9; ++i) record(1077, {i, sw(f.prop_2D_obj_types.field[i])});
    record(1078, {sw(f.prop_3D_obj)});
    record(1079, {sw(f.prop_3D_obj_inv)});
    for (int16_t i = 0; i < 5; ++i) record(1080, {i, sw(f.prop_3D_obj_types.field[i])});
    record(1081, {sw(f.prop_weight)});
    record(1082, {sw(f.prop_weight_inv)});
    // The record's list has 127 places, so a larger count in the caller's record must not drive
    // the loop below.
    const int16_t weights = static_cast<int16_t>(std::clamp<int>(f.prop_weight_count, 0, 127));
    record(1083, {weights});
    for (int16_t i = 0; i < weights; ++i) record(1084, {i, int16_t(f.prop_weight_list.field[i])});
    record(1085, {sw(f.prop_key)});
    record(1086, {sw(f.prop_key_inv)});
    record(1087, {int16_t(f.prop_key_count)});
    // The key list word is recorded as 0 whatever the record holds; the keys themselves are
    // recorded one by one by KroSetPropertyFilterKey.
    record(1088, {int32_t(0)});
    const std::string name = quoted_text(file);
    record(1090, {name.c_str()});
}

// A null and an empty name both mean the current filter in memory rather than a file.
bool has_file(const char* file) { return file != nullptr && file[0] != '\0'; }

}  // namespace

void propfilter_set_weights(const std::bitset<128>& weights) { weight_set() = weights; }
const std::bitset<128>& propfilter_weights() { return weight_set(); }

// The list has 127 places, so a set rebuilt from it can never hold all 128 weights. Call
// propfilter_set_weights afterwards where the full choice matters.
void propfilter_sync_weights() { weights_from_record(*propfilter_current()); }

// The criteria that are switched on are joined by "and": the first one that fails rejects the
// object. Each sets `any`, so that a filter with no criterion on can be told apart at the end.
int32_t propfilter_test(const object_header* h) {
    const KRO_PROPERTY_FILTER* current = propfilter_current();
    if (current == nullptr || h == nullptr) return KRO_ERROR;
    const KRO_PROPERTY_FILTER& f = *current;
    const layer_entry* layer = layer_of(h);
    bool any = false;
    if (on(f.prop_color)) {
        any = true;
        if (instance_kind(h->type)) return KRO_ERROR;
        // A layer colour other than 0 overrides the object's own. With layer colour 4 and object
        // colour 7 the test looks at colour 4, which is switch 3 because the switches start at
        // colour 1.
        const int colour = layer != nullptr && layer->color != 0 ? layer->color : h->color;
        // A colour without a switch (0 or beyond 255) counts as not chosen.
        const int16_t chosen = colour >= 1 && colour <= 255 ? f.prop_color_buttons.field[colour - 1] : KRO_FALSE;
        if (!switch_passes(chosen, f.prop_color_inv)) return KRO_ERROR;
    }
    if (on(f.prop_line_style)) {
        any = true;
        if (styleless_kind(h->type)) return KRO_ERROR;
        // Here 0 is a real style, so a layer without an override is marked by a negative value,
        // unlike the colour above. The weight below works the same way.
        const int style = layer != nullptr && layer->style >= 0 ? layer->style : h->style;
        const int16_t chosen = style >= 0 && style < 16 ? f.prop_line_style_list.field[style] : KRO_FALSE;
        if (!switch_passes(chosen, f.prop_line_style_inv)) return KRO_ERROR;
    }
    // Only the type criterion of the mode in use is looked at. One left on for the other mode
    // neither rejects an object nor counts in `any`.
    if (app->mode_3d == 0 && on(f.prop_2D_obj)) {
        any = true;
        const int i = type_index_2d(h);
        if (i < 0 || !switch_passes(f.prop_2D_obj_types.field[i], f.prop_2D_obj_inv)) return KRO_ERROR;
    }
    if (app->mode_3d != 0 && on(f.prop_3D_obj)) {
        any = true;
        const int i = type_index_3d(h);
        if (i < 0 || !switch_passes(f.prop_3D_obj_types.field[i], f.prop_3D_obj_inv)) return KRO_ERROR;
    }
    if (on(f.prop_layer)) {
        any = true;
        int16_t list[256];
        const int n = std::clamp<int>(f.prop_layer_count, 0, 256);
        for (int i = 0; i < n; ++i) list[i] = f.prop_layer_list.field[i];
        // The list counts from 0 for layer 1, matching the rows of the dialog's layer list: an
        // object on layer 3 is looked up as 2.
        const bool in = listed(static_cast<int16_t>(h->layer - 1), list, n);
        // Rejects when listed and inverted, or when not listed and not inverted. The weight
        // criterion uses the same comparison.
        if (in == on(f.prop_layer_inv)) return KRO_ERROR;
    }
    if (on(f.prop_weight)) {
        any = true;
        if (styleless_kind(h->type)) return KRO_ERROR;
        const int weight = layer != nullptr && layer->weight >= 0 ? layer->weight : h->weight;
        const bool in = weight >= 0 && weight < 128 && weight_set().test(static_cast<size_t>(weight));
        if (in == on(f.prop_weight_inv)) return KRO_ERROR;
    }
    if (on(f.prop_key)) {
        krd* d = cur_krd;
        // Without a named drawing and a database there are no keys to compare, so the key
        // criterion is passed over; the object has already met the other criteria.
        if (d == nullptr || d->file_name[0] == '\0' || d->short_name[0] == '\0' || cur_settings == nullptr ||
            cur_settings->db_name[0] == '\0')
            return KRO_OK;
        // An object without a key is rejected even when the criterion is inverted: "not these
        // keys" still means objects that have one.
        if (!(h->app_flags & APP_DB_KEY)) return KRO_ERROR;
        char key[256] = {};
        KroDbGetKey(h->segid, key);
        // Trailing blanks are removed on both sides, so a key padded to a fixed width equals the
        // same key without padding.
        str_trim_right(key);
        bool equal = false;
        for (const std::string& k : propfilter_keys()) {
            std::string listed_key = k;
            while (!listed_key.empty() && listed_key.back() == ' ') listed_key.pop_back();
            if (listed_key == key) equal = true;
        }
        return equal != on(f.prop_key_inv) ? KRO_OK : KRO_ERROR;
    }
    // A filter with no criterion switched on passes nothing. KroPropFilterAdd then adds no object,
    // and KroPropFilterFilter empties the list of every object it can fetch.
    return any ? KRO_OK : KRO_ERROR;
}

extern "C" {

int16_t KroGetPropertyFilterInfo(KRO_PROPERTY_FILTER* out, const char* file) {
    KRO_PROPERTY_FILTER* current = propfilter_current();
    // A current filter must exist even when the values are to come from a file.
    if (current == nullptr || out == nullptr) return static_cast<int16_t>(KRO_ERROR);
    if (has_file(file)) {
        propfilter_read_file(file, out);
    } else {
        const int16_t add = out->prop_filter_add;
        *out = *current;
        (void)add;
    }
    // The key list word is the caller's: it is cleared, never freed nor filled.
    out->prop_key_list = 0;
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroSetPropertyFilterInfo(const KRO_PROPERTY_FILTER* in, const char* file) {
    if (in == nullptr) return static_cast<int16_t>(KRO_ERROR);
    int16_t saved = 0;
    const bool rec = recording();
    if (rec) {
        // The caller's record is written to the macro before recording is paused. The pause covers
        // the work below, so that one call by the user does not leave further lines behind, and
        // `saved` carries the state to the resume at the end.
        record_info(*in, file);
        macro_record_pause(&saved);
    }
    int16_t result = static_cast<int16_t>(KRO_OK);
    if (has_file(file)) {
        if (propfilter_write_file(file, in) != 0) result = static_cast<int16_t>(KRO_ERROR);
    } else {
        KRO_PROPERTY_FILTER* current = propfilter_current();
        if (current == nullptr) {
            result = static_cast<int16_t>(KRO_ERROR);
        } else {
            *current = *in;
            current->prop_key_list = 0;
            if (current->prop_key_count < 0) current->prop_key_count = 0;
            // All former keys are dropped and replaced by empty ones, so the keys have to be set
            // after this call. A count of 3 makes indexes 0 to 2 valid for
            // KroSetPropertyFilterKey.
            propfilter_keys().assign(static_cast<size_t>(current->prop_key_count), std::string());
            // This overwrites the full set with what the list holds, so a caller that needs all
            // 128 weights sets them again after this call.
            weights_from_record(*current);
        }
    }
    if (rec) macro_record_resume(saved);
    return result;
}

int16_t KroSetPropertyFilterKey(int16_t index, const char* key, const char* file) {
    KRO_PROPERTY_FILTER* current = propfilter_current();
    if (current == nullptr || key == nullptr) return static_cast<int16_t>(KRO_ERROR);
    if (recording()) {
        comment(12299, 12300);
        const std::string k = quoted_text(key), f = quoted_text(has_file(file) ? file : "");
        record(1094, {index, k.c_str(), f.c_str()});
    }
    if (has_file(file)) {
        // The file route does not depend on the current key count: index 3 is simply the entry
        // Key_3 of section Key.
        const std::string name = "Key_" + std::to_string(index);
        return WritePrivateProfileString("Key", name.c_str(), key, file) ? static_cast<int16_t>(KRO_OK)
                                                                         : static_cast<int16_t>(KRO_ERROR);
    }
    std::vector<std::string>& keys = propfilter_keys();
    // The index must lie within both the record's count and the vector, because the record can be
    // changed through propfilter_current() without the vector following.
    if (index < 0 || index >= current->prop_key_count || static_cast<size_t>(index) >= keys.size())
        return static_cast<int16_t>(KRO_ERROR);
    // strnlen stops at 15 characters, so a longer key is cut: one of 20 characters keeps its first
    // 15.
    keys[static_cast<size_t>(index)] = std::string(key, strnlen(key, kKeyChars));
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroGetPropertyFilterKey(int16_t index, char* key, const char* file) {
    KRO_PROPERTY_FILTER* current = propfilter_current();
    if (current == nullptr || key == nullptr) return static_cast<int16_t>(KRO_ERROR);
    // The caller gets an empty string on every failure past this point, not old buffer contents.
    key[0] = '\0';
    if (has_file(file)) {
        const std::string name = "Key_" + std::to_string(index);
        char text[kKeyChars + 1] = {};
        GetPrivateProfileString("Key", name.c_str(), "", text, sizeof text, file);
        // All 16 bytes are copied, as in the route through memory, so the caller's buffer must
        // hold at least 16.
        std::memcpy(key, text, sizeof text);
        // A missing entry and an empty one both give KRO_ERROR. The dialog relies on this to find
        // the end of the keys in a file.
        return text[0] != '\0' ? static_cast<int16_t>(KRO_OK) : static_cast<int16_t>(KRO_ERROR);
    }
    const std::vector<std::string>& keys = propfilter_keys();
    if (index < 0 || index >= current->prop_key_count || static_cast<size_t>(index) >= keys.size())
        return static_cast<int16_t>(KRO_ERROR);
    const std::string& k = keys[static_cast<size_t>(index)];
    // Copies the terminator along with a short key: "AB" takes 3 bytes. For a key longer than 15
    // characters the sixteenth byte is not a terminator, which is why the next line sets it.
    std::memcpy(key, k.c_str(), std::min<size_t>(k.size(), kKeyChars) + 1);
    key[kKeyChars] = '\0';
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroPropFilterFilter(osl* list) {
    // A null list means the current selection.
    osl* l = list != nullptr ? list : osl_current_selection();
    if (l == nullptr || KroOslCount(l) <= 0) return static_cast<int16_t>(KRO_ERROR);
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    // The failing ids are collected first and removed afterwards, so that the list does not change
    // while it is being walked.
    std::vector<int32_t> failing;
    osl_each_entry(l, [&](osl*, int32_t id, int16_t) {
        object_header* h = nullptr;
        // An entry whose object cannot be fetched is not tested and stays in the list.
        if (obj_get(id, &h) == 0 && propfilter_test(h) != KRO_OK) failing.push_back(id);
        return true;
    });
    for (const int32_t id : failing) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_remove(l, &item);
        KroEditDraw(id, -3);
    }
    SetCursor(old);
    if (recording()) {
        comment(12294, 12295);
        // The recorded line names no list, whichever one was passed in.
        record(1091, {});
    }
    return static_cast<int16_t>(KRO_OK);
}

void KroPropFilterAdd(osl* list) {
    osl* l = list != nullptr ? list : osl_current_selection();
    if (l == nullptr) return;
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    const int16_t page = app->mode_3d ? PAGE_LAYER_3D : PAGE_LAYER;
    // Ids are gathered rather than added at once, so the selection and the drawing are touched
    // only after the object walk has ended.
    std::vector<int32_t> passing;
    app->walk_restart = 1;
    // This setting outlives the loop. Leaving the loop by `break` still reaches the call that
    // turns it off, and any new exit has to do so as well.
    walk_filter_displayed(1);
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        // Stopping by the user ends the search only: the objects found so far are still added.
        if (KroAbort(KRO_TRUE) == KRO_YES) break;
        // Objects on pages of another kind than the current mode's layers are passed over.
        if (h->page_kind != page) continue;
        if (propfilter_test(h) == KRO_OK) passing.push_back(h->segid);
    }
    walk_filter_displayed(0);
    for (const int32_t id : passing) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        // The first failure ends the adding with a message; the objects added before it stay in
        // the list.
        if (osl_add(l, &item, 0) < 0) {
            KroPutErrorMsg("Failure during OslAdd operation");
            break;
        }
        KroEditDraw(id, app->highlight_color);
    }
    SetCursor(old);
    if (recording()) {
        comment(12296, 12298);
        record(1092, {});
    }
}

}  // extern "C"
