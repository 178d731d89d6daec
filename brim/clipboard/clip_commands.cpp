// Edit Copy, Cut and Paste: the selection put on the clipboard as a native block (with a
// picture and a bitmap of it for other programs), and the best format on the clipboard
// pasted and placed. While the keyboard focus is in a text control, the control copies,
// cuts and pastes its own text instead.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "api/api_edit.h"
#include "text/text_settings.h"
#include "clipboard/clip_paste_special.h"
#include "core/recording.h"
#include "core/wait_cursor.h"
#include "display/redraw.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/vector_capture.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_startup.h"
#include "store/osl.h"
#include "input/osl_ops.h"
#include "input/point3d.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/macro_windows.h"
#include "macro/recording.h"
#include "quillan.h"
#include "clipboard/clip_api.h"
#include "clipboard/clip_block.h"
#include "clipboard/clip_pictures.h"
#include "clipboard/clip_vectors.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"
#include "ole/ole_clipboard.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"
#include "kro_records.h"
#include "text/truetype.h"
#include "win32.h"

namespace {

constexpr int kFormatNative = 0;
// The word that ends the verbose comment of a recorded paste, naming the recorded call.
constexpr const char* kPasteWord = "PasteSpecial";
constexpr int kFormatVectors = 1;

constexpr int kFormatPicture = 2;
constexpr int kFormatBitmap = 3;
constexpr int kFormatRtf = 4;
constexpr int kFormatText = 5;
constexpr int kFormatEmbedSource = 6;

UINT native_format() { return static_cast<UINT>(app->clipboard_formats[kFormatNative]); }
UINT vectors_format() { return static_cast<UINT>(app->clipboard_formats[kFormatVectors]); }

// The index of a format among the first six of the table; -1 for any other.
int format_index(UINT format) {
    if (format == 0) return -1;
    for (int i = 0; i <= kFormatText; ++i)
        if (static_cast<UINT>(app->clipboard_formats[i]) == format) return i;
    return -1;
}

// A block of one format on the clipboard, copied out; empty when there is none.
std::vector<uint8_t> clipboard_block(UINT format) {
    std::vector<uint8_t> bytes;
    if (format == 0 || !OpenClipboard(app->frame_window)) return bytes;
    const HGLOBAL mem = GetClipboardData(format);
    if (mem) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(mem));
        if (p != nullptr) {
            bytes.assign(p, p + GlobalSize(mem));
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    return bytes;
}

// The picture on the clipboard with a metafile of its own, so that placing it does not
// depend on the clipboard keeping it; a null metafile when there is none.
METAFILEPICT clipboard_picture() {
    METAFILEPICT pict{};
    if (!OpenClipboard(app->frame_window)) return pict;
    const HGLOBAL mem = GetClipboardData(CF_METAFILEPICT);
    const auto* p = mem && GlobalSize(mem) >= sizeof(METAFILEPICT) ? static_cast<const METAFILEPICT*>(GlobalLock(mem))
                                                                    : nullptr;
    if (p != nullptr) {
        pict = *p;
        pict.hMF = HMETAFILE();
        std::vector<uint8_t> bytes(GetMetaFileBitsEx(p->hMF, 0, nullptr));
        const UINT size = static_cast<UINT>(bytes.size());
        if (size != 0 && GetMetaFileBitsEx(p->hMF, size, bytes.data()) == size)
            pict.hMF = SetMetaFileBitsEx(size, bytes.data());
        GlobalUnlock(mem);
    }
    CloseClipboard();
    return pict;
}

// A copy of the bitmap on the clipboard, so that placing it does not depend on the
// clipboard keeping it; null when there is none or it is damaged.
HBITMAP clipboard_bitmap() {
    HBITMAP copy;
    if (!OpenClipboard(app->frame_window)) return copy;
    BITMAP bm{};
    std::vector<uint8_t> bits;
    if (clip_bitmap_read(HBITMAP(GetClipboardData(CF_BITMAP)), &bm, &bits)) {
        bm.bmBits = bits.data();
        copy = CreateBitmapIndirect(&bm);
    }
    CloseClipboard();
    return copy;
}

// What one paste takes from the clipboard, held until the paste ends.
struct PasteSource {
    int index = -1;
    std::vector<uint8_t> block;  // native objects, vectors, text
    METAFILEPICT picture{};
    HBITMAP bitmap;
    PasteSource() = default;
    PasteSource(const PasteSource&) = delete;
    PasteSource& operator=(const PasteSource&) = delete;
    ~PasteSource() {
        if (picture.hMF) DeleteMetaFile(picture.hMF);
        if (bitmap) DeleteObject(bitmap);
    }
};

void source_load(PasteSource& src, int index) {
    src.index = index;
    switch (index) {
        case kFormatPicture: src.picture = clipboard_picture(); break;
        case kFormatBitmap: src.bitmap = clipboard_bitmap(); break;
        default: src.block = clipboard_block(static_cast<UINT>(app->clipboard_formats[index])); break;
    }
}

// The text of a text block, up to its first NUL.
std::string block_text(const std::vector<uint8_t>& block) {
    const auto* p = reinterpret_cast<const char*>(block.data());
    return std::string(p, strnlen(p, block.size()));
}

// The size of what was taken, in current units: 0, or -99 when it cannot be pasted here.
int32_t source_size(const PasteSource& src, double size[3]) {
    size[0] = size[1] = size[2] = 0;
    switch (src.index) {
        case kFormatNative:
            return src.block.empty() ? -99 : clip_native_size(src.block.data(), src.block.size(), size);
        case kFormatVectors: return src.block.empty() ? -99 : clipvec_size(src.block.data(), src.block.size(), size);
        case kFormatPicture:
            if (!src.picture.hMF) return -99;
            clip_picture_size(src.picture, size);
            return 0;
        case kFormatBitmap: return clip_bitmap_size(src.bitmap, size);
        case kFormatRtf:
        case kFormatText: {
            if (src.block.empty()) return -99;
            KRO_TRUETYPE_INFO font{};
            KroGetTrueTypeInfo(&font);
            const std::string text = block_text(src.block);
            return ttext_layout(static_cast<int16_t>(src.index == kFormatRtf ? KRO_TRUETYPE_RTF : KRO_TRUETYPE_TEXT),
                                text.c_str(), text.size(), &font, size);
        }
        default: return -99;
    }
}

// A text pasted as one TrueType text object at the origin, on the current layer in the
// current colour: its id, or KRO_ERROR.
int32_t paste_text_object(const PasteSource& src, const int32_t origin[3], const double size[3],
                          const double scales[3]) {
    if (cur_settings == nullptr) return KRO_ERROR;
    auto defn = std::make_unique<KRO_TRUETYPE_DEFN>();
    std::memset(defn.get(), 0, sizeof *defn);
    defn->position = KRO_DD_POINT{origin[0], origin[1]};
    // Layer 0 holds no drawing objects: an instance asked for there goes on layer 1.
    defn->layer = cur_settings->active_layer > 0 ? cur_settings->active_layer : 1;
    defn->color = cur_settings->current_color;
    defn->scale_x = scales[0];
    defn->scale_y = scales[1];
    // The text's box stands on the origin, as the other contents' boxes do.
    defn->hjus = static_cast<int16_t>(KRO_LEFT);
    defn->vjus = static_cast<int16_t>(KRO_BOTTOM);
    defn->texttype = static_cast<int16_t>(src.index == kFormatRtf ? KRO_TRUETYPE_RTF : KRO_TRUETYPE_TEXT);
    if (src.index == kFormatText) {
        KRO_TRUETYPE_INFO font{};
        KroGetTrueTypeInfo(&font);
        std::memcpy(defn->fontname, font.fontname, sizeof defn->fontname);
        defn->fontsize = font.fontsize;
        defn->fontstyle = font.fontstyle;
    }
    const std::string text = block_text(src.block);
    std::memcpy(defn->string, text.data(), std::min(text.size(), sizeof defn->string - 1));
    defn->size = KRO_DD_POINT{static_cast<int32_t>(std::lround(size[0])), static_cast<int32_t>(std::lround(size[1]))};
    return KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), defn.get(), 1);
}

}  // namespace

HWND clip_focus_edit_control() {
    if (cur_krv != nullptr && cur_krv->macro_window) return macro_window_editor(cur_krv->window);
    const HWND focus = GetFocus();
    if (!focus || (cur_krv != nullptr && focus == cur_krv->window)) return HWND();
    char name[16];
    if (GetClassName(focus, name, sizeof name) > 0 && strcasecmp(name, "EDIT") == 0) return focus;
    return HWND();
}

namespace {

int32_t paste_place(int32_t origin[2], const double size[3], double scales[3]) {
    return gr_place_box(get_string(3174), size, origin, scales);
}

// In 3D the content is placed by one 3D pick (its height too): a 2D pick would read the
// click on the ground plane, far from the cursor in a turned view. No size is dragged.
int32_t paste_place_3d(int32_t origin[3]) {
    pick3d_prompt asked{};
    std::snprintf(asked.text, sizeof asked.text, "%s", get_string(3174));
    for (;;) {
        pick3d_result picked{};
        const int16_t got = gr_getpoint3d_snapped(&asked, &picked);
        if (got == kPick3dPick && picked.valid) {
            for (int a = 0; a < 3; ++a) origin[a] = picked.point[a];
            return KRO_OK;
        }
        if (got != kPick3dPick) return KRO_ABORT;
    }
}

}  // namespace

void clip_register_formats() {
    app->clipboard_formats[kFormatNative] = static_cast<int32_t>(RegisterClipboardFormat(get_string(9081)));
    app->clipboard_formats[kFormatVectors] = static_cast<int32_t>(RegisterClipboardFormat(get_string(9082)));
    app->clipboard_formats[kFormatPicture] = CF_METAFILEPICT;
    app->clipboard_formats[kFormatBitmap] = CF_BITMAP;
    app->clipboard_formats[kFormatRtf] = static_cast<int32_t>(RegisterClipboardFormat(get_string(9085)));
    app->clipboard_formats[kFormatText] = CF_TEXT;
    // The embedding formats: an embedded drawing, a link, another program's embedded
    // object, and the two descriptors.
    for (int k = 0; k < 4; ++k)
        app->clipboard_formats[kFormatEmbedSource + k] = static_cast<int32_t>(RegisterClipboardFormat(get_string(9087 + k)));
    app->clipboard_formats[10] = static_cast<int32_t>(RegisterClipboardFormat(get_string(9091)));
    ole_startup();
}

namespace {

// The first format of the 2D paste order on the clipboard, best first; the native block
// is passed over unless `with_native`.
UINT first_2d_format(bool with_native) {
    const UINT order[] = {vectors_format(),
                          with_native ? native_format() : 0,
                          static_cast<UINT>(CF_METAFILEPICT),
                          static_cast<UINT>(CF_BITMAP),
                          static_cast<UINT>(app->clipboard_formats[kFormatRtf]),
                          static_cast<UINT>(CF_TEXT)};
    for (UINT f : order)
        if (f != 0 && IsClipboardFormatAvailable(f)) return f;
    return 0;
}

}  // namespace

void clip_paste_menu_state(bool* paste, bool* special) {
    const bool native = native_format() != 0 && IsClipboardFormatAvailable(native_format());
    int16_t mode = -1;
    if (native && OpenClipboard(app->frame_window)) {
        // Only the block's head is read: the block itself stays where it is.
        const HGLOBAL mem = GetClipboardData(native_format());
        const auto* p = mem ? static_cast<const uint8_t*>(GlobalLock(mem)) : nullptr;
        if (p != nullptr) {
            mode = clip_native_mode(p, GlobalSize(mem));
            GlobalUnlock(mem);
        }
        CloseClipboard();
    }
    if (app->mode_3d) {
        // A 3D drawing pastes a 3D block alone, and only through Paste.
        *paste = native && mode == 1;
        *special = false;
        return;
    }
    // A 3D block is nothing a 2D drawing can paste; any other format of the 2D order is.
    *paste = (native && mode != 1) || first_2d_format(false) != 0;
    *special = *paste;
}

void clip_update_paste_menu() {
    if (cur_krv != nullptr && cur_krv->macro_window) {
        // A macro editor pastes text, and nothing else.
        const int16_t ids[] = {IDM_CLIP_PASTE, -1};
        const int16_t flags[] = {static_cast<int16_t>(IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0), 0};
        CTbrUpdateMenuBarEnabled(ids, flags);
        return;
    }
    bool paste = false, special = false;
    clip_paste_menu_state(&paste, &special);
    // A link is made in 2D drawings only.
    const bool link = !app->mode_3d && clip_link_available();
    const int16_t ids[] = {IDM_CLIP_PASTE, IDM_CLIP_PASTE_SPECIAL, IDM_CLIP_PASTE_LINK, -1};
    const int16_t flags[] = {static_cast<int16_t>(paste ? 1 : 0), static_cast<int16_t>(special || link ? 1 : 0),
                             static_cast<int16_t>(link ? 1 : 0), 0};
    CTbrUpdateMenuBarEnabled(ids, flags);
}

int32_t clip_copy_osl(int16_t id, osl* list) {
    int32_t extents[6];
    const HGLOBAL block = clip_write_native(list, extents);
    if (!block) return KRO_ERROR;
    if (!OpenClipboard(app->frame_window)) {
        GlobalFree(block);
        return KRO_ERROR;
    }
    EmptyClipboard();
    olesrv_set_link_extents(extents);
    const bool put = static_cast<bool>(SetClipboardData(native_format(), block));
    if (put && app->mode_3d) {
        // The selection as the current view shows it, for 2D drawings and other programs;
        // a capture that fails leaves this format out.
        const HGLOBAL vectors = clipvec_render(list);
        if (vectors && !SetClipboardData(vectors_format(), vectors)) GlobalFree(vectors);
    }
    int32_t shown_min[2], shown_max[2];
    HGLOBAL picture{};  // stays the clipboard's; lent to the embedding below
    if (put && clip_render_rect(extents, shown_min, shown_max)) {
        // A picture and a bitmap of the selection as the view shows it, for other programs
        // (and Paste Special here); a format that cannot be made is left out.
        picture = clip_render_picture(list, shown_min, shown_max);
        if (picture && !SetClipboardData(CF_METAFILEPICT, picture)) {
            GlobalFree(picture);
            picture = HGLOBAL();
        }
        const HBITMAP bitmap = clip_render_bitmap(list, shown_min, shown_max);
        if (bitmap && !SetClipboardData(CF_BITMAP, HGLOBAL(bitmap))) DeleteObject(bitmap);
    }
    // The selection as an embedded drawing too, for other programs and Paste Special, read
    // from the blocks the open clipboard now holds; it shows the picture.
    if (put && !app->mode_3d) clip_put_embedding(block, picture);
    // A copy (not a cut: what is cut is gone from the drawing) of a drawing that is a file
    // can be pasted elsewhere as a link to the area copied.
    if (put && id == IDM_CLIP_COPY) clip_put_link_source();
    if (put && !app->mode_3d) {
        // A text frame's text.
        HGLOBAL rtf, text;
        clip_frame_text(list, &rtf, &text);
        if (rtf && !SetClipboardData(static_cast<UINT>(app->clipboard_formats[kFormatRtf]), rtf)) GlobalFree(rtf);
        if (text && !SetClipboardData(CF_TEXT, text)) GlobalFree(text);
    }
    if (!put) EmptyClipboard();  // nothing of a copy that failed stays offered
    CloseClipboard();
    if (!put) {
        GlobalFree(block);
        return KRO_ERROR;
    }
    clip_update_paste_menu();
    return KRO_OK;
}

int32_t edit_copy_cut_cmd(int16_t id) {
    status_msg(get_string(3176));
    cursor_wait_begin();
    if (const HWND edit = clip_focus_edit_control()) {
        // The text control copies or cuts its own selection.
        SendMessage(edit, id == IDM_CLIP_CUT ? WM_CUT : WM_COPY, 0, 0);
        clip_update_paste_menu();
        cursor_wait_end();
        status_msg("");
        return 0;
    }
    osl_drop_locked(cur_krd->selection);
    const int16_t result = id == IDM_CLIP_CUT ? KroEditCut(nullptr) : KroEditCopy(nullptr);
    if (result == KRO_OK && id == IDM_CLIP_CUT) redraw_views(1);
    cursor_wait_end();
    if (result != KRO_OK) error_box(get_string(3178));
    status_msg("");
    return result == KRO_OK ? 0 : -99;
}

int32_t clip_paste_embed_source(bool given, const int32_t c1[3], const int32_t c2[3]) {
    const UINT format = static_cast<UINT>(app->clipboard_formats[kFormatEmbedSource]);
    if (format == 0 || !IsClipboardFormatAvailable(format)) return kPasteFailed;
    const std::vector<uint8_t> stored = clipboard_block(format);
    if (stored.empty()) return kPasteFailed;
    // The size of the drawing part it holds, for an object this program cannot bind.
    double size[3] = {0, 0, 0};
    std::vector<uint8_t> native;
    if (ole_embedded_contents(stored, &native)) clip_native_size(native.data(), native.size(), size);
    const int32_t a[2] = {c1 != nullptr ? c1[0] : 0, c1 != nullptr ? c1[1] : 0};
    const int32_t b[2] = {c2 != nullptr ? c2[0] : 0, c2 != nullptr ? c2[1] : 0};
    const int32_t result = ole_paste_embedded(stored, size, given, a, b);
    return result == KRO_ERROR ? kPasteFailed : result;
}

namespace {

constexpr int kFormatLinkSource = 7;

// The source name of the clipboard's "Link Source", when it is a link this program makes.
bool clipboard_link_name(std::string* name) {
    const UINT format = static_cast<UINT>(app->clipboard_formats[kFormatLinkSource]);
    if (format == 0 || !IsClipboardFormatAvailable(format)) return false;
    return ole_link_source_read(clipboard_block(format), name);
}

}  // namespace

bool clip_link_available() {
    std::string name;
    return clipboard_link_name(&name);
}

int32_t clip_paste_link(bool given, const int32_t c1[3], const int32_t c2[3]) {
    std::string name;
    if (app->mode_3d || !clipboard_link_name(&name)) return kPasteFailed;
    const int32_t a[2] = {c1 != nullptr ? c1[0] : 0, c1 != nullptr ? c1[1] : 0};
    const int32_t b[2] = {c2 != nullptr ? c2[0] : 0, c2 != nullptr ? c2[1] : 0};
    const int32_t result = ole_paste_link(name, given, a, b);
    return result == KRO_ERROR ? kPasteFailed : result;
}

UINT clip_best_format() {
    if (app->mode_3d) return IsClipboardFormatAvailable(native_format()) ? native_format() : 0;
    return first_2d_format(true);
}

void clip_record_paste_macro(int32_t templ, const char* format_name, bool mode3d, const int32_t c1[3],
                             const int32_t c2[3]) {
    if (!macro_rec.recording) return;
    char line[320];
    if (macro_rec.verbose) {
        std::snprintf(line, sizeof line, "%s %s %ss()", get_string(12288), format_name, kPasteWord);
        macro_write_comment(line);
        macro_write_comment(get_macro_string(macro_rec.relative ? 69 : 70));
    }
    int32_t start[3] = {0, 0, 0};
    if (macro_rec.relative) {
        start[0] = macro_rec.start_x;
        start[1] = macro_rec.start_y;
        start[2] = macro_rec.start_z;
    }
    const int32_t base = macro_rec.relative ? 80 : 71;
    const int32_t* points[2] = {c1, c2};
    for (int which = 0; which < 2; ++which)
        for (int a = 0; a < (mode3d ? 3 : 2); ++a)
            if (kr::format_macro_line(line, sizeof line, get_macro_string(base + which * 3 + a),
                                      {points[which][a] - start[a]}) > 0)
                macro_write_line(line);
    char quoted[160];
    if (macro_quote_text(format_name, quoted, sizeof quoted) >= 0 &&
        kr::format_macro_line(line, sizeof line, get_macro_string(templ), {quoted}) > 0)
        macro_write_line(line);
}

const char* clip_format_name(UINT format) {
    switch (format_index(format)) {
        case kFormatNative: return "";
        case kFormatPicture: return get_string(9083);
        case kFormatBitmap: return get_string(9084);
        case kFormatText: return get_string(9086);
        case kFormatVectors: return get_string(9082);
        case kFormatRtf: return get_string(9085);
        default: return "";
    }
}

int32_t clip_content_size(int index, double size[3]) {
    size[0] = size[1] = size[2] = 0;
    if (index < kFormatNative || index > kFormatText) return -99;
    PasteSource src;
    source_load(src, index);
    return source_size(src, size);
}

int32_t clip_paste_data(UINT format, bool given, const int32_t c1[3], const int32_t c2[3]) {
    const int index = format_index(format);
    if (index < 0) return kPasteFailed;
    // Only native objects belong to 3D drawings.
    if (index != kFormatNative && app->mode_3d) return kPasteFailed;
    cursor_wait_begin();
    status_msg(get_string(1172));
    PasteSource src;
    source_load(src, index);
    double size[3] = {0, 0, 0};
    if (source_size(src, size) != 0) {
        cursor_wait_end();
        status_msg("");
        return kPasteFailed;
    }
    status_msg(get_string(1158));
    const bool mode3d = app->mode_3d != 0;
    int32_t origin[3] = {0, 0, 0};
    double scales[3] = {1.0, 1.0, 1.0};
    if (given) {
        for (int a = 0; a < (mode3d ? 3 : 2); ++a) {
            origin[a] = c1[a];
            // An empty side of the box keeps the content's own size rather than flattening it.
            const double side = std::fabs(static_cast<double>(c2[a]) - c1[a]);
            if (size[a] != 0 && side != 0) scales[a] = side / size[a];
        }
    } else {
        // The user places the content with the ordinary cursor.
        cursor_wait_end();
        if ((mode3d ? paste_place_3d(origin) : paste_place(origin, size, scales)) != KRO_OK) {
            status_msg("");
            return KRO_ABORT;
        }
        cursor_wait_begin();
    }
    int16_t recording = 0;
    macro_record_pause(&recording);
    std::vector<int32_t> made;
    int32_t pasted = 0;
    switch (index) {
        case kFormatVectors:
            pasted = clipvec_paste(src.block.data(), src.block.size(), origin, scales, &made) == KRO_OK;
            break;
        case kFormatNative:
            pasted = clip_paste_native(src.block.data(), src.block.size(), origin, size, scales, 0, &made);
            break;
        default: {
            // A picture, a bitmap or a text: one object (an aux object and its instance, or
            // a text), made in one undo group.
            undo_begin_group();
            const int32_t object = index == kFormatPicture ? aux_create_picture(src.picture, origin, size, scales)
                                   : index == kFormatBitmap ? aux_create_bitmap(src.bitmap, origin, size, scales)
                                                            : paste_text_object(src, origin, size, scales);
            undo_end_group();
            pasted = objid_is_stored(object);
            if (pasted) made.push_back(object);
            break;
        }
    }
    macro_record_resume(recording);
    osl* selection = cur_krd->selection;
    for (int32_t m : made) {
        const KRO_OSL_OBJECT item{m, 0, 0};
        osl_add(selection, &item, 0);
    }
    app->selection_changed = 1;
    redraw_views(1);
    if (pasted) {
        int32_t corner[3] = {origin[0], origin[1], origin[2]};
        for (int a = 0; a < (mode3d ? 3 : 2); ++a)
            corner[a] = static_cast<int32_t>(std::lround(origin[a] + size[a] * scales[a]));
        clip_record_paste_macro(601, clip_format_name(format), mode3d, origin, corner);
    }
    cursor_wait_end();
    status_msg("");
    return pasted ? KRO_OK : kPasteFailed;
}
