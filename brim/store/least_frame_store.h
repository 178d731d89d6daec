// Drawing-file and clipboard services that start-up, the main loop and the frame call,
// in their least forms until those parts are built (see least_frame_store.cpp).
#pragma once
#include <cstdint>

// The clipboard: the formats registered at start-up, the OLE support shut down at the
// end, the paste entries refreshed when a menu opens.
void clip_register_formats();
void clip_ole_shutdown();
void clip_update_paste_menu();
// Built since: opening drawings and the Exit confirmation.
