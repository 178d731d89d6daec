// The benchmark drawing: lines, arcs, circles and stroke-font texts on 8 layers, made
// by the object store's builders in the current drawing. Other benchmarks build their
// 100,000-object drawings with it.
#pragma once
#include <cstdint>
#include <vector>

#include "store/objid.h"

// A deterministic generator (the same drawing on every machine).
struct mix_random {
    uint64_t state;
    uint32_t next();
    int32_t coordinate();  // within +-1,000,000 drawing units
};

struct krdlist;
// Opens a new empty drawing in its own window record and makes it current; null when
// it cannot be made.
krdlist* bench_drawing_open();
// Makes an open drawing current again.
void bench_drawing_use(krdlist* drawing);
// Closes a drawing (its store with it).
void bench_drawing_close(krdlist* drawing);

// Commits one object of the mix (about 60% lines, 15% arcs, 15% circles, 10% texts,
// round robin over layers 1-8); 0 when the store refused it.
object_id bench_add_mixed(mix_random& rng, int index);
// Commits one object of a kind of the mix (0 line, 1 arc, 2 circle, 3 text) on layer
// 1 + index % 8; 0 when the store refused it.
object_id bench_add_of_kind(mix_random& rng, int index, int kind);
// Commits a two-point line on a layer; 0 when the store refused it.
object_id bench_add_line(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Commits `count` objects of the mix; returns their ids.
std::vector<object_id> bench_add_mix(int count, uint64_t seed);

// True when KR_BENCH_SMALL is set: run at a small size.
bool bench_small();
