// The clipboard as embedding data: the selection offered with its embedding formats.
#include "ole/ole_clipboard.h"

#include "ole/ole_startup.h"

void clip_ole_shutdown() { ole_shutdown(); }
