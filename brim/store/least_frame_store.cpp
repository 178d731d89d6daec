// Drawing-file and clipboard services of start-up, the main loop and the frame, in their
// least forms. Each is weak, so that its part's own definition takes its place once
// linked in.
#include "store/least_frame_store.h"

#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/not_available.h"

// least form: the clipboard formats come with the clipboard part; none is registered.
[[gnu::weak]] void clip_register_formats() {}

// least form: OLE clipboard support is not started; there is nothing to shut down.
[[gnu::weak]] void clip_ole_shutdown() {}

// least form: the paste entries come with the clipboard part; the menus are left alone.
[[gnu::weak]] void clip_update_paste_menu() {}
