// The context of a drawing: its records made and freed with every part the areas above
// own (core/drawing_parts.h), the short view switches around painting and scrolling,
// and the temporary context in which reference drawings and translations are read.
// Opening windows for drawings and the switch on window activation are the shell's.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "win32.h"

struct krd;
struct krv;
struct settings_record;
struct view_node;

// The next drawing number (1-99, never one an open drawing has), 0 when all are taken.
int dwg_number_next();
// Fills a new drawing record from the template and makes its blocks and every part: 1,
// or 0 with nothing left allocated but the record itself. The drawing and its settings
// are the current ones.
int dwg_init(krd* drawing, int number);
// Releases a drawing record, its blocks and every part.
void dwg_free(krd* drawing);

// The list entry of a view, or null.
view_node* view_node_of(const krv* view);
// Makes a view and its drawing current.
void context_make_current(view_node* node);

int kr_viewswitch(krv* view);
int kr_viewrestore();
int kr_temp_contextswitch(krv* view);
// The depth of the view-switch stack (-1 when empty).
int kr_viewswitch_depth();

// A temporary drawing context in front of the current one: 1, or 0 (one at a time).
int temp_context_new();
extern "C" int32_t kr_tempdelete();
// The context the temporary one stands in front of.
void temp_context_get(krv** view, krd** drawing, settings_record** settings);

// The current drawing's contents are dropped (a temporary drawing deleted, a drawing
// closed): its selection lists are told, its stored views and its store released.
extern notice<> drawing_contents_discarded;
