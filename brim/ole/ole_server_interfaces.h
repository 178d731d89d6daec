// The interface objects of a served drawing: data object, OLE object, storage and file
// persistence, drop source, runnable object and item container. Each is bound to its
// own document; after the document closed, its methods answer E_UNEXPECTED.
#pragma once

#include "win/ole.h"

struct olesrv_doc;

// Makes the seven objects of a document and keeps them in its fields (count 1 each):
// S_OK, or E_FAIL when one cannot be made.
HRESULT olesrv_make_objects(olesrv_doc* doc);
// The document is going: its objects forget it.
void olesrv_objects_orphan(olesrv_doc* doc);
// The document an object of ours belongs to (null for another object, or an orphan).
olesrv_doc* olesrv_doc_of_object(IUnknown* object);

// The clipboard formats the server knows, registered by name.
CLIPFORMAT olesrv_native_format();        // "Korvelin Objects"
CLIPFORMAT olesrv_embed_source_format();  // "Embed Source"
