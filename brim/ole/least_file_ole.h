// OLE and add-on services that the drawing file commands call, in their least forms until
// OLE and the optional libraries are built (see least_file_ole.cpp).
#pragma once
#include <cstdint>

// Built since: drawing previews; the optional libraries bound by name.

// The server document of a drawing served to an OLE container: asks "Update" for a
// changed document (2 on Cancel); closes the document and the drawing (2 on Cancel, -98
// when the drawing closed was the last one, else 1); closes the document only (2 on
// Cancel, else 1).
int32_t olesrv_ask_update();
int32_t olesrv_close_doc_and_drawing(int16_t id);
int32_t olesrv_close_doc(int16_t id);
