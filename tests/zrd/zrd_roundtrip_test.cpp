// A drawing with every kind of object the store keeps, layers, colours, texts, aux data
// inline and in the aux file, application data and references, saved and read back.
#include "core/memory.h"
#include "input/point3d.h"
#include "kro_constants.h"
#include "store/app_data.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "zrd/drawing_files.h"
#include "zrd/zrd.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "zrd_fixture.h"

namespace {

class ZrdRoundTrip : public ZrdTest {};

bytes instance_data(object_id master, double sx = 1.0, double sy = 1.0, double rotation = 0.0) {
    bytes d(64, 0);
    const double values[6] = {sx, sy, 1.0, rotation, 0.0, 0.0};
    std::memcpy(d.data(), values, sizeof values);
    put32(d, 48, master);
    return d;
}

bytes master_data(const char* name, const std::vector<object_id>& members) {
    bytes d(8 + 16, 0);
    put16(d, 4, 16);
    put16(d, 6, static_cast<int16_t>(members.size()));
    std::memcpy(d.data() + 8, name, std::strlen(name));
    for (object_id id : members) add32(d, id);
    return d;
}

object_id add(int kind, int layer, int page_kind, int32_t x, int32_t y, const bytes& data = {}) {
    return add_object(kind, layer, page_kind, x, y, data.empty() ? nullptr : data.data(), static_cast<int>(data.size()));
}

// Fills the current drawing with one of everything.
void build_everything() {
    ASSERT_GT(add_line(1, 0, 0, 1000, 500), 0);
    ASSERT_GT(add_lineset(2, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}), 0);
    ASSERT_GT(add_circle(1, 500, 500, 250), 0);
    const int32_t arc[5] = {300, 800, 500, 500, 800};
    ASSERT_GT(add_object(KIND_ARC, 3, 0, 500, 500, arc, sizeof arc), 0);
    bytes text(32, 0);
    put32(text, 0, 250);
    std::memcpy(text.data() + 18, "Room 101", 9);
    ASSERT_GT(add(KIND_TEXT, 4, 0, 10, 20, text), 0);
    ASSERT_GT(add_node(5, 7, 7), 0);
    bytes ellipse(24, 0);
    put32(ellipse, 0, 400);
    put32(ellipse, 4, 200);
    ASSERT_GT(add(KIND_ELLIPSE, 6, 0, 0, 0, ellipse), 0);
    // A symbol: a member and a master on symbol pages, an instance on a layer.
    const object_id member = add_node(1, 0, 0);
    ASSERT_GT(member, 0);
    const object_id sym_member = add(KIND_NODE, 1, PAGE_SYMBOLS, 0, 0);
    const object_id master = add(KIND_MASTER, 0, PAGE_SYMBOLS, 0, 0, master_data("DOOR", {sym_member}));
    ASSERT_GT(master, 0);
    ASSERT_GT(add(KIND_SYMBOL, 1, 0, 2000, 2000, instance_data(master, 2.0, 2.0, 90.0)), 0);
    const object_id group = add(KIND_MASTER, 0, PAGE_GROUPS, 0, 0, master_data("", {member}));
    ASSERT_GT(add(KIND_GROUP, 2, 0, 3000, 3000, instance_data(group)), 0);
    // 3D objects.
    ASSERT_GT(add(KIND_LINESET_3D, 1, 0, 0, 0, lineset_bytes({{10, 20, 30}, {40, 50, 60}})), 0);
    bytes face(8 + 24, 0);
    put16(face, 0, 3);
    put32(face, 8, 100);
    put32(face, 20, 100);
    ASSERT_GT(add(KIND_FACE_3D, 2, 0, 0, 0, face), 0);
    ASSERT_GT(add(KIND_NODE_3D, 3, 0, 1, 2), 0);
    const object_id master3 = add(KIND_MASTER, 0, PAGE_SYMBOLS_3D, 0, 0, master_data("CHAIR", {}));
    ASSERT_GT(add(KIND_SYMBOL_3D, 1, 0, 5, 5, instance_data(master3)), 0);
    // Associative and aux objects: data inline and in the aux file, each with an instance.
    ASSERT_GT(add(KIND_ASSOC, 7, 0, 0, 0, bytes(40, 0x11)), 0);
    bytes small(100);
    for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint8_t>(i);
    bytes large(3000);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
    const object_id inline_aux = aux_create_object("CADAUX", small.data(), 100, 0, 10);
    const object_id file_aux = aux_create_object("CADAUX", large.data(), 3000, 0, 10);
    const object_id aux3 = aux_create_object("CADAUX", small.data(), 50, AUX_NODWGPAGE, 11);
    ASSERT_GT(inline_aux, 0);
    ASSERT_GT(file_aux, 0);
    ASSERT_GT(aux3, 0);
    ASSERT_GT(add(KIND_AUX, 8, 0, 100, 100, instance_data(inline_aux)), 0);
    ASSERT_GT(add(KIND_AUX, 8, 0, 200, 100, instance_data(file_aux)), 0);
    ASSERT_GT(add(KIND_AUX_3D, 8, 0, 300, 100, instance_data(aux3)), 0);
    // A deleted object travels too (until a pack).
    const object_id gone = add_line(1, 5, 5, 6, 6);
    ASSERT_EQ(obj_set_flag(gone, OBJ_DELETED, 1), OBJ_DELETED);

    // Layers, colours and texts of the settings.
    cur_krd->layers[5].color = 7;
    cur_krd->layers[5].style = 2;
    cur_krd->layers[9].visible = 0;
    str_copy_n(cur_krd->layer_names[5], "WALLS", kLayerNameSize);
    cur_krd->palette[20][0] = 1;
    cur_krd->palette[20][1] = 2;
    cur_krd->palette[20][2] = 3;
    str_copy_n(cur_settings->drawing_title, "Site plan", 260);
    str_copy_n(cur_settings->drawing_info[2], "Drawn by TST", 64);
    str_copy_n(cur_settings->line_style_names[3], "DASHED", 32);
    cur_settings->symbol_save = 1;

    // Application data, kept in order.
    const char avlist[] = "attributes";
    ASSERT_EQ(KroSetAppData("AVLIST", avlist, sizeof avlist), KRO_OK);
    ASSERT_EQ(KroSetAppData("Empty", nullptr, 0), KRO_OK);
    ASSERT_EQ(KroSetAppData("MyTool", large.data(), 500), KRO_OK);

    // Two references.
    ASSERT_EQ(ref_table_init(2), 0);
    cur_settings->ref_count = 2;
    ref_entry& r0 = cur_krd->ref_table[0];
    str_copy_n(r0.file_name, "C:\\REFS\\BASE.ZRD", kRefNameSize);
    r0.scale = 2.0;
    r0.position[0] = 1000;
    r0.layer_states[3] = kRefLayerShown;
    ref_entry& r1 = cur_krd->ref_table[1];
    str_copy_n(r1.file_name, "other.zrd", kRefNameSize);
    str_copy_n(r1.layer_file_name, "other.lyr", kRefNameSize);
    r1.rotation = 45.0;
    r1.active = 0;
    ASSERT_EQ(ref_entry_states_reserve(&r1, 300), 0);
    r1.number_layers = 300;
    r1.layer_states[299] = kRefLayerHidden;
}

// Everything the two drawings store is the same.
void expect_same_drawing(krd* a, settings_record* sa, krd* b, settings_record* sb) {
    EXPECT_EQ(std::memcmp(sa, sb, kSettingsSection0Size), 0);
    for (const settings_string_slot& s : kSettingsStrings)
        EXPECT_STREQ(reinterpret_cast<const char*>(sa) + s.offset, reinterpret_cast<const char*>(sb) + s.offset);
    EXPECT_EQ(a->layer_count, b->layer_count);
    EXPECT_EQ(std::memcmp(a->layers, b->layers, sizeof(layer_entry) * a->layer_count), 0);
    for (int i = 0; i < a->layer_count; ++i) EXPECT_STREQ(a->layer_names[i], b->layer_names[i]);
    EXPECT_EQ(std::memcmp(a->palette, b->palette, 768), 0);
    for (int p = 0; p <= sa->highest_page; ++p) {
        const page_entry& x = a->pages[p];
        const page_entry& y = b->pages[p];
        if (x.used == 0) {
            EXPECT_EQ(y.used, 0) << p;
            continue;
        }
        EXPECT_EQ(x.layer, y.layer) << p;
        EXPECT_EQ(x.kind, y.kind) << p;
        ASSERT_EQ(x.used, y.used) << p;
        EXPECT_EQ(x.count, y.count) << p;
        EXPECT_EQ(std::memcmp(x.buffer, y.buffer, x.used), 0) << p;
    }
    const app_data_block* p = a->app_data;
    const app_data_block* q = b->app_data;
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
        EXPECT_STREQ(p->name, q->name);
        ASSERT_EQ(p->length, q->length);
        EXPECT_EQ(std::memcmp(appdata_bytes(p), appdata_bytes(q), p->length), 0);
    }
    EXPECT_TRUE(p == nullptr && q == nullptr);
    ASSERT_EQ(sa->ref_count, sb->ref_count);
    for (int i = 0; i < sa->ref_count; ++i) {
        const ref_entry& x = a->ref_table[i];
        const ref_entry& y = b->ref_table[i];
        EXPECT_EQ(std::memcmp(&x, &y, 48), 0) << i;
        EXPECT_EQ(std::memcmp(&x.active, &y.active, 4 + 2 * kRefNameSize), 0) << i;
        ASSERT_EQ(x.number_layers, y.number_layers);
        EXPECT_EQ(std::memcmp(x.layer_states, y.layer_states, 2u * x.number_layers), 0) << i;
    }
}

TEST_F(ZrdRoundTrip, EverythingComesBackAndSavesToTheSameBytes) {
    build_everything();
    if (HasFatalFailure()) return;
    krd* a = cur_krd;
    settings_record* sa = cur_settings;
    const std::string first = at("FIRST.ZRD");
    ASSERT_EQ(zrd_write(first.c_str(), "SITE"), 0);

    ASSERT_EQ(load_new(first, 0x400), 0);
    krd* b = cur_krd;
    settings_record* sb = cur_settings;
    ASSERT_NE(a, b);
    expect_same_drawing(a, sa, b, sb);

    // The aux data reads back, from the record and from the aux file.
    aux_broadcast(AUX_EVENT_LOAD);
    app->walk_restart = 1;
    walk_filter_all(1);
    int aux_seen = 0;
    for (int p = 0; p <= sb->highest_page; ++p) {
        const page_entry& pe = b->pages[p];
        if (!page_kind_is_aux(pe.kind)) continue;
        for (int at_ = 0; at_ < pe.used;) {
            auto* h = reinterpret_cast<object_header*>(pe.buffer + at_);
            char name[9];
            bytes got(4000, 0);
            const int32_t n = KroGetAuxData(h->segid, name, got.data(), 4000);
            EXPECT_STREQ(name, "CADAUX");
            EXPECT_TRUE(n == 100 || n == 3000 || n == 50) << n;
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(got[i], n == 3000 ? static_cast<uint8_t>(i * 7) : static_cast<uint8_t>(i)) << i;
            ++aux_seen;
            at_ += h->bytecn;
        }
    }
    walk_filter_all(0);
    EXPECT_EQ(aux_seen, 3);

    // Saved again, the drawing gives the same file.
    const std::string second = at("SECOND.ZRD");
    ASSERT_EQ(zrd_write(second.c_str(), "SITE"), 0);
    const bytes one = file_bytes(first), two = file_bytes(second);
    EXPECT_EQ(one, two) << first_difference(one, two);
}

// The 3D cursor's arrow steps travel with the drawing; a drawing that never set them
// (a new one, or a file written before they were kept) steps by its 3D grid.
TEST_F(ZrdRoundTrip, CursorStepsOf3DComeBackWithTheDrawing) {
    using steps = std::vector<int32_t>;
    auto current = [] {
        cur_krv->grid3d.spacing = KRO_DDD_POINT{10, 20, 30};
        int32_t s[3];
        cursor_step_3d_get(s);
        return steps(s, s + 3);
    };
    EXPECT_EQ(current(), (steps{10, 20, 30}));
    const std::string plain = at("PLAIN.ZRD");
    ASSERT_EQ(zrd_write(plain.c_str(), "PLAIN"), 0);
    const int32_t set[3] = {7, 9, 11};
    cursor_step_3d_set(set);
    const std::string path = at("STEPS.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "STEPS"), 0);

    ASSERT_EQ(load_new(path, 0x500), 0);
    EXPECT_EQ(current(), (steps{7, 9, 11}));
    ASSERT_EQ(load_new(plain, 0x501), 0);
    EXPECT_EQ(current(), (steps{10, 20, 30}));
}

// A drawing read, saved and read again through the load path keeps the data of aux
// objects whose type is not at hand here, inline or in the aux file.
TEST_F(ZrdRoundTrip, UnboundAuxDataSurvivesTheNextSave) {
    bytes large(5000);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 13 + 1);
    const object_id big = aux_create_object("CADAUX", large.data(), 5000, 0, 10);
    const object_id small = aux_create_object("CADAUX", large.data(), 64, 0, 10);
    ASSERT_GT(big, 0);
    ASSERT_GT(small, 0);
    // As if made elsewhere by a type that is not installed here.
    for (object_id id : {big, small}) {
        object_header* h = record_of(id);
        std::memcpy(aux_head(h)->name, "ELSEWHR", 8);
    }
    const std::string path = at("AWAY.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "AWAY"), 0);

    ASSERT_NE(open_drawing(0x500), nullptr);
    ASSERT_EQ(drawing_load(path.c_str(), 0), 0);
    // The save rebuilds the aux file; the unbound data must be in it still.
    EXPECT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    const std::string again = at("AGAIN.ZRD");
    ASSERT_EQ(zrd_write(again.c_str(), "AWAY"), 0);

    ASSERT_NE(open_drawing(0x501), nullptr);
    ASSERT_EQ(drawing_load(again.c_str(), 0), 0);
    for (object_id id : {big, small}) {
        object_header* h = record_of(id);
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(aux_head(h)->name, "ELSEWHR");
        uint8_t* data = nullptr;
        ASSERT_EQ(aux_load_data(h, &data), 0);
        const int32_t n = aux_head(h)->length;
        EXPECT_EQ(std::memcmp(data, large.data(), static_cast<size_t>(n)), 0) << id;
    }
}

}  // namespace

namespace {

// Faces committed one by one past what pages sized for their first record hold: the
// file keeps every one and reads back with the same pages.
TEST_F(ZrdRoundTrip, ManyCommittedFacesSaveAndReadBack) {
    bytes face(8 + 48, 0);
    put16(face, 0, 4);
    const int32_t offsets[12] = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0};
    std::memcpy(face.data() + 8, offsets, sizeof offsets);
    constexpr int kFaces = 160000;  // more than pages sized for their first record hold
    for (int i = 0; i < kFaces; ++i) ASSERT_GT(add(KIND_FACE_3D, 5, PAGE_LAYER_3D, i, 0, face), 0) << i;
    krd* a = cur_krd;
    const std::string path = at("FACES.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "SITE"), 0);
    ASSERT_EQ(load_new(path, 0x400), 0);
    krd* b = cur_krd;
    ASSERT_NE(a, b);
    int records = 0;
    for (int p = 0; p <= cur_settings->highest_page; ++p) {
        EXPECT_EQ(a->pages[p].used, b->pages[p].used) << p;
        if (b->pages[p].layer == 5) records += b->pages[p].count;
        if (a->pages[p].used > 0) {
            EXPECT_EQ(std::memcmp(a->pages[p].buffer, b->pages[p].buffer, static_cast<size_t>(a->pages[p].used)), 0) << p;
        }
    }
    EXPECT_EQ(records, kFaces);
}

}  // namespace
