// Symbol services used by the store and the selection lists, in their least forms. No
// symbol attribute records exist until the symbol code is built.
#include "symbols/least_symbol_services.h"

#include <cstring>

// least form: the drawing's attribute node list comes with symbol text attributes.
void symattr_free_all() {}

// least form: the drawing's attribute node list comes with symbol text attributes.
void symattr_unlink(object_id) {}

// least form: no attribute records exist yet, so none is found.
int symattr_renumber(object_id, object_id) { return -99; }

// least form: the drawing's attribute node list comes with symbol text attributes.
void symattr_duplicate(object_id, object_id) {}

// least form: the nesting of masters comes with the symbol code; every instance counts
// as a plain one.
int sym_nesting_depth(const object_header*) { return 1; }

// least form: written with the store from the member list layout (count at data offset
// 6, ids from data offset 8 plus the word at data offset 4), cut to the record.
int obj_member_list(const object_header* record, const int32_t** ids) {
    *ids = nullptr;
    const int avail = record->bytecn - kObjHeaderBytes;
    if (avail < 8) return 0;
    const uint8_t* data = obj_data(record);
    int16_t count, skip;
    std::memcpy(&count, data + 6, 2);
    std::memcpy(&skip, data + 4, 2);
    const int start = 8 + skip;
    if (count <= 0 || skip < 0 || start > avail) return 0;
    const int room = (avail - start) / 4;
    *ids = reinterpret_cast<const int32_t*>(data + start);
    return count < room ? count : room;
}
