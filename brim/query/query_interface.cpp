// The query texts of the interface.
#include "query/query_interface.h"

#include "kro_constants.h"
#include "query/query_commands.h"

namespace {
constexpr int16_t kOk16 = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError16 = static_cast<int16_t>(KRO_ERROR);
}  // namespace

extern "C" {

// The query commands' text of one object, cut to the buffer.
int16_t KroQueryObject(int32_t id, char* text, int16_t length) {
    if (id == 0 || length <= 0 || text == nullptr) return kError16;
    return query_object_cmd(id, text, length) == 1 ? kOk16 : kError16;
}

int16_t KroQuerySize(int32_t id, char* text, int16_t length) {
    if (id == 0 || length <= 0 || text == nullptr) return kError16;
    return query_size_cmd(id, text, length) == 1 ? kOk16 : kError16;
}

}  // extern "C"
