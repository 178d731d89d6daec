// The embedding commands: inserting and converting objects, links, the object menus.
#include "win32.h"
#include "ole/ole_commands.h"

#include "core/not_available.h"

// least form: the Edit Links dialog: not built yet.
int32_t ole_edit_links_dialog() { return not_available_yet(-99); }

// least form: inserting OLE objects: not built yet.
int32_t ole_insert_object(int16_t) { return not_available_yet(-99); }

// least form: converting OLE objects to pictures: not built yet.
int32_t ole_convert_to_static(int16_t) { return not_available_yet(-99); }

// least form: OLE objects come with OLE; there is no entry to refresh.
void ole_object_menu_refresh() {}

// least form: OLE objects come with OLE; none is ever selected.
void* ole_selected_object() { return nullptr; }

// least form: OLE links come with OLE; there are no entries to refresh.
void ole_link_menu_refresh() {}

// least form: OLE objects come with OLE; none has verbs.
bool ole_object_add_verbs(void*, HMENU, int16_t, int16_t) { return false; }
