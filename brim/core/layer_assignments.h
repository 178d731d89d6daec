// The pen a layer assigns: made current when the layer becomes the active one.
#pragma once

struct settings_record;

// The part of status_layer that changes settings, showing nothing: the active layer's
// colour, style and weight (or the INI defaults) made current in `s`, the layer made
// visible and selectable.
void layer_assignments_apply(settings_record* s);
