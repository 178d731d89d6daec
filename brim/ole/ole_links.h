// The links of a drawing's embedded objects, beside the built-in aux type "CADAUX" and
// the aux drawing calls: the link container the links dialogs work through, the check
// after a drawing is opened, and the redraw of an object's instances.
#pragma once
#include <cstdint>

#include "win/oledlg.h"

// Offers to update a drawing's automatic links after it was opened (KRO_OK, KRO_ERROR
// while a check runs already); forgets them when the drawing is cleared.
int32_t ole_update_links();
void ole_forget_links();
// True when the current drawing bound objects at its load (its links are then checked).
bool ole_drawing_has_links();
// The process's link container.
IOleUILinkContainer* ole_link_container();
// Draws again every instance of an aux object, in every view.
void ole_redraw_object_instances(int32_t aux_id);
