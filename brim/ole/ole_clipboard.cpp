// The clipboard as embedding data: the selection offered with its embedding formats.
#include "ole/ole_clipboard.h"

// least form: OLE clipboard support is not started; there is nothing to shut down.
void clip_ole_shutdown() {}
