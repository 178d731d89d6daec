// The clipboard in the developer interface: copy, cut and paste with given points, and
// the clipboard services that the Edit commands and these calls share.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "win32.h"

struct osl;

extern "C" {
// Puts a list (null: the drawing's selection) on the clipboard; Cut then deletes the
// objects. KRO_OK, or KRO_ERROR when there was nothing to copy or the clipboard refused.
int16_t KroEditCopy(osl* list);
int16_t KroEditCut(osl* list);
// Pastes the best format on the clipboard at c1, scaled per axis to the box c1 - c2.
int16_t KroEditPaste(const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2);
// Pastes a link to another program's data: KRO_ERROR in 3D and while no link is offered.
int16_t KroEditPasteLink(const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2);
// A recorded paste replays through these: the format named as its paste recorded it
// ("" the native objects, "Picture", "Bitmap", "Text", a registered format's name),
// placed at c1 and scaled to the box c1 - c2; KRO_ERROR when that format is not on the
// clipboard or the paste fails.
int16_t KroEditPasteSpecial(const char* format, const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2);
int16_t KroEditInsert(const char* name, const KRO_DDD_POINT* c1, const KRO_DDD_POINT* c2);
}

inline constexpr int32_t kPasteFailed = -997;

// Puts the objects of a list (null: the drawing's selection) on the clipboard.
int32_t clip_copy_osl(int16_t id, osl* list);
// The first format on the clipboard that this mode pastes, best first; 0 when none.
UINT clip_best_format();
// Whether Paste and Paste Special are enabled: in 2D when any format of the 2D order is on
// the clipboard (a native block only when it holds 2D objects), in 3D Paste alone and only
// for a 3D block.
void clip_paste_menu_state(bool* paste, bool* special);
// Pastes one clipboard format: placed at c1 and scaled to the box c1 - c2 when `given`,
// else placed by the user. KRO_OK, KRO_ABORT (placement cancelled) or kPasteFailed, with
// nothing half-pasted. A paste is recorded while macro recording is on.
int32_t clip_paste_data(UINT format, bool given, const int32_t c1[3], const int32_t c2[3]);
// The recorded lines of a paste: the two corners and the call of the given template.
void clip_record_paste_macro(int32_t templ, const char* format_name, bool mode3d, const int32_t c1[3],
                             const int32_t c2[3]);

// The size in current units of a format of the clipboard (by its index: 0 native objects,
// 1 2D vectors, 2 picture, 3 bitmap, 4 Rich Text Format, 5 text): 0, or -99 when it is
// not there or cannot be pasted here.
int32_t clip_content_size(int index, double size[3]);
// The name a recorded paste gives a format: "" for the native objects.
const char* clip_format_name(UINT format);
// The edit control that takes Copy, Cut and Paste while the keyboard focus is not in a
// drawing's view: the macro editor's in a macro window, else a text control holding the
// focus; null otherwise (the drawing's own command runs).
HWND clip_focus_edit_control();
