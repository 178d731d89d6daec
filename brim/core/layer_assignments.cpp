// The pen a layer assigns.
#include "core/layer_assignments.h"

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"

void layer_assignments_apply(settings_record* s) {
    const int16_t layer = s->active_layer;
    if (cur_krd == nullptr || cur_krd->layers == nullptr || layer < 0 || layer >= kLayerCount) return;
    layer_entry& e = cur_krd->layers[layer];
    // The layer's own assignments first; the INI defaults where it assigns nothing.
    if (e.color != 0) s->current_color = e.color;
    else if (app->default_layer_color >= 0) s->current_color = app->default_layer_color;
    if (e.style >= 0) s->current_style = e.style;
    else if (app->default_layer_style >= 0) s->current_style = app->default_layer_style;
    if (e.weight >= 0) s->current_weight = e.weight;
    else if (app->default_layer_weight >= 0) s->current_weight = app->default_layer_weight;
    e.visible = 1;
    e.selectable = 1;
}
