// The query texts of the interface.
#include "query/query_interface.h"

#include <cmath>

#include "core/api_address.h"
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

// The shoelace area of the polygon; fewer than three points enclose nothing (and give
// no last point to close with).
void KroArea(const int32_t* x, const int32_t* y, int16_t count, double* area) {
    if (area == nullptr) return;
    *area = 0;
    if (x == nullptr || y == nullptr || count < 3) return;
    // A count beyond a macro's arrays would read past them: no area.
    if (!api_array_fits(x, count, sizeof *x) || !api_array_fits(y, count, sizeof *y)) return;
    double sum = 0;
    for (int i = 0; i + 1 < count; ++i)
        sum += static_cast<double>(x[i]) * y[i + 1] - static_cast<double>(y[i]) * x[i + 1];
    const int n = count - 1;
    if (x[0] != x[n] || y[0] != y[n]) sum += static_cast<double>(x[n]) * y[0] - static_cast<double>(x[0]) * y[n];
    *area = std::fabs(sum) * 0.5;
}

}  // extern "C"
