// A drawing to build in, and the bytes of committed records.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../store/drawing_fixture.h"
#include "store/builders.h"
#include "geometry/data_records.h"

// Expected record bytes, written field by field as the layout has them.
class Bytes {
public:
    Bytes& i16(int16_t v) {
        put(static_cast<uint16_t>(v), 2);
        return *this;
    }
    Bytes& i32(int32_t v) {
        put(static_cast<uint32_t>(v), 4);
        return *this;
    }
    Bytes& u8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Bytes& point(int32_t x, int32_t y, int32_t z) { return i32(x).i32(y).i32(z); }
    // Zeros up to the record's multiple of 8 (the data follows a 72-byte header).
    Bytes& padded() {
        while (bytes_.size() % 8 != 0) bytes_.push_back(0);
        return *this;
    }
    const std::vector<uint8_t>& get() const { return bytes_; }

private:
    void put(uint32_t v, int width) {
        for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

// The data part of an object, stored or under construction.
inline std::vector<uint8_t> data_of(object_id id) {
    object_header* r = nullptr;
    if (obj_locate(id, &r) != 0) return {};
    return std::vector<uint8_t>(obj_data(r), obj_data(r) + (r->bytecn - kObjHeaderBytes));
}

// Every live object of a kind in the current drawing, in walk order.
inline std::vector<object_id> objects_of_kind(int kind) {
    std::vector<object_id> ids;
    walk_filter_all(1);
    app->walk_restart = 1;
    const int16_t mode = app->mode_3d;
    app->mode_3d = kind > 100 ? 1 : 0;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == kind) ids.push_back(r->segid);
    app->mode_3d = mode;
    walk_filter_all(0);
    return ids;
}

class BuilderTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        cur_settings->current_color = 6;
        cur_settings->active_layer = 3;
        app->kr_errno = 0;
    }
};
