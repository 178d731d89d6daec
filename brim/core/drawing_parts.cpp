// The table of drawing parts. It lives in a function so that registrations made while
// the library's objects are constructed find it ready, whatever their order.
#include "core/drawing_parts.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const drawing_part*>& parts() {
    static std::vector<const drawing_part*> table;
    return table;
}

std::vector<const drawing_part*> sorted_by(int drawing_part::*key) {
    std::vector<const drawing_part*> list = parts();
    std::stable_sort(list.begin(), list.end(),
                     [key](const drawing_part* a, const drawing_part* b) { return a->*key < b->*key; });
    return list;
}

}  // namespace

void drawing_part_register(const drawing_part* part) { parts().push_back(part); }

int drawing_parts_make(krd* drawing, int number) {
    const std::vector<const drawing_part*> list = sorted_by(&drawing_part::make_order);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->make == nullptr || list[i]->make(drawing, number)) continue;
        // Release what was tried, the failed part too, in release order.
        std::vector<const drawing_part*> tried;
        for (size_t k = 0; k <= i; ++k)
            if (list[k]->make != nullptr) tried.push_back(list[k]);
        std::stable_sort(tried.begin(), tried.end(),
                         [](const drawing_part* a, const drawing_part* b) { return a->release_order < b->release_order; });
        for (const drawing_part* p : tried)
            if (p->release != nullptr) p->release(drawing);
        return 0;
    }
    return 1;
}

void drawing_parts_release(krd* drawing) {
    for (const drawing_part* p : sorted_by(&drawing_part::release_order))
        if (p->release != nullptr) p->release(drawing);
}
