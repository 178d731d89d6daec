// The clipboard's state that drawing code asks about, in its least form until the
// clipboard formats are built.
#pragma once

// True while a clipboard picture, bitmap or vector capture is being rendered.
bool clip_rendering_active();
