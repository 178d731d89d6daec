// A map from object id to a non-negative number in one open-addressed array, for the
// lookups a change notice makes once or more per object of a large edit: a node per id
// and a division per lookup cost more than the rest of the notice. Any id may be a key;
// a slot's state lies in its value (free or given up).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class id_slot_table {
public:
    bool empty() const { return live_ == 0; }
    void clear() {
        slots_.clear();
        live_ = used_ = 0;
    }
    // The value of an id, or -1.
    int32_t find(int32_t id) const {
        if (slots_.empty()) return -1;
        for (size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
            const entry& e = slots_[i];
            if (e.value == kFree) return -1;
            if (e.id == id && e.value >= 0) return e.value;
        }
    }
    // Sets the value (>= 0) of an id.
    void set(int32_t id, int32_t value) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        size_t reuse = SIZE_MAX;
        for (size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
            entry& e = slots_[i];
            if (e.value == kFree) {
                if (reuse == SIZE_MAX) {
                    reuse = i;
                    ++used_;
                }
                break;
            }
            if (e.value == kGone) {
                if (reuse == SIZE_MAX) reuse = i;
            } else if (e.id == id) {
                e.value = value;
                return;
            }
        }
        slots_[reuse] = {id, value};
        ++live_;
    }
    void erase(int32_t id) {
        if (live_ == 0) return;
        for (size_t i = start(id);; i = (i + 1) & (slots_.size() - 1)) {
            entry& e = slots_[i];
            if (e.value == kFree) return;
            if (e.id == id && e.value >= 0) {
                e.value = kGone;
                --live_;
                return;
            }
        }
    }
    // Calls fn(id, value) for every id held; fn must not change the table.
    template <typename Fn>
    void each(Fn fn) const {
        for (const entry& e : slots_)
            if (e.value >= 0) fn(e.id, e.value);
    }

private:
    struct entry {
        int32_t id;
        int32_t value;
    };
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kGone = -2;
    // Ids are found by their sequence number (an object's copies on other pages share
    // it): eight neighbouring numbers share a cache line, the lines are spread by the
    // high bits of a multiplicative hash. An edit goes through a list mostly in the order
    // of the numbers, and the old and the new id of a copied object meet in one line.
    size_t start(int32_t id) const {
        const uint32_t seq = static_cast<uint32_t>(id < 0 ? -(id % 1000000) : id % 1000000);
        return (((seq >> 3) * 2654435769u) >> shift_ << 3) | (seq & 7u);
    }
    // Twice the live entries' room (at least 64 slots), the given-up slots left behind.
    void grow() {
        size_t size = 64;
        int shift = 29;
        while (size * 3 < (live_ + 1) * 8) {
            size *= 2;
            --shift;
        }
        shift_ = shift;
        std::vector<entry> old = std::move(slots_);
        slots_.assign(size, entry{0, kFree});
        live_ = used_ = 0;
        for (const entry& e : old)
            if (e.value >= 0) set(e.id, e.value);
    }
    std::vector<entry> slots_;
    size_t live_ = 0;
    size_t used_ = 0;  // live and given-up slots
    int shift_ = 29;   // 32 less the bits of the size in lines of eight
};
