// Drawing-file and clipboard services of start-up, the main loop and the frame, in their
// least forms. Each is weak, so that its part's own definition takes its place once
// linked in.
#include "store/least_frame_store.h"

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/not_available.h"

// least form: OLE clipboard support is not started; there is nothing to shut down.
[[gnu::weak]] void clip_ole_shutdown() {}
