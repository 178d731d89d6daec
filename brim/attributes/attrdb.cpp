// The attribute database of a drawing: opening and closing it, its section in drawing
// files (kept as it was read and written back, so that a drawing passing through the
// program loses nothing), and the attribute library calls the undo log makes.
#include "attributes/attrdb.h"

#include <map>
#include <vector>

#include "attributes/attribute_commands.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "input/select_tools.h"
#include "kro_constants.h"
#include "store/store.h"
#include "zrd/attribute_section.h"

namespace {
std::map<const krd*, std::vector<uint8_t>>& kept() {
    static std::map<const krd*, std::vector<uint8_t>> sections;
    return sections;
}
}  // namespace

// least form: the attribute database comes with its part; none can be opened.
void* attrdb_open() { return nullptr; }

// least form: see attrdb_open.
void attrdb_close(void*) {}

// least form: Pellor is bound by ordinal with the attribute database; nothing is found.
int16_t pellor_db_get(void*, const char*, int32_t*) { return static_cast<int16_t>(KRO_ERROR); }

// least form: Pellor is bound by ordinal with the attribute database; no relation moves.
int16_t pellor_alter_relation_id(const char*, int32_t, int32_t) { return static_cast<int16_t>(KRO_ERROR); }

// least form: single-database mode comes with the attribute database; only a section
// read with the drawing is kept.
int attrdb_single_matches() { return kept().count(cur_krd) != 0 ? 1 : 0; }

// least form: the database files come with the attribute database; the section's bytes
// are kept in memory with the drawing.
int attrdb_copy_with_drawing(int direction, int32_t file, const char*, int32_t offset, int32_t* size) {
    if (file_seek(file, offset, 0) != static_cast<uint32_t>(offset)) return -99;
    if (direction == 1) {
        auto it = kept().find(cur_krd);
        *size = 0;
        if (it == kept().end()) return 0;
        const auto n = static_cast<int32_t>(it->second.size());
        if (n > 0 && file_write(file, it->second.data(), static_cast<uint32_t>(n)) != n) return -99;
        *size = n;
        return 0;
    }
    if (*size < 0) return -99;
    std::vector<uint8_t> bytes(static_cast<size_t>(*size));
    if (*size > 0 && file_read(file, bytes.data(), static_cast<uint32_t>(*size)) != *size) return -99;
    kept()[cur_krd] = std::move(bytes);
    return 0;
}

void attrdb_forget_drawing(const krd* drawing) { kept().erase(drawing); }

namespace {
// The store asks to move a key's relation when a keyed object gets a new id.
const question_fill<int16_t, const char*, int32_t, int32_t> key_moved_fill{store_key_relation_moved,
                                                                          pellor_alter_relation_id};
}  // namespace

namespace {
// Drawing files read and write the attribute section through these.
struct section_registration {
    section_registration() {
        attribute_section = attribute_section_entries{attrdb_copy_with_drawing, attrdb_single_matches,
                                                      attrdb_forget_drawing, attrdb_delete_files};
    }
} section_registration_instance;
}  // namespace

namespace {
const question_fill<int32_t> sql_fill{selection_sql_available, attrdb_can_sql};
}  // namespace

// least form: database files are made with the attribute database; none exists to delete.
void attrdb_delete_files() {}
