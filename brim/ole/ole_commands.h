// The embedding commands: inserting and converting objects, links, the object menus.
#pragma once
#include <cstdint>


int32_t ole_edit_links_dialog();
int32_t ole_insert_object(int16_t id);
int32_t ole_convert_to_static(int16_t id);
int32_t olesrv_update_container();

// Refreshes the menu entry of the selected OLE object.
void ole_object_menu_refresh();
// The OLE object of the first selected object when it is a loaded OLE object, else NULL.
void* ole_selected_object();
// Refreshes the menu entries of the drawing's OLE links.
void ole_link_menu_refresh();

// Adds an OLE object's verbs to a menu (first verb id, convert id): false when it has none.
bool ole_object_add_verbs(void* object, HMENU menu, int16_t first_verb, int16_t convert);
