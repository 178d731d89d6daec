// The built-in aux type and the drawing calls it relies on, in their least forms: the
// CADAUX handlers come with pictures, images and OLE objects.
#include "ole/least_cadaux.h"

#include "kro_constants.h"

// least form: the CADAUX handlers come with their part; no event is acted on.
int32_t cadaux_notify(int16_t, int32_t, void*, aux_stream*) { return KRO_OK; }
// least form: the CADAUX handlers come with their part; nothing is drawn.
int32_t cadaux_draw(int32_t, void*, int16_t) { return KRO_OK; }
// least form: the CADAUX handlers come with their part; the box stays the insertion
// point.
int32_t cadaux_extent(int32_t, void*, int32_t*, int32_t*) { return KRO_OK; }
// least form: the CADAUX handlers that read the context come with their part.
void cadaux_set_call_context(int16_t, const object_header*, const object_header*) {}
// least form: OLE links come with OLE; a drawing holds none.
void ole_update_links() {}
// least form: OLE links come with OLE; there is nothing to forget.
void ole_forget_links() {}
// least form: OLE links come with OLE; a drawing holds none.
bool ole_drawing_has_links() { return false; }
// least form: bitmaps are drawn with the display; nothing is drawn yet.
extern "C" void KroDrawBitmap(const int32_t*, const int32_t*, HBITMAP) {}
// least form: frames are drawn with the display; nothing is drawn yet.
extern "C" void KroDrawFrame(int32_t*, int32_t*, int16_t) {}
