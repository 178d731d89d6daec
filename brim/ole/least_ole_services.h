// OLE services that the drawing records and the store call, in their least forms.
#pragma once

void olesrv_release_document(void* document);
void olesrv_update_file_menu();
void olesrv_mark_dirty(void* document);
void ole_drop_target_register(HWND window);
void ole_drop_target_revoke(HWND window);
