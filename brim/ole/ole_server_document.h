// The drawing served to a container as a document, and the drop target of drawing
// windows.
#pragma once
#include <cstdint>

// Built since: drawing previews; the optional libraries bound by name.

// The server document of a drawing served to an OLE container: asks "Update" for a
// changed document (2 on Cancel); closes the document and the drawing (2 on Cancel, -98
// when the drawing closed was the last one, else 1); closes the document only (2 on
// Cancel, else 1).
int32_t olesrv_ask_update();
int32_t olesrv_close_doc_and_drawing(int16_t id);
int32_t olesrv_close_doc(int16_t id);

void olesrv_release_document(void* document);
void olesrv_update_file_menu();
void olesrv_mark_dirty(void* document);
void ole_drop_target_register(HWND window);
void ole_drop_target_revoke(HWND window);
