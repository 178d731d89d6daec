// The links of a drawing's embedded objects.
#include "display/aux_draw.h"
#include "ole/cadaux.h"
#include "ole/ole_links.h"

// least form: OLE links come with OLE; a drawing holds none.
void ole_update_links() {}
// least form: OLE links come with OLE; there is nothing to forget.
void ole_forget_links() {}
// least form: OLE links come with OLE; a drawing holds none.
bool ole_drawing_has_links() { return false; }
