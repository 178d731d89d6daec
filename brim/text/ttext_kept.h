// The lines of TrueType texts as the layout gave them for drawing, kept with each text
// object so that a redraw does not read and lay out its rich text again.
//
// A text's lines depend only on its rich text, on where a reading starts (the drawing's
// TrueType settings) and on the screen's resolution, which measures them. Each kept
// layout holds the bytes of rich text it was made from and is used only while the text
// object holds those very bytes and the start and resolution are the same: whatever
// changes a text (an edit, undo or redo, a reload, a change of settings) gives other
// bytes or another start, and the text is laid out again. The placement (position,
// scales, rotation, colour) is not part of the layout and is applied as it is drawn.
#pragma once
#include <cstddef>
#include <cstdint>

#include "text/ttext_layout.h"

struct ttext_kept;

// Whether layouts are kept (on; off: every drawing lays the text out again, as a check
// of the kept ones draws).
extern bool ttext_layouts_kept;

// The kept layout of text object `key` of the current drawing made from these `length`
// bytes of rich text, with this start and resolution; null when there is none.
const ttext_kept* ttext_kept_find(int32_t key, const char* rtf, size_t length, const rtf_start_format& start,
                                  int32_t logpixelsx, int32_t logpixelsy);
// Lays the text out for drawing with `env` (whose line drawer is not called) and keeps
// its lines for text object `key` of the current drawing; null when it cannot be kept
// (memory), and the caller lays it out itself.
const ttext_kept* ttext_kept_make(int32_t key, const char* rtf, size_t length, const ttext_env& env);
// Hands each kept line to `line` in order, as the layout did: the layout's result, or
// the first result of `line` that was not kRtfOk.
int32_t ttext_kept_replay(const ttext_kept& kept, ttext_line_fn line, void* context);

// Every kept layout of every drawing dropped.
void ttext_kept_drop_all();
// The memory the kept layouts take, bytes.
size_t ttext_kept_bytes();
