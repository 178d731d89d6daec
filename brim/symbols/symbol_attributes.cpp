// The text attributes of symbol instances: their blocks in the drawing, kept with the
// instances as they are removed, copied and renumbered, loaded and saved with the
// drawing, and drawn with the instance.

#include "core/not_available.h"
#include "display/drawers.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_internal.h"
#include "zrd/drawing_files.h"

// least form: the drawing's attribute node list comes with symbol text attributes.
void symattr_free_all() {}

// least form: the drawing's attribute node list comes with symbol text attributes.
void symattr_unlink(object_id) {}

// least form: no attribute records exist yet, so none is found.
int symattr_renumber(object_id, object_id) { return -99; }

// least form: the drawing's attribute node list comes with symbol text attributes.
void symattr_duplicate(object_id, object_id) {}

// least form: attribute definitions come with symbol text attributes; a symbol whose
// file carries a definition block is loaded without them and the status bar says so.
int sym_load_record_list(object_id, const symlib_file&) {
    not_available_yet(0);
    return 0;
}

namespace {
// The store's notices about attribute blocks.
const notice_fill<object_id> removed_fill{attributes_instance_removed, symattr_unlink};
const notice_fill<object_id, object_id> copied_fill{attributes_instance_copied, symattr_duplicate};
const question_fill<int, object_id, object_id> renumbered_fill{attributes_instance_renumbered, symattr_renumber};
const notice_fill<> dropped_fill{attributes_all_dropped, symattr_free_all};
}  // namespace

namespace {
const notice_fill<> file_read_fill{drawing_file_read, symattr_load};
const notice_fill<> file_writing_fill{drawing_file_writing, symattr_save};
}  // namespace

// least form: attribute nodes come with symbol text attributes; the block stays as read.
void symattr_load() {}

// least form: attribute nodes come with symbol text attributes; the block read with the
// drawing is written back as it is.
void symattr_save() {}

// least form: symbol text attributes come with the symbol code; no attribute text is
// drawn.
void symattr_draw(const object_header*, const object_header*, int, int) {}

namespace {
const notice_fill<const object_header*, const object_header*, int, int> attributes_draw_fill{instance_attributes_draw,
                                                                                           symattr_draw};
}  // namespace
