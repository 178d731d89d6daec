// TrueType (outline) text objects: their layout, measures and text formats.
#include "kro_records.h"
#include "text/text_settings.h"
#include "win32.h"
#include "text/truetype.h"

#include "core/not_available.h"

// least form: converting a frame's text to Rich Text Format and plain text needs the
// outline-text engine, not built yet; a copy leaves both text formats out.
int32_t ttext_rtf_and_plain(const uint8_t*, int32_t, HGLOBAL* rtf, HGLOBAL* text) {
    if (rtf != nullptr) *rtf = HGLOBAL();
    if (text != nullptr) *text = HGLOBAL();
    return -99;
}

// least form: laying out outline text needs the outline-text engine, not built yet; a
// text cannot be measured, so it cannot be pasted.
int32_t ttext_layout(int16_t, const char*, size_t, const KRO_TRUETYPE_INFO*, double size[2]) {
    if (size != nullptr) size[0] = size[1] = 0;
    return not_available_yet(-99);
}

// least form: TrueType texts are measured with the TrueType text objects; nothing is
// measured yet.
int ttext_measure(const char*, const KRO_TRUETYPE_INFO*, int32_t*, int32_t*) { return not_available_yet(-99); }
