// The drawing served to a container as a document, and the drop target of drawing
// windows.
#include "exchange/binder.h"
#include "core/drawing_parts.h"
#include "store/store.h"
#include "symbols/preview.h"
#include "ole/ole_server_document.h"

#include "core/drawing_records.h"
#include "views/view_commands.h"
#include "win32.h"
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

// least form: server documents come with the OLE server.
void olesrv_release_document(void*) {}
// least form: the server's File menu comes with the OLE server.
void olesrv_update_file_menu() {}
// least form: server documents come with the OLE server.
void olesrv_mark_dirty(void*) {}
// least form: drop targets come with OLE drag and drop.
void ole_drop_target_register(HWND) {}
// least form: drop targets come with OLE drag and drop.
void ole_drop_target_revoke(HWND) {}

namespace {
void document_release(krd* drawing) {
    if (drawing->ole_document == nullptr) return;
    olesrv_release_document(drawing->ole_document);
    drawing->ole_document = nullptr;
}
const drawing_part document_part{0, nullptr, 20, document_release};
const drawing_part_registration document_registration{&document_part};
}  // namespace

namespace {
const notice_fill<void*> document_changed_fill{store_embedded_document_changed, olesrv_mark_dirty};
}  // namespace

namespace {
const notice_fill<> mode_switched_fill{mode_switched, olesrv_update_file_menu};
}  // namespace
