// Windows metafiles, in their least form.
#include "win32.h"

// least form: metafiles (recording, reading and playing) come with the platform's
// metafiles; nothing is played and the call fails.
BOOL PlayMetaFile(HDC, HMETAFILE) { return FALSE; }
