// OLE and add-on services that the drawing file commands call, in their least forms.
#include "exchange/binder.h"
#include "symbols/preview.h"
#include "ole/least_file_ole.h"

#include "core/drawing_records.h"
#include "zrd/drawing_files.h"

// least form: server documents come with OLE; none is changed, nothing is asked.
int32_t olesrv_ask_update() { return 1; }

// least form: server documents come with OLE; the drawing is closed as any other.
int32_t olesrv_close_doc_and_drawing(int16_t) {
    const bool last = dwg_list_head != nullptr && dwg_list_head->next == nullptr;
    drawing_close_files(1);
    return last ? -98 : 1;
}

// least form: server documents come with OLE; there is no document to close.
int32_t olesrv_close_doc(int16_t) { return 1; }
