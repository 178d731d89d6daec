// Symbol services used by the store and the selection lists, in their least forms. No
// symbol attribute records exist until the symbol code is built.

#include "core/not_available.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_reload.h"
#include "symbols/least_symbol_services.h"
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
