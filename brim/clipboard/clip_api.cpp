// The clipboard calls of the developer interface. The Edit menu's Copy and Cut run
// through them, so a copy or cut records itself the same way from either side.
#include "clipboard/clip_api.h"

#include <strings.h>

#include "api/api_list_ops.h"
#include "clipboard/clip_block.h"
#include "clipboard/clip_commands.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/recording.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/osl.h"
#include "strings_lib.h"

namespace {

constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError16 = static_cast<int16_t>(KRO_ERROR);

// The recorded call names the macro's own selection, so it is written only when the
// selection was what the caller gave: a line naming it for another list would replay as
// a copy (or a cut) of other objects.
void record_copy(const osl* list, int32_t comment1, int32_t comment2, int32_t templ) {
    if (!macro_rec.recording) return;
    if (list != nullptr && (cur_krd == nullptr || list != cur_krd->selection)) return;
    if (macro_rec.verbose) {
        macro_write_comment(get_string(comment1));
        macro_write_comment(get_string(comment2));
    }
    macro_write_line(get_macro_string(templ));
}

void corner(const KRO_DDD_POINT* p, int32_t out[3]) {
    out[0] = p != nullptr ? p->x : 0;
    out[1] = p != nullptr ? p->y : 0;
    out[2] = p != nullptr ? p->z : 0;
}

}  // namespace

extern "C" int16_t KroEditCopy(osl* list) {
    if (clip_copy_osl(static_cast<int16_t>(IDM_CLIP_COPY), list) != KRO_OK) return kError16;
    record_copy(list, 12280, 12281, 605);
    return kOk16;
}

extern "C" int16_t KroEditCut(osl* list) {
    if (clip_copy_osl(static_cast<int16_t>(IDM_CLIP_CUT), list) != KRO_OK) return kError16;
    // The deletion records nothing of its own. Its own pause and resume would switch
    // recording back on inside it, so the whole recording state is held off around it.
    const int16_t recording = macro_rec.recording, recording_on = macro_rec.recording_on;
    macro_rec.recording = macro_rec.recording_on = 0;
    // What the copy left out never reached the clipboard: it stays in the drawing (and in
    // the list).
    osl* cut = list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr);
    const std::vector<int32_t> kept = clip_left_out_ids();
    for (int32_t id : kept) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        if (cut != nullptr) osl_remove(cut, &item);
    }
    KroObjDelete(list);
    for (int32_t id : kept) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        if (cut != nullptr) osl_add(cut, &item, 1);
    }
    macro_rec.recording = recording;
    macro_rec.recording_on = recording_on;
    record_copy(list, 12282, 12283, 604);
    return kOk16;
}

extern "C" int16_t KroEditPaste(const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2) {
    int32_t a[3], b[3];
    corner(c1, a);
    corner(c2, b);
    const UINT format = clip_best_format();
    if (format == 0) return kError16;
    const int32_t result = clip_paste_data(format, true, a, b);
    return static_cast<int16_t>(result == KRO_OK ? KRO_OK : KRO_ERROR);
}

extern "C" int16_t KroEditPasteLink(const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2) {
    if (app->mode_3d) return kError16;
    int32_t a[3], b[3];
    corner(c1, a);
    corner(c2, b);
    return static_cast<int16_t>(clip_paste_link(true, a, b) == KRO_OK ? KRO_OK : KRO_ERROR);
}

// A recorded paste names its format: "" the native objects, else the name its paste
// recorded ("Picture", "Bitmap", "Text", a registered format's name).
extern "C" int16_t KroEditPasteSpecial(const char* format, const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2) {
    if (format == nullptr) return kError16;
    UINT chosen = 0;
    for (int i = 0; i <= 5 && chosen == 0; ++i) {
        const UINT f = static_cast<UINT>(app->clipboard_formats[i]);
        if (f != 0 && strcasecmp(format, clip_format_name(f)) == 0) chosen = f;
    }
    if (chosen == 0 || !IsClipboardFormatAvailable(chosen)) return kError16;
    int32_t a[3], b[3];
    corner(c1, a);
    corner(c2, b);
    return static_cast<int16_t>(clip_paste_data(chosen, true, a, b) == KRO_OK ? KRO_OK : KRO_ERROR);
}

extern "C" int16_t KroEditInsert(const char* name, const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2) {
    return KroEditPasteSpecial(name, c1, c2);
}
