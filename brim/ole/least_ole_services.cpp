// OLE services used by the drawing records and the store, in their least forms: OLE
// comes with its part.
#include "win32.h"
#include "ole/least_ole_services.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "store/store.h"
#include "views/view_commands.h"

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
