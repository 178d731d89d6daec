// The benchmark drawing mix.
#include "common/drawing_mix.h"

#include <cstdlib>
#include <cstring>

#include "core/drawing_records.h"
#include "shell/drawing_context.h"
#include "store/store.h"

namespace {

// Builds benchmark drawings by committing lines, arcs, circles and texts to the current drawing.
// Each add function packs its shape's data and hands it to commit, which runs the store's begin,
// add and end sequence. A drawing has to be open and current first, through bench_drawing_open or
// bench_drawing_use. The caller's mix_random is advanced by each draw, so the order of the draws
// decides what a seed produces.
uint32_t next_window = 0x7000;

// The position travels in app->current_point, not in the data. If the store takes fewer bytes than
// given, the object is ended with zero arguments and 0 comes back, the same answer as a failed
// begin or end.
object_id commit(int kind, int layer, int32_t x, int32_t y, const void* data, int size) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, layer, 0);
    if (t == kStoreOff) return 0;
    if (size > 0 && obj_add_data(t, data, size) != size) {
        obj_end(t, 0, 0, 0);
        return 0;
    }
    object_id id = 0;
    return obj_end_and_draw(t, &id, 1, 0) == 0 ? id : 0;
}

}  // namespace

uint32_t mix_random::next() {
    // The state wraps modulo 2^64. Shifting by 33 keeps the upper 31 bits, because the low bits of
    // such a generator repeat quickly; a result is therefore below 2^31.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
}

int32_t mix_random::coordinate() { return static_cast<int32_t>(next() % 2000001) - 1000000; }

krdlist* bench_drawing_open() {
    app->new_drawing = 1;
    app->pending_drawing_path[0] = '\0';
    return dwg_create(HWND(next_window++)) == 1 ? cur_entry : nullptr;
}

void bench_drawing_use(krdlist* drawing) {
    if (drawing != nullptr && drawing->views != nullptr) kr_temp_contextswitch(drawing->views->view);
}

void bench_drawing_close(krdlist* drawing) {
    if (drawing != nullptr) dwg_remove(drawing);
}

object_id bench_add_line(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Layout: a 2-byte count of offsets, a 2-byte zero, then x, y and z offsets from the first
    // point. From (100, 200) to (400, 250) the offsets are 300, 50, 0.
    uint8_t data[16];
    const int16_t n = 1, f = 0;
    const int32_t offsets[3] = {x2 - x1, y2 - y1, 0};
    std::memcpy(data, &n, 2);
    std::memcpy(data + 2, &f, 2);
    std::memcpy(data + 4, offsets, 12);
    return commit(KIND_LINESET, layer, x1, y1, data, sizeof data);
}

namespace {

// One object of a kind (0 line, 1 arc, 2 circle, 3 text) at x, y.
object_id add_kind(mix_random& rng, int layer, int32_t x, int32_t y, int kind) {
    if (kind == 0) return bench_add_line(layer, x, y, x + static_cast<int32_t>(rng.next() % 20000), y + 5000);
    if (kind == 1) {
        const int32_t r = 1000 + static_cast<int32_t>(rng.next() % 5000);
        const int32_t arc[5] = {r, x + r, y, x, y + r};  // a quarter from 0 to 90 degrees
        return commit(KIND_ARC, layer, x, y, arc, sizeof arc);
    }
    if (kind == 2) {
        const int32_t r = 500 + static_cast<int32_t>(rng.next() % 5000);
        return commit(KIND_CIRCLE, layer, x, y, &r, sizeof r);
    }
    // A stroke-font text: size, spacing, angle, width, justifications, slot, slant, text.
    uint8_t text[32] = {};
    const int32_t size = 250;
    const int16_t words[7] = {0, 0, 100, 4, 2, 0, 45};
    std::memcpy(text, &size, 4);
    std::memcpy(text + 4, words, sizeof words);
    // The fields before the text take 4 + 14 = 18 bytes; the 9 bytes copied are eight characters
    // and the terminator.
    std::memcpy(text + 18, "Room 101", 9);
    return commit(KIND_TEXT, layer, x, y, text, 18 + 9);
}

}  // namespace

object_id bench_add_mixed(mix_random& rng, int index) {
    const int32_t x = rng.coordinate(), y = rng.coordinate();
    const uint32_t pick = rng.next() % 20;
    return add_kind(rng, 1 + index % 8, x, y, pick < 12 ? 0 : pick < 15 ? 1 : pick < 18 ? 2 : 3);
}

object_id bench_add_of_kind(mix_random& rng, int index, int kind) {
    // No pick is drawn here, so from the second object on the same seed gives other positions than
    // bench_add_mixed.
    const int32_t x = rng.coordinate(), y = rng.coordinate();
    return add_kind(rng, 1 + index % 8, x, y, kind);
}

std::vector<object_id> bench_add_mix(int count, uint64_t seed) {
    mix_random rng{seed};
    std::vector<object_id> ids;
    ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        const object_id id = bench_add_mixed(rng, i);
        // Stops at the first refusal, so a list shorter than count tells the caller that the store
        // refused an object.
        if (id == 0) break;
        ids.push_back(id);
    }
    return ids;
}

bool bench_small() { return std::getenv("KR_BENCH_SMALL") != nullptr; }
