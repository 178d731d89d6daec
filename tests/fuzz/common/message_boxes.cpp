// Linked into every fuzz target: no box is shown while fuzzing, and a question a damaged
// input raises (a drawing naming an image file that is not there asks whether to find it)
// is answered as a person who cannot mend the input would: No, else Cancel, else OK, so
// that the reading goes on instead of the run ending on an unanswered box.
#include "win32.h"

int MessageBox(HWND, LPCSTR, LPCSTR, UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return IDNO;
        case MB_OKCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
    }
}
