// The attribute database's part in placing symbols: the symbols area stands below the
// attribute database, so the place commands reach it through the notices filled here.
#include "attributes/attrdb.h"
#include "attributes/record_assign.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "symbols/symbol_place.h"

namespace {

int32_t open_database() { return attrdb_open(); }

void close_database(int32_t handle) { attrdb_close(handle); }

// The new instance gets its record, and is drawn either way.
int assign_record(int32_t handle, int32_t id, int dims) {
    const int32_t rc = dims == 3 ? attr_assign_3d(handle, id, 0) : attr_assign_2d(handle, id, 0);
    KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return rc == 0 ? 0 : -99;
}

const question_fill<int32_t> open_fill{sym_place_db_open, open_database};
const notice_fill<int32_t> close_fill{sym_place_db_close, close_database};
const question_fill<int, int32_t, int32_t, int> assign_fill{sym_place_db_assign, assign_record};

}  // namespace
