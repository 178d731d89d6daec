// The links of a drawing's embedded objects, beside the built-in aux type "CADAUX" and
// the aux drawing calls.
#pragma once

// Offers to update a drawing's OLE links after it was opened; forgets them when cleared.
void ole_update_links();
void ole_forget_links();
// True when the current drawing holds OLE links.
bool ole_drawing_has_links();
