// The handle table: one table for every kind, slots reused through a free list.
//
// A handle is (generation << 24) | slot. Slot 0 is never used, so no handle is 0; the
// generation (1-255) advances each time a slot is freed, so a stale handle misses.
#include "kr/handles.h"

#include <vector>

namespace kr {
namespace {

constexpr uint32_t kSlotBits = 24;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

struct Slot {
    void* object = nullptr;
    HandleKind kind = HandleKind::None;
    uint8_t generation = 1;
    uint32_t next_free = 0;
};

struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is a sentinel
    uint32_t free_head = 0;
    uint32_t counts[256] = {};
};

Table& table() {
    static Table t;
    return t;
}

Slot* live_slot(uint32_t handle) {
    Table& t = table();
    uint32_t index = handle & kSlotMask;
    if (index == 0 || index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    if (s.kind == HandleKind::None || s.generation != (handle >> kSlotBits)) return nullptr;
    return &s;
}

}  // namespace

uint32_t handle_new(HandleKind kind, void* object) {
    Table& t = table();
    uint32_t index;
    if (t.free_head != 0) {
        index = t.free_head;
        t.free_head = t.slots[index].next_free;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        if (index > kSlotMask) return 0;  // 16 million live handles: out of handles
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    s.object = object;
    s.kind = kind;
    s.next_free = 0;
    t.counts[static_cast<uint16_t>(kind) & 0xFF]++;
    return (static_cast<uint32_t>(s.generation) << kSlotBits) | index;
}

void* handle_get(uint32_t handle, HandleKind kind) {
    Slot* s = live_slot(handle);
    if (s == nullptr || s->kind != kind) return nullptr;
    return s->object;
}

HandleKind handle_kind(uint32_t handle) {
    Slot* s = live_slot(handle);
    return s ? s->kind : HandleKind::None;
}

bool handle_set(uint32_t handle, HandleKind kind, void* object) {
    Slot* s = live_slot(handle);
    if (s == nullptr || s->kind != kind) return false;
    s->object = object;
    return true;
}

bool handle_free(uint32_t handle, HandleKind kind) {
    Slot* s = live_slot(handle);
    if (s == nullptr || s->kind != kind) return false;
    Table& t = table();
    t.counts[static_cast<uint16_t>(kind) & 0xFF]--;
    s->object = nullptr;
    s->kind = HandleKind::None;
    s->generation = static_cast<uint8_t>(s->generation == 255 ? 1 : s->generation + 1);
    uint32_t index = handle & kSlotMask;
    s->next_free = t.free_head;
    t.free_head = index;
    return true;
}

uint32_t handle_count(HandleKind kind) {
    return table().counts[static_cast<uint16_t>(kind) & 0xFF];
}

}  // namespace kr
