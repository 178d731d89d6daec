// The drawings of the transfer scenario:
//
//   transfer_scenario_tool make FILE UNIT [shapes|figure] [full]
//       an empty drawing in UNIT (inch or mm, both 1 point a unit) whose view shows one
//       world unit a pixel, centred on (400, 300); with `shapes` a 10 x 5 rectangle from
//       (2, 2) and a circle of radius 2 about (15, 5) on layer 300, which a new drawing's
//       layer table does not have; with `figure` a 200 x 100 rectangle from (100, 100)
//       and a circle of radius 40 about (200, 150); with `full` room for one more object
//       only (its id counter one short of the limit).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../objects/tool/scratch_drawing.h"
#include "store/transform.h"
#include "store/aux_records.h"
#include "store/layer_file.h"
#include "zrd/zrd.h"

namespace {

// Gives back 1 so that callers can report a problem and return the exit status in one statement.
int fail(const std::string& text) {
    std::fprintf(stderr, "transfer_scenario_tool: %s\n", text.c_str());
    return 1;
}

// Stores one object at (x, y, 0). The position goes in through app->current_point, which therefore
// has to be set before obj_begin. The body is an optional four-byte count followed by the words;
// the default count of -1 leaves the count out, as the circles need. False means that some step of
// the store refused.
bool add(int kind, int layer, int32_t x, int32_t y, const std::vector<int32_t>& words, int16_t count = -1) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, layer, 0);
    if (t == kStoreOff) return false;
    std::vector<uint8_t> body;
    // Only the low byte of count is kept, so it must stay below 256; 4 gives the bytes 4, 0, 0, 0.
    if (count >= 0) body = {static_cast<uint8_t>(count), 0, 0, 0};
    for (const int32_t w : words)
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    if (obj_add_data(t, body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size())) return false;
    const object_id id = obj_end(t, 1, 0, 0);
    return id > 0 && obj_recalc_extents(id) == 0;
}

// Built from bytes, so p needs no alignment; FE FF gives -2.
int16_t i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t i32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Loads the drawing at path into a scratch drawing and prints it in two walks, first the aux data
// objects and then their instances. Each walk sets walk_restart first, so that it starts afresh.
int aux(const char* path) {
    scratch s("krxfertool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    const int read = zrd_read(path, 0);
    if (read != 0) return fail("the reader gave " + std::to_string(read));
    walk_filter_displayed(1);
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next_master(&h, 0) == 0) {
        if (h->type != KIND_AUX_DATA) continue;
        const aux_record* head = aux_head(h);
        uint8_t* data = nullptr;
        // The order matters: head is tested before its length is used. Twelve bytes is the least
        // that covers the second size, read at offsets 8 to 11. An unreadable object is reported
        // and the walk goes on.
        if (head == nullptr || aux_load_data(h, &data) != 0 || data == nullptr || head->length < 12) {
            std::printf("aux data unreadable\n");
            continue;
        }
        std::printf("aux data %s subtype %d size %d,%d", head->name, i16(data), i32(data + 4), i32(data + 8));
        // The pixel fields end at offset 21, but 26 bytes are asked for because the rest is
        // counted as the bytes after that head: a length of 1026 prints 1000.
        if (i16(data) == 2 && head->length >= 26)
            std::printf(" pixels %d,%d row %d planes %d bits %d bytes %d", i16(data + 14), i16(data + 16),
                        i16(data + 18), data[20], data[21], head->length - 26);
        std::printf("\n");
    }
    walk_filter_displayed(0);
    app->walk_restart = 1;
    while (obj_walk_next(&h, 0) == 0) {
        if (h->type != KIND_AUX) continue;
        double scales[2];
        std::memcpy(scales, obj_data(h) + kInstanceScaleX, sizeof scales);
        std::printf("aux instance layer %d at %d,%d scales %g,%g\n", h->layer, h->pos_x, h->pos_y, scales[0],
                    scales[1]);
    }
    return 0;
}

int make(const char* path, const char* unit, bool shapes, bool figure, bool full) {
    scratch s("krxfertool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->points_per_unit = 1;
    cur_settings->unit_type = std::strcmp(unit, "mm") == 0 ? 6 : 2;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    if (shapes) {
        // Layers are indexed from 0, so index 300 needs 301 entries. The names keep their present
        // stride.
        if (!layer_tables_grow(cur_krd, 301, cur_krd->layer_names.stride)) return fail("no layer 300");
        cur_krd->layers[300].visible = cur_krd->layers[300].selectable = 1;
        cur_krd->layers[300].color = 2;
        if (!(add(KIND_LINESET, 2, 2, 2, {10, 0, 0, 10, 5, 0, 0, 5, 0, 0, 0, 0}, 4) &&
              add(KIND_CIRCLE, 300, 15, 5, {2})))
            return fail("the shapes could not be stored");
    }
    if (figure) {
        // The corners are x, y, z offsets from (100, 100); the fourth, 0, 0, 0, closes the
        // outline.
        if (!add(KIND_LINESET, 2, 100, 100, {200, 0, 0, 200, 100, 0, 0, 100, 0, 0, 0, 0}, 4))
            return fail("the figure could not be stored");
        cur_settings->current_color = 2;
        if (!add(KIND_CIRCLE, 2, 200, 150, {40})) return fail("the circle could not be stored");
        cur_settings->current_color = 4;
    }
    // Done after the shapes are stored, because their ids come from the same counter.
    if (full) cur_settings->id_counter = kIdSeqLimit - 1;
    const int result = zrd_write(path, "DRAWING.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "make") == 0) {
        // Optional words start at argument 4 and may come in either order; with none given the
        // loop never runs and each option is false.
        auto given = [&](const char* word) {
            for (int i = 4; i < argc; ++i)
                if (std::strcmp(argv[i], word) == 0) return true;
            return false;
        };
        return make(argv[2], argv[3], given("shapes"), given("figure"), given("full"));
    }
    if (argc == 3 && std::strcmp(argv[1], "aux") == 0) return aux(argv[2]);
    return fail("usage: make FILE inch|mm [shapes|figure] [full] | aux FILE");
}
