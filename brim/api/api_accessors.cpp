// Accessors of the current drawing record, the application and the program's texts:
// extents, symbol switches, the modified flag, the drawing's database login, the program
// mode, highlight colour, paths, error numbers, the character set, message texts as
// handles and the copy of such a text into a macro's string variable.
#include "api/api_accessors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "kr/handles.h"
#include "kr/modules.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "zml/zml.h"

KR_ORDINAL_EXPORTS(zml);

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Message texts handed to macros live in host-owned slots named by 32-bit handles; a
// slot is reused after kTextSlots further texts, and its old handle then dies, so a
// stale or made-up number is refused instead of read.
constexpr auto kMessageText = static_cast<HandleKind>(static_cast<uint16_t>(HandleKind::FirstUser) + 27);
constexpr int kTextSlots = 32;
constexpr int kTextBytes = 512;
struct text_slot {
    uint32_t handle = 0;
    char text[kTextBytes] = {};
};
text_slot g_texts[kTextSlots];
int g_next_text = 0;

// The 134 characters accepted in typed text.
const unsigned char kCharSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                 "!@#$%^&*()-=_+\\/?;:'\"[]{},.<> `|~"
                                 "\x15\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90"
                                 "\x27\x27\x95\x96\x97\x98\x99\x9a\x9c\x9e\x20\xa1\xa2\xa3\xa4\xa5\xa8\xad\xe1\xe6\xf8";

const char* path_of(int16_t kind, int16_t index, char** writable) {
    *writable = nullptr;
    char* p = nullptr;
    switch (kind) {
        case 0: p = app->drawing_folder; break;
        case 1:
            if (index < 0 || index > 7) return nullptr;
            p = app->macro_folders[index];
            break;
        case 2:
            if (index < 0 || index > 15) return nullptr;
            p = app->symbol_folders[index];
            break;
        case 4: p = app->database_folder; break;
        case 5: p = app->temp_folder; break;
        case 6: p = app->work_folder; break;
        case 7: p = app->scanned_image_folder; break;
        case 8: p = app->screen_bitmap_folder; break;
        case 9: p = app->layer_folder; break;
        case 11: p = app->fonts_folder; break;
        case 12: p = app->program_folder; break;
        case 13: p = app->ref_zrd_folder; break;
        case 14: p = app->ref_file_folder; break;
        default: return "";  // no path of this kind
    }
    *writable = p;
    return p;
}

}  // namespace

const char* message_text_of(int32_t handle) {
    auto* slot = static_cast<text_slot*>(kr::handle_get(static_cast<uint32_t>(handle), kMessageText));
    return slot != nullptr ? slot->text : nullptr;
}

extern "C" {

void KroGetWorldExtents(KRO_WORLD_RECT* out) {
    if (out == nullptr || cur_krd == nullptr) return;
    out->left = cur_krd->min_x;
    out->bottom = cur_krd->min_y;
    out->right = cur_krd->max_x;
    out->top = cur_krd->max_y;
}

void KroGetDBExtents(KRO_WORLD_RECT* out) {
    if (out == nullptr || cur_settings == nullptr) return;
    drawing_recalc_extents();
    const int32_t* e = cur_settings->extents;
    out->left = std::min(e[0], e[2]);
    out->right = std::max(e[0], e[2]);
    out->bottom = std::min(e[1], e[3]);
    out->top = std::max(e[1], e[3]);
}

void KroSetSymSaveEnable(int16_t on) {
    if (cur_krd) cur_krd->symbol_save_enable = on == KRO_TRUE ? 1 : 0;
}

int16_t KroGetSymReload() {
    return cur_krd && cur_krd->symbol_reload ? static_cast<int16_t>(KRO_TRUE) : static_cast<int16_t>(KRO_FALSE);
}

void KroSetSymReload(int16_t on) {
    if (cur_krd) cur_krd->symbol_reload = on == KRO_TRUE ? 1 : 0;
}

int16_t KroGetSymbolRedraw() { return cur_krd ? cur_krd->symbol_redraw : kError; }

int16_t KroSetSymbolRedraw(int16_t mode) {
    if (cur_krd == nullptr || mode < 0 || mode > 4) return kError;
    cur_krd->symbol_redraw = mode;
    return kOk;
}

int16_t KroGetTextRedraw() {
    if (cur_krd == nullptr) return kError;
    if (cur_krd->text_redraw == 1) return static_cast<int16_t>(KRO_ON);
    if (cur_krd->text_redraw == 0) return static_cast<int16_t>(KRO_OFF);
    return kError;
}

int16_t KroSetTextRedraw(int16_t on) {
    if (cur_krd == nullptr || (on != KRO_ON && on != KRO_OFF)) return kError;
    cur_krd->text_redraw = on == KRO_ON ? 1 : 0;
    return kOk;
}

void KroSetDirty(int16_t on) {
    if (cur_krd == nullptr) return;
    if (on == KRO_TRUE) cur_krd->modified = 1;
    if (on == KRO_FALSE) cur_krd->modified = 0;
}

int16_t KroGetSpace() { return cur_krd ? static_cast<int16_t>(cur_krd->paper_space ? 0 : 1) : kError; }

int16_t KroSetSpace(int16_t space) {
    if (cur_krd == nullptr || (space != 0 && space != 1)) return kError;
    cur_krd->paper_space = space == 1 ? 0 : 1;
    return kOk;
}

void KroDbGetUserName(char* name) {
    if (name == nullptr) return;
    std::strcpy(name, cur_krd ? cur_krd->db_user : "");
}

int16_t KroDbSetUserName(const char* name) {
    if (cur_krd == nullptr || name == nullptr || std::strlen(name) > 30) return kError;
    std::strcpy(cur_krd->db_user, name);
    return kOk;
}

// The password is the drawing's own and never handed out: a caller learns only whether
// one is set ("*"), never its text.
void KroDbGetUserPassword(char* password) {
    if (password == nullptr) return;
    std::strcpy(password, cur_krd && cur_krd->db_password[0] != '\0' ? "*" : "");
}

int16_t KroDbSetUserPassword(const char* password) {
    if (cur_krd == nullptr || password == nullptr || std::strlen(password) > 30) return kError;
    std::strcpy(cur_krd->db_password, password);
    return kOk;
}

int16_t KroSetProgMode(int16_t mode) {
    if (mode != KRO_2D_MODE && mode != KRO_3D_MODE) return kError;
    app->mode_3d = mode == KRO_3D_MODE ? 1 : 0;
    return kOk;
}

int16_t KroGetActiveCommand() { return app->current_command; }

int16_t KroGetHighlightColor() { return app->highlight_color; }

int16_t KroSetHighlightColor(int16_t colour) {
    if (colour < 1 || colour > 255) return kError;
    app->highlight_color = colour;
    return kOk;
}

int16_t KroGetPaths(char* buffer, int16_t kind, int16_t index) {
    if (buffer == nullptr) return kError;
    char* writable = nullptr;
    const char* path = path_of(kind, index, &writable);
    if (path == nullptr) return kError;
    if (writable != nullptr) std::snprintf(buffer, kPathSize, "%s", path);
    return kOk;
}

int16_t KroSetPaths(const char* path, int16_t kind, int16_t index) {
    if (path == nullptr || std::strlen(path) > 64) return kError;
    char* writable = nullptr;
    if (path_of(kind, index, &writable) == nullptr) return kError;
    if (writable != nullptr) std::snprintf(writable, kPathSize, "%s", path);
    return kOk;
}

void KroGetDbPath(char* buffer) { KroGetPaths(buffer, 4, 0); }

void KroGetNetworkID(char* id) {
    if (id != nullptr) std::snprintf(id, 4, "%s", app->user_id);
}

int16_t KroGetErrno() { return static_cast<int16_t>(errno); }

int16_t KroGetKrErrno() { return static_cast<int16_t>(app->kr_errno); }

int32_t KroGetMsg(int16_t id) {
    text_slot& slot = g_texts[g_next_text];
    g_next_text = (g_next_text + 1) % kTextSlots;
    if (slot.handle != 0) kr::handle_free(slot.handle, kMessageText);
    std::snprintf(slot.text, sizeof slot.text, "%s", get_string(id));
    slot.handle = kr::handle_new(kMessageText, &slot);
    return static_cast<int32_t>(slot.handle);
}

int16_t KroGetCharSetSize() { return static_cast<int16_t>(sizeof kCharSet - 1); }

void KroGetCharSet(char* out, int16_t n) {
    if (out == nullptr || n < 1) return;
    const int count = std::min<int>(n, KroGetCharSetSize());
    std::memcpy(out, kCharSet, static_cast<size_t>(count));
}

// Node drawing: Set switches it to what it is told (off for KRO_OFF), Get only reports.
int16_t KroSetDrawNode(int16_t on) {
    app->draw_nodes = on == KRO_OFF ? 0 : 1;
    return kOk;
}

int16_t KroGetDrawNode(int16_t* on) {
    if (on == nullptr) return kError;
    *on = app->draw_nodes ? static_cast<int16_t>(KRO_ON) : static_cast<int16_t>(KRO_OFF);
    return kOk;
}

// Copies a text into a macro's string variable. The text is named by a handle the host
// gave out (KroGetMsg), never by an address: a number that is not a live handle is
// refused.
int16_t KroBasicCopyString(int32_t text, uint32_t variable) {
    const char* t = message_text_of(text);
    if (t == nullptr) return kError;
    return macro_string_set(variable, t);
}

int16_t macro_string_set(uint32_t variable, const char* text) {
    using copy_fn = int32_t (*)(uint32_t, const char*);
    for (const KrOrdinalExport* e = zml_ordinal_exports; e->ordinal != 0; ++e)
        if (e->ordinal == ZML_ORD_COPY_STRING)
            return reinterpret_cast<copy_fn>(e->proc)(variable, text) == 0 ? kOk : kError;
    return kError;
}

}  // extern "C"
