// Reference drawings in a started program: attaching (layers past the stream's mask, a
// drawing with a password, missing files, DWG and DXF files through their copies, aux
// instances), and the manager's row actions, moving a reference and picking its window.
#include <strings.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "symbols/symbol_interface.h"
#include "files/reference_attach.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "geometry/xform_stack.h"
#include "store/osl.h"
#include "input/point3d_drag.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/settings_io.h"
#include "kr/handles.h"
#include "kro_constants.h"
#include "ole/cadaux.h"
#include "ole/raster_image.h"
#include "openclose_fixture.h"
#include "store/aux_records.h"
#include "store/password.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/record_read.h"
#include "store/reference.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

using record_bytes = std::vector<uint8_t>;

class References : public FrameRun {
protected:
    void SetUp() override {
        FrameRun::SetUp();
        shown_boxes().clear();
        start();
        ASSERT_EQ(ref_table_init(-1), 0);
    }
    void TearDown() override {
        for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) e->drawing->modified = 0;
        FrameRun::TearDown();
    }
    std::string at(const std::string& name) const { return home_ + "/" + name; }

    // A drawing file made in a temporary context; `fill` adds its objects.
    template <typename Fill>
    std::string make_drawing(const std::string& name, Fill fill) {
        EXPECT_EQ(kr_tempload(""), KRO_OK);
        fill();
        const std::string path = at(name);
        EXPECT_EQ(zrd_write(path.c_str(), name.c_str()), 0);
        kr_tempdelete();
        return path;
    }
    std::string make_drawing(const std::string& name) {
        return make_drawing(name, [] { add_line(1, 0, 0, 1000, 500); });
    }
    // Entry i of the current drawing's table names `file`, the count covering it.
    static ref_entry& entry(int i, const std::string& file) {
        EXPECT_EQ(ref_table_init(i + 1), 0);
        if (cur_settings->ref_count < i + 1) cur_settings->ref_count = static_cast<int16_t>(i + 1);
        ref_entry& e = cur_krd->ref_table[i];
        str_copy_n(e.file_name, file.c_str(), kRefNameSize);
        e.active = 1;
        return e;
    }
    // The records a walk of the stream gives, whole.
    static std::vector<record_bytes> walk(int skip_aux = 1) {
        std::vector<record_bytes> out;
        object_header* r = nullptr;
        while (ref_walk_next(&r, skip_aux) == 0) {
            const auto* p = reinterpret_cast<const uint8_t*>(r);
            out.emplace_back(p, p + r->bytecn);
        }
        return out;
    }
    static const object_header& head(const record_bytes& r) { return *reinterpret_cast<const object_header*>(r.data()); }
    // A 2D line set's first and last points.
    static std::array<int32_t, 4> line_ends(const record_bytes& r) {
        const object_header& h = head(r);
        vertex_layout v;
        if (!lineset_layout_of(&h, &v) || v.count < 1) return {};
        int32_t dx = 0, dy = 0, dz = 0;
        vertex_offsets(v, v.count - 1, &dx, &dy, &dz);
        return {h.pos_x, h.pos_y, h.pos_x + dx, h.pos_y + dy};
    }
    // A typed 3D point, as the "]" key asks for it.
    static std::string typed(int x, int y, int z) {
        return "key ]\ndialog COORDINATE_ABSXYZ\nset 101 " + std::to_string(x) + "\nset 102 " + std::to_string(y) +
               "\nset 103 " + std::to_string(z) + "\npress 1\nend\n";
    }
    static std::string stream_path() { return std::string(app->work_folder) + "/" + ref_stream_name(); }
    static bool box_shown(const std::string& part) {
        for (const std::string& b : shown_boxes())
            if (b.find(part) != std::string::npos) return true;
        for (const kr::MessageBoxRecord& r : kr::message_box_log())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    static int drawings() {
        int n = 0;
        for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next) ++n;
        return n;
    }
};

// Objects on layers 300 and 999 come through, the full mask answers for them, and the
// stream's own 32-byte mask is never written past its end; a hidden layer past 256 stays
// out.
TEST_F(References, LayersAboveTheMaskAreShownAndMarked) {
    make_drawing("MANY.ZRD", [] {
        ASSERT_TRUE(layer_tables_grow(cur_krd, 1000, cur_krd->layer_name_size));
        add_line(5, 0, 0, 100, 0);
        add_line(300, 0, 100, 100, 100);
        add_line(999, 0, 200, 100, 200);
    });
    struct layer_case {
        const char* what;
        int16_t states;  // the entry's layer-state array
        int hidden;      // a layer set to 0, or -1
        std::vector<int> layers;
    } cases[] = {
        {"states of this drawing's 256 layers", 0, -1, {5, 300, 999}},
        {"1000 states, layer 999 hidden", 1000, 999, {5, 300}},
        {"1000 states, layer 300 hidden", 1000, 300, {5, 999}},
    };
    for (const layer_case& c : cases) {
        SCOPED_TRACE(c.what);
        ref_entry& e = entry(0, at("MANY.ZRD"));
        if (c.states > 0) {
            ASSERT_EQ(ref_entry_states_reserve(&e, c.states), 0);
            e.number_layers = c.states;
            for (int l = 0; l < c.states; ++l) e.layer_states[l] = kRefLayerSelectable;
            e.layer_states[c.hidden] = kRefLayerHidden;
        }
        ASSERT_EQ(ref_attach(0), 0);
        std::vector<int> seen;
        for (const record_bytes& r : walk()) seen.push_back(head(r).layer);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.layers);
        std::vector<uint8_t> mask(125, 0xFF);
        ASSERT_EQ(ref_layer_mask(mask.data(), 1000), 0);
        for (int l = 0; l < 1000; ++l) {
            const bool set = (mask[l / 8] >> (l % 8)) & 1;
            EXPECT_EQ(set, std::count(c.layers.begin(), c.layers.end(), l) == 1) << l;
        }
        // The tail of the stream: only layer 5 fits it.
        const bytes stream = file_bytes(stream_path());
        ASSERT_GE(stream.size(), 32u);
        std::vector<uint8_t> tail(stream.end() - 32, stream.end());
        std::vector<uint8_t> want(32, 0);
        want[0] = 1 << 5;
        EXPECT_EQ(tail, want);
        ASSERT_EQ(ref_table_init(-1), 0);
    }
}

// A reference with a password is loaded only with its password: a cancelled question
// leaves it out, the right password (after a wrong one) lets it in.
TEST_F(References, APasswordIsAskedAndCancelRefuses) {
    make_drawing("LOCKED.ZRD", [] {
        add_line(1, 0, 0, 1000, 500);
        cur_settings->password_flag = 1;
        password_stored_form("secret", cur_settings->password_hash);
    });
    struct password_case {
        const char* what;
        const char* answers;
        size_t records;
    } cases[] = {
        {"cancelled", "dialog PASSWORD\n press 2\nend\n", 0},
        {"wrong, then right",
         "dialog PASSWORD\n set 1152 wrong\n press 1\nend\n"
         "dialog PASSWORD\n set 1152 secret\n press 1\nend\n",
         1},
    };
    for (const password_case& c : cases) {
        SCOPED_TRACE(c.what);
        entry(0, at("LOCKED.ZRD"));
        queue_answers(c.answers);
        ref_attach(0);
        EXPECT_EQ(kr::script_answers_queued(), 0u);
        EXPECT_EQ(walk().size(), c.records);
        ASSERT_EQ(ref_table_init(-1), 0);
    }
}

// A missing reference is reported by name and the others still attach.
TEST_F(References, AMissingFileIsReportedAndTheRestAttach) {
    make_drawing("SITE.ZRD");
    entry(0, at("GONE.ZRD"));
    entry(1, at("SITE.ZRD"));
    EXPECT_EQ(ref_attach(0), 0);
    EXPECT_TRUE(box_shown("Cannot load reference drawing: ")) << (shown_boxes().empty() ? "" : shown_boxes()[0]);
    EXPECT_TRUE(box_shown("GONE.ZRD"));
    EXPECT_EQ(walk().size(), 1u);
    EXPECT_EQ(cur_settings->ref_mode, 1);
}

// A DXF reference is read through a drawing-file copy in the temporary folder, never
// beside the file the drawing names; a DWG one cannot be loaded and says so.
TEST_F(References, DxfThroughACopyInTheTemporaryFolderAndDwgRefused) {
    std::filesystem::create_directory(at("dxf"));
    std::ofstream(at("dxf/SITE.DXF")) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n"
                                          "11\n10.0\n21\n5.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";
    std::ofstream(at("dxf/PLANT.DWG")) << "AC1015 not really";
    entry(0, at("dxf/SITE.DXF"));
    entry(1, at("dxf/PLANT.DWG"));
    ASSERT_EQ(ref_check_files(), -99);  // the DWG file
    EXPECT_TRUE(box_shown("Unable to load,"));
    EXPECT_TRUE(box_shown("Cannot load reference drawing: " + at("dxf/PLANT.DWG")));
    char copy[260];
    ASSERT_TRUE(ref_converted_copy_of(cur_krd->ref_table[0].file_name, copy, sizeof copy));
    EXPECT_EQ(std::string(copy).rfind(app->temp_folder, 0), 0u) << copy;
    EXPECT_TRUE(file_present(copy));
    EXPECT_FALSE(ref_converted_copy_of("PLAN.ZRD", copy, sizeof copy));
    shown_boxes().clear();
    EXPECT_EQ(ref_attach(0), 0);
    const std::vector<record_bytes> records = walk();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(head(records[0]).type, KIND_LINESET);
    // Nothing was written beside the DXF file, and the entry keeps its name.
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(at("dxf"))) names.push_back(f.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PLANT.DWG", "SITE.DXF"}));
    EXPECT_EQ(std::string(cur_krd->ref_table[0].file_name), at("dxf/SITE.DXF"));
    // A DXF file changed since its copy was made is converted again.
    std::ofstream(at("dxf/SITE.DXF")) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n10.0\n21\n5.0\n"
                                          "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n0.0\n21\n5.0\n0\nENDSEC\n0\nEOF\n";
    std::filesystem::last_write_time(at("dxf/SITE.DXF"),
                                     std::filesystem::last_write_time(copy) + std::chrono::seconds(10));
    EXPECT_EQ(ref_attach(0), 0);
    EXPECT_EQ(walk().size(), 2u);
    // The copy goes with the drawing.
    ASSERT_TRUE(ref_converted_copy_of(cur_krd->ref_table[0].file_name, copy, sizeof copy));
    file_close_cmd(IDM_FILE_CLOSE, "");
    EXPECT_FALSE(file_present(copy));
}

// A "CADAUX" text frame comes through placed, followed by its data record; the walk takes
// no other type from a stream, and a damaged data record takes its instance with it.
TEST_F(References, AuxInstancesCarryTheirDataAndOnlyCadaux) {
    make_drawing("AUX.ZRD", [] {
        bytes frame(40, 0);
        put16(frame, 0, 5);
        const object_id aux = aux_create_object("CADAUX", frame.data(), static_cast<int32_t>(frame.size()), 0, 10);
        ASSERT_GT(aux, 0);
        bytes place(64, 0);
        const double v[6] = {1.0, 1.0, 1.0, 30.0, 0.0, 0.0};
        std::memcpy(place.data(), v, sizeof v);
        put32(place, 48, aux);
        add_object(KIND_AUX, 1, 0, 100, 200, place.data(), static_cast<int>(place.size()));
    });
    ref_entry& e = entry(0, at("AUX.ZRD"));
    e.position[0] = 1000;
    e.scale = 2.0;
    e.rotation = 350.0;
    ASSERT_EQ(ref_attach(0), 0);
    std::vector<record_bytes> records = walk(0);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(head(records[0]).type, KIND_AUX);
    EXPECT_EQ(head(records[0]).segid, 0);
    double v[6];
    std::memcpy(v, obj_data(&head(records[0])), sizeof v);
    EXPECT_DOUBLE_EQ(v[0], 2.0);
    EXPECT_DOUBLE_EQ(v[1], 2.0);
    EXPECT_NEAR(v[3], 20.0, 1e-9);  // 30 + 350, below 360
    EXPECT_EQ(head(records[1]).type, KIND_AUX_DATA);
    EXPECT_EQ(head(records[1]).segid, 40);
    EXPECT_EQ(walk(1).size(), 1u);
    // Drawing an instance met in a walk that passes data records over asks for its data
    // record next, as the aux drawing does.
    object_header* r = nullptr;
    ASSERT_EQ(ref_walk_next(&r, 1), 0);
    EXPECT_EQ(r->type, KIND_AUX);
    ASSERT_EQ(ref_walk_next(&r, 0), 0);
    EXPECT_EQ(r->type, KIND_AUX_DATA);
    EXPECT_EQ(ref_walk_next(&r, 1), -990);

    // The stream renamed to another type, or its length word broken: nothing of it shows.
    const bytes stream = file_bytes(stream_path());
    const std::string text(stream.begin(), stream.end());
    const size_t name = text.find("CADAUX");
    ASSERT_NE(name, std::string::npos);
    for (int damage = 0; damage < 2; ++damage) {
        bytes broken = stream;
        if (damage == 0) std::memcpy(broken.data() + name, "AUXTES", 6);
        if (damage == 1) put32(broken, static_cast<int>(name) - 24 + 12, 1 << 30);  // the head's length
        // Written through the drawing's own handle: the stream is not shared.
        ASSERT_EQ(file_seek(cur_krd->ref_stream_file, 0, 0), 0u);
        ASSERT_EQ(file_write(cur_krd->ref_stream_file, broken.data(), static_cast<uint32_t>(broken.size())),
                  static_cast<int32_t>(broken.size()));
        ref_release_images();
        EXPECT_TRUE(walk(0).empty()) << damage;
    }
}

// A w x h BMP of 24 bits, every pixel `rgb`.
bytes bmp_solid(int w, int h, uint32_t rgb) {
    const int stride = (w * 3 + 3) / 4 * 4;
    bytes b(54 + static_cast<size_t>(stride) * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<int32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) b[54 + static_cast<size_t>(y * stride + 3 * x + k)] = static_cast<uint8_t>(rgb >> (8 * k));
    return b;
}

// The 124 bytes of a linked (1) or scanned raster (6) image naming `file`, 100 dots an inch.
bytes image_bytes(int16_t subtype, const std::string& file) {
    bytes d(kImageBytes, 0);
    put16(d, 0, subtype);
    put16(d, 2, 1);
    const double one = 1.0, res = 100.0;
    std::memcpy(d.data() + kImageScaleX, &one, 8);
    std::memcpy(d.data() + kImageScaleY, &one, 8);
    std::memcpy(d.data() + kImageResX, &res, 8);
    std::memcpy(d.data() + kImageResY, &res, 8);
    put16(d, kImageRaster, -1);
    std::memcpy(d.data() + kImageName, file.c_str(), std::min<size_t>(file.size(), 63));
    return d;
}

// An image object of the current drawing and an instance placing it at (x, y).
object_id add_image(int16_t subtype, const std::string& file, int32_t x, int32_t y) {
    const bytes d = image_bytes(subtype, file);
    const object_id aux = aux_create_object("CADAUX", d.data(), kImageBytes, AUX_NOCOLORS, 10);
    EXPECT_GT(aux, 0);
    bytes place(kInstanceDataBytes, 0);
    const double v[6] = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0};
    std::memcpy(place.data(), v, sizeof v);
    put32(place, kInstanceMasterId, aux);
    add_object(KIND_AUX, 1, 0, x, y, place.data(), static_cast<int>(place.size()));
    return aux;
}

// The image data records a walk of the stream gives (the bytes as the walk holds them).
std::vector<bytes> walked_images() {
    std::vector<bytes> out;
    object_header* r = nullptr;
    while (ref_walk_next(&r, 0) == 0) {
        if (r->type != KIND_AUX_DATA) continue;
        aux_record* head = aux_head(r);
        const uint8_t* data = (head->flags & AUX_DWGPAGE) ? reinterpret_cast<uint8_t*>(head) + kAuxHeadBytes
                                                          : reinterpret_cast<uint8_t*>(r) + r->bytecn;
        if (head->length >= kImageBytes) out.emplace_back(data, data + kImageBytes);
    }
    return out;
}

// The images of a reference drawing: loaded when the stream's part is read, released with
// it on every new attach, on detach, References Off and close, and named only by handles
// of their own, whatever a list file holds in their handle words.
TEST_F(References, ImagesLiveAndDieWithTheStream) {
    write_file(at("lines.bmp"), bmp_solid(4, 2, 0x0000FF));  // linked, 4 x 2
    write_file(at("scan.bmp"), bmp_solid(6, 3, 0xFF0000));   // scanned raster, 6 x 3
    write_file(at("own.bmp"), bmp_solid(8, 8, 0x00FF00));    // the drawing's own, 8 x 8
    make_drawing("IMAGES.ZRD", [&] {
        add_image(kCadauxLinkedImage, at("lines.bmp"), 100, 200);
        add_image(kCadauxRasterImage, at("scan.bmp"), 300, 200);
    });
    EXPECT_EQ(raster_images_loaded(), 0);
    HandleKind linked_kind = HandleKind::None;
    // The live images of each kind, and the two image records of a walk loaded as they
    // should be: the linked one by a live handle, the raster one 6 x 3 pixels.
    auto check_walk = [&](int linked_live, int rasters_live) {
        const std::vector<bytes> images = walked_images();
        ASSERT_EQ(images.size(), 2u);
        for (const bytes& d : images) {
            if (read_i16(d.data() + 0) == kCadauxLinkedImage) {
                const auto h = static_cast<uint32_t>(get32(d, kImageHandle));
                ASSERT_NE(kr::handle_kind(h), HandleKind::None) << "a linked image without a live handle";
                linked_kind = kr::handle_kind(h);
            } else {
                bytes copy = d;
                int32_t lo[2], hi[2];
                ASSERT_EQ(cadaux_extent(0, copy.data(), lo, hi), KRO_OK) << "a raster image not loaded";
                EXPECT_NEAR(hi[0], -2 * lo[1], 2) << "another picture than the reference's";  // 6 x 3, not 8 x 8
            }
        }
        EXPECT_EQ(kr::handle_count(linked_kind), static_cast<uint32_t>(linked_live));
        EXPECT_EQ(raster_images_loaded(), rasters_live);
    };
    ref_entry& e = entry(0, at("IMAGES.ZRD"));
    for (int attach = 0; attach < 3; ++attach) {
        SCOPED_TRACE(attach);
        ASSERT_EQ(ref_attach(0), 0);
        check_walk(1, 1);
    }
    // Detached, attached again, switched off and on.
    e.active = 0;
    ASSERT_EQ(ref_attach(0), 0);
    EXPECT_EQ(kr::handle_count(linked_kind), 0u);
    EXPECT_EQ(raster_images_loaded(), 0);
    e.active = 1;
    ASSERT_EQ(ref_attach(0), 0);
    check_walk(1, 1);
    view_reference_command(661);
    EXPECT_EQ(cur_settings->ref_mode, 0);
    EXPECT_EQ(kr::handle_count(linked_kind), 0u);
    EXPECT_EQ(raster_images_loaded(), 0);
    view_reference_command(660);
    EXPECT_EQ(cur_settings->ref_mode, 1);
    check_walk(1, 1);

    // A list file keeps no handle of the images; one from another session may hold any
    // words there, here those of the drawing's own images.
    ASSERT_EQ(ref_list_save_as(at("images.ref").c_str()), 0);
    bytes list = file_bytes(at("images.ref"));
    const std::string text(list.begin(), list.end());
    std::vector<size_t> blocks;
    for (const std::string& file : {at("lines.bmp"), at("scan.bmp")}) {
        const size_t name = text.find(file + '\0');
        ASSERT_NE(name, std::string::npos) << file;
        blocks.push_back(name - kImageName);
        EXPECT_EQ(read_i16(list.data() + blocks.back() + kImageRaster), -1) << file;
        EXPECT_EQ(get32(list, blocks.back() + kImageHandle), 0) << file;
    }
    e.active = 0;
    ASSERT_EQ(ref_attach(0), 0);
    const object_id own_linked = add_image(kCadauxLinkedImage, at("own.bmp"), 0, 0);
    const object_id own_raster = add_image(kCadauxRasterImage, at("own.bmp"), 0, 0);
    bytes own_l(kImageBytes), own_r(kImageBytes);
    ASSERT_EQ(KroGetAuxData(own_linked, nullptr, own_l.data(), kImageBytes), kImageBytes);
    ASSERT_EQ(KroGetAuxData(own_raster, nullptr, own_r.data(), kImageBytes), kImageBytes);
    ASSERT_NE(kr::handle_kind(static_cast<uint32_t>(get32(own_l, kImageHandle))), HandleKind::None);
    for (size_t at_block : blocks) {
        put16(list, at_block + kImageRaster, read_i16(own_r.data() + kImageRaster));
        put32(list, at_block + kImageHandle, get32(own_l, kImageHandle));
    }
    write_file(at("images.ref"), list);
    ASSERT_EQ(ref_list_update(at("images.ref").c_str()), 0);
    check_walk(2, 2);
    // Releasing the reference's images leaves the drawing's own alone.
    view_reference_command(661);
    EXPECT_EQ(kr::handle_count(linked_kind), 1u);
    EXPECT_EQ(raster_images_loaded(), 1);
    int32_t lo[2], hi[2];
    EXPECT_EQ(cadaux_extent(0, own_r.data(), lo, hi), KRO_OK);
    EXPECT_NEAR(hi[0], -lo[1], 1);
    EXPECT_NE(kr::handle_kind(static_cast<uint32_t>(get32(own_l, kImageHandle))), HandleKind::None);
    view_reference_command(660);
    check_walk(2, 2);

    // Closed: nothing of either is left.
    cur_krd->modified = 0;
    file_close_cmd(IDM_FILE_CLOSE, "");
    EXPECT_EQ(kr::handle_count(linked_kind), 0u);
    EXPECT_EQ(raster_images_loaded(), 0);
}

// Move: two points shift the reference by their difference; Esc at the first point moves
// nothing. Window: two corners picked in the reference drawing's own window, which closes
// again.
TEST_F(References, MoveByTwoPointsAndPickAWindow) {
    make_drawing("SITE.ZRD");
    ref_entry& e = entry(0, at("SITE.ZRD"));
    e.position[0] = 10;
    script("click 100 100\nclick 160 130\n");
    ASSERT_EQ(ref_move(0), 0);
    int32_t ax, ay, bx, by;
    screen_to_world(100, 100, &ax, &ay);
    screen_to_world(160, 130, &bx, &by);
    EXPECT_EQ(cur_krd->ref_table[0].position[0], 10 + bx - ax);
    EXPECT_EQ(cur_krd->ref_table[0].position[1], by - ay);

    script("key ESC\n");
    shown_boxes().clear();
    const int32_t kept[2] = {cur_krd->ref_table[0].position[0], cur_krd->ref_table[0].position[1]};
    EXPECT_EQ(ref_move(0), -99);
    EXPECT_TRUE(box_shown("Nothing selected"));
    EXPECT_EQ(cur_krd->ref_table[0].position[0], kept[0]);
    EXPECT_EQ(cur_krd->ref_table[0].position[1], kept[1]);

    krd* const home = cur_krd;
    script("click 300 200\nclick 200 100\n");
    ASSERT_EQ(ref_window(0), 0) << (shown_boxes().empty() ? "" : shown_boxes().back());
    EXPECT_EQ(cur_krd, home);
    EXPECT_EQ(drawings(), 1);
    const ref_entry& w = cur_krd->ref_table[0];
    EXPECT_LT(w.window_left, w.window_right);
    EXPECT_LT(w.window_bottom, w.window_top);

    // A reference file that cannot be opened.
    entry(1, at("GONE.ZRD"));
    shown_boxes().clear();
    EXPECT_EQ(ref_window(1), -99);
    EXPECT_TRUE(box_shown("Cannot open file:"));
    EXPECT_EQ(cur_krd, home);
}

// Placed points land on the nearest unit, not below it: a drawing in inches placed in one
// in millimetres (25.4 units to the inch) puts its corner at (2, 2) on 51, not 50, under
// every placement, and inside an instance whose own insertion point is fractional too. An
// end cut by the window is placed where the cut falls (4.5 inches, not 5).
TEST_F(References, PlacedPointsLandOnTheNearestUnit) {
    auto in_units = [](int16_t unit) {
        cur_settings->points_per_unit = 1;
        cur_settings->unit_type = unit;
    };
    make_drawing("INCH.ZRD", [&] {
        in_units(2);
        add_line(1, 2, 2, 12, 7);
        // A group of one line from (0, 0) to (1, 0), placed at (1, 1): its member runs from
        // 25.4 to 50.8 in x once converted.
        const object_id member = add_line(3, 0, 0, 1, 0);
        const KRO_OSL_OBJECT item{member, 0, 0};
        osl_add(cur_krd->selection, &item, 1);
        const KRO_DDD_POINT base{0, 0, 0};
        const int32_t group = KroMakeGroup(nullptr, KRO_2D_GROUP, &base);
        ASSERT_GT(group, 0);
        const KRO_DDD_POINT at{1, 1, 0};
        ASSERT_GT(KroPutInstance1(group, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE, 1), 0);
    });
    in_units(6);
    struct placement_case {
        const char* what;
        int32_t x, y;
        double rotation, scale;
        int32_t cut;  // the window's right edge, 0 for no window
        std::array<int32_t, 4> line, member;  // (2, 2)-(12, 7); the member (0, 0)-(1, 0) at (1, 1)
    } cases[] = {
        {"units only", 0, 0, 0, 1, 0, {51, 51, 305, 178}, {25, 25, 51, 25}},
        {"moved", 100, 100, 0, 1, 0, {151, 151, 405, 278}, {125, 125, 151, 125}},
        {"turned 90 degrees", 0, 0, 90, 1, 0, {-51, 51, -178, 305}, {-25, 25, -25, 51}},
        {"turned 30 degrees", 0, 0, 30, 1, 0, {19, 69, 175, 306}, {9, 35, 31, 47}},
        {"mirrored", 10, 0, 0, -1, 0, {-41, 51, -295, 178}, {-15, 25, -41, 25}},
        {"halved", 0, 0, 0, 0.5, 0, {25, 25, 152, 89}, {13, 13, 25, 13}},
        {"cut at x = 7", 0, 0, 0, 1, 7, {51, 51, 178, 114}, {25, 25, 51, 25}},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.what);
        ref_entry& e = entry(0, at("INCH.ZRD"));
        e.position[0] = c.x;
        e.position[1] = c.y;
        e.rotation = c.rotation;
        e.scale = c.scale;
        if (c.cut != 0) {
            e.window_left = e.window_bottom = 0;
            e.window_right = c.cut;
            e.window_top = 10;
        }
        ASSERT_EQ(ref_attach(0), 0);
        EXPECT_DOUBLE_EQ(cur_krd->ref_table[0].ratio, 25.4);
        int lines = 0;
        for (const record_bytes& r : walk()) {
            if (head(r).type != KIND_LINESET) continue;
            EXPECT_EQ(line_ends(r), head(r).layer == 1 ? c.line : c.member) << "layer " << head(r).layer;
            ++lines;
        }
        EXPECT_EQ(lines, 2);
        ASSERT_EQ(ref_table_init(-1), 0);
    }
}

// In 3D the row actions read 3D points: a move takes the difference of their x and y (z
// plays no part), a window the x and y of two corners picked in the reference drawing,
// which closes again. Esc, or points that make no move or no window, change nothing
// and say so. The drag cursor is left as it was.
TEST_F(References, MoveAndWindowPickedIn3d) {
    make_drawing("SITE.ZRD");
    switch_2d_3d_mode(kSwitchTo3d);
    ASSERT_EQ(app->mode_3d, 1);
    krd* const home = cur_krd;
    struct pick_case {
        const char* what;
        bool window;  // else a move
        std::string input;
        std::array<int32_t, 4> want;  // typed units the position moves by; or left, right, bottom, top
    } cases[] = {
        {"a move", false, typed(100, 200, 0) + typed(130, 250, 40), {30, 50, 0, 0}},
        {"Esc at the first point", false, "key ESC\n", {}},
        {"a second point above the first", false, typed(100, 200, 0) + typed(100, 200, 70), {}},
        {"Esc at the second point", false, typed(100, 200, 0) + "key ESC\n", {}},
        {"a window", true, typed(300, 50, 0) + typed(100, 250, 10), {100, 300, 50, 250}},
        {"Esc at the second corner", true, typed(300, 50, 0) + "key ESC\n", {}},
        {"corners one above the other", true, typed(300, 50, 0) + typed(300, 250, 0), {}},
    };
    for (const pick_case& c : cases) {
        SCOPED_TRACE(c.what);
        ref_entry& e = entry(0, at("SITE.ZRD"));
        e.position[0] = 10;
        e.position[1] = 5;
        e.window_left = e.window_right = e.window_bottom = e.window_top = 0;
        const bool done = c.want != std::array<int32_t, 4>{};
        const int drag_entries = drag_cursor_count();
        shown_boxes().clear();
        kr::message_box_log_clear();
        script(c.input);
        EXPECT_EQ(c.window ? ref_window(0) : ref_move(0), done ? 0 : -99);
        EXPECT_EQ(box_shown("Nothing selected"), !done);
        EXPECT_EQ(drag_cursor_count(), drag_entries);
        EXPECT_EQ(cur_krd, home);
        EXPECT_EQ(drawings(), 1);
        EXPECT_EQ(app->mode_3d, 1);
        const ref_entry& r = cur_krd->ref_table[0];
        const std::array<int32_t, 4> got = c.window ? std::array<int32_t, 4>{r.window_left, r.window_right,
                                                                            r.window_bottom, r.window_top}
                                                    : std::array<int32_t, 4>{r.position[0], r.position[1], 0, 0};
        // Both drawings have the same points to a unit, in which typed values are read.
        std::array<int32_t, 4> want{};
        for (int k = 0; k < 4; ++k) want[k] = c.want[k] * cur_settings->points_per_unit;
        if (!c.window) want = {10 + want[0], 5 + want[1], 0, 0};
        EXPECT_EQ(got, want);
    }
}

// 3D objects keep their coordinates whatever the reference's 2D placement; a 3D group
// instance becomes a node at its insertion point followed by its members placed by the
// instance's own transform, on the nearest unit.
TEST_F(References, ThreeDimensionalInstancesArePlacedByTheirOwnTransform) {
    const xform3d_placement place{2.54, 2.54, 2.54, 0, 0, 90, 1000, 2000, 300};
    make_drawing("SOLID.ZRD", [&] {
        const int16_t mode = app->mode_3d;
        app->mode_3d = 1;
        const std::vector<uint8_t> one = lineset_bytes({{7, 0, 0}});
        const object_id member = add_object(KIND_LINESET_3D, 1, PAGE_LAYER_3D, 0, 0, one.data(),
                                            static_cast<int>(one.size()), 0);
        const KRO_OSL_OBJECT item{member, 0, 0};
        osl_add(cur_krd->selection, &item, 1);
        const KRO_DDD_POINT base{0, 0, 0};
        const int32_t group = KroMakeGroup(nullptr, KRO_3D_GROUP, &base);
        ASSERT_GT(group, 0);
        const KRO_DDD_POINT at{place.insert_x, place.insert_y, place.insert_z};
        ASSERT_GT(KroPutInstance1(group, &at, place.scale_x, place.scale_y, place.scale_z, place.angle_x, place.angle_y,
                                  place.angle_z, KRO_FALSE, 1),
                  0);
        const std::vector<uint8_t> loose = lineset_bytes({{0, 50, 0}});
        add_object(KIND_LINESET_3D, 1, PAGE_LAYER_3D, 7, 8, loose.data(), static_cast<int>(loose.size()), 9);
        app->mode_3d = mode;
    });
    ref_entry& e = entry(0, at("SOLID.ZRD"));
    e.position[0] = 5000;
    e.scale = 3;
    ASSERT_EQ(ref_attach(0), 0);
    EXPECT_TRUE(walk().empty());  // nothing in 2D
    app->mode_3d = 1;
    const std::vector<record_bytes> records = walk();
    app->mode_3d = 0;
    ASSERT_EQ(records.size(), 3u);
    // The member's end where the instance puts it: (7, 0, 0) scaled 2.54 times and turned a
    // quarter about z lands 17.78 units up, on the nearest unit.
    const int32_t end[3] = {1000, 2018, 300};
    int found = 0;
    for (const record_bytes& r : records) {
        const object_header& h = head(r);
        if (h.type == KIND_NODE_3D) {
            EXPECT_EQ((std::array<int32_t, 3>{h.pos_x, h.pos_y, h.pos_z}), (std::array<int32_t, 3>{1000, 2000, 300}));
            ++found;
        } else if (h.pos_x == 7) {
            EXPECT_EQ((std::array<int32_t, 6>{h.pos_y, h.pos_z, h.x1, h.x2, h.y1, h.y2}),
                      (std::array<int32_t, 6>{8, 9, 7, 7, 8, 58}));
            ++found;
        } else {
            vertex_layout v;
            ASSERT_TRUE(lineset_layout_of(&h, &v));
            ASSERT_EQ(v.count, 1);
            int32_t d[3];
            vertex_offsets(v, 0, &d[0], &d[1], &d[2]);
            EXPECT_EQ((std::array<int32_t, 3>{h.pos_x, h.pos_y, h.pos_z}), (std::array<int32_t, 3>{1000, 2000, 300}));
            EXPECT_EQ((std::array<int32_t, 3>{h.pos_x + d[0], h.pos_y + d[1], h.pos_z + d[2]}),
                      (std::array<int32_t, 3>{end[0], end[1], end[2]}));
            EXPECT_EQ(h.x2, std::max(1000, end[0]));
            ++found;
        }
    }
    EXPECT_EQ(found, 3);
}

// The reference list file: the stream saved whole and taken back as the stream, by its
// name, without its extension or bare from the reference-file folder; each refusal says
// why and leaves the stream, the table and the drawing as they were.
TEST_F(References, ListFilesAreSavedAndTakenBack) {
    EXPECT_EQ(ref_list_save_as(at("none.ref").c_str()), -99);
    EXPECT_TRUE(box_shown("No active reference file"));
    EXPECT_FALSE(file_present(at("none.ref")));

    make_drawing("SITE.ZRD");
    entry(0, at("SITE.ZRD"));
    ASSERT_EQ(ref_attach(0), 0);
    const bytes stream = file_bytes(stream_path());
    ASSERT_EQ(ref_list_save_as(at("site.ref").c_str()), 0);
    EXPECT_EQ(file_bytes(at("site.ref")), stream);
    EXPECT_EQ(std::string(cur_settings->ref_path), at("site.ref"));
    shown_boxes().clear();
    EXPECT_EQ(ref_list_save_as(at("no/such/site.ref").c_str()), -99);
    EXPECT_TRUE(box_shown("Cannot save REF file"));
    EXPECT_EQ(std::string(cur_settings->ref_path), at("site.ref"));

    char kept_folder[260];
    str_copy_n(kept_folder, app->ref_file_folder, sizeof kept_folder);
    std::filesystem::create_directory(at("refs"));
    str_copy_n(app->ref_file_folder, at("refs").c_str(), sizeof app->ref_file_folder);
    write_file(at("refs/BARE.REF"), stream);
    bytes wrong = stream;
    put16(wrong, 0, 201);
    write_file(at("wrong.ref"), wrong);
    write_file(at("cut.ref"), bytes(stream.begin(), stream.begin() + 100));
    struct list_case {
        const char* what;
        std::string name;
        const char* box;          // shown, or null
        const char* association;  // afterwards ("=" the name given)
    } cases[] = {
        {"by its name", at("site.ref"), nullptr, "="},
        {"without its extension", at("site"), nullptr, "="},
        {"bare, from the reference-file folder", "bare", nullptr, "="},
        {"missing", at("gone.ref"), "Cannot find file: ", "kept.ref"},
        {"another version", at("wrong.ref"), "Invalid reference file version: ", ""},
        {"cut short", at("cut.ref"), "Cannot update REF file info: ", ""},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool taken = c.box == nullptr;
        ASSERT_EQ(ref_table_init(-1), 0);
        if (!taken) {
            // What a refusal must leave: an attached table and its stream.
            entry(0, at("SITE.ZRD"));
            ASSERT_EQ(ref_attach(0), 0);
        }
        str_copy_n(cur_settings->ref_path, "kept.ref", sizeof cur_settings->ref_path);
        cur_krd->modified = 0;
        shown_boxes().clear();
        EXPECT_EQ(ref_list_update(c.name.c_str()), taken ? 0 : -99);
        if (!taken) EXPECT_TRUE(box_shown(c.box)) << (shown_boxes().empty() ? "" : shown_boxes()[0]);
        EXPECT_EQ(shown_boxes().size(), taken ? 0u : 1u);
        EXPECT_EQ(walk().size(), 1u);
        EXPECT_EQ(cur_settings->ref_mode, 1);
        EXPECT_EQ(cur_settings->ref_count, 1);
        EXPECT_EQ(std::string(cur_krd->ref_table[0].file_name), at("SITE.ZRD"));
        EXPECT_EQ(std::string(cur_settings->ref_path), std::string(c.association) == "=" ? c.name : c.association);
        EXPECT_EQ(cur_krd->modified, taken ? 1 : 0);
    }

    // At open: a list file of another version says so and attaches afresh, a missing one
    // attaches afresh, a damaged one says so and shows no references.
    struct load_case {
        const char* list;
        const char* box;
        size_t records;
    } loads[] = {
        {"wrong.ref", "Invalid reference file version: ", 1},
        {"gone.ref", nullptr, 1},
        {"cut.ref", "Cannot load REF file: ", 0},
    };
    for (const load_case& c : loads) {
        SCOPED_TRACE(c.list);
        ASSERT_EQ(ref_table_init(-1), 0);
        entry(0, at("SITE.ZRD"));
        str_copy_n(cur_settings->ref_path, at(c.list).c_str(), sizeof cur_settings->ref_path);
        cur_krd->modified = 0;
        shown_boxes().clear();
        ref_list_load();
        if (c.box != nullptr) EXPECT_TRUE(box_shown(c.box));
        EXPECT_EQ(shown_boxes().size(), c.box != nullptr ? 1u : 0u);
        EXPECT_EQ(walk().size(), c.records);
        EXPECT_EQ(cur_settings->ref_mode, c.records > 0 ? 1 : 0);
        EXPECT_EQ(cur_krd->modified, 0);
    }
    str_copy_n(app->ref_file_folder, kept_folder, sizeof app->ref_file_folder);
}

// Reference settings files of the two old layouts fill the first eight entries afresh:
// what an entry held before (its window, placement, ratio and layer file) goes, names of
// all 64 bytes stay whole, and each layer's state comes from its two bits.
TEST_F(References, OldSettingsFilesFillEightEntriesAfresh) {
    const std::string long_name(64, 'A');
    struct old_case {
        int16_t version;
        double rotation;
        double scale;
        int32_t x, y;
    } cases[] = {{100, 0.0, 1.0, 0, 0}, {101, 30.0, 2.5, 100, -200}};
    for (const old_case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_EQ(ref_table_init(-1), 0);
        ref_entry& before = entry(0, at("OLD.ZRD"));
        before.window_left = 1;
        before.window_right = 50;
        before.window_top = 50;
        before.scale = 3;
        before.ratio = 2;
        before.rotation = 45;
        before.position[0] = 7;
        str_copy_n(before.layer_file_name, "old.lyr", kRefNameSize);
        const bool v101 = c.version == 101;
        bytes b(v101 ? 1556 + 192 : 1052, 0);
        put16(b, 0, c.version);
        const size_t layers = v101 ? 4 : 2, active = v101 ? 1028 : 516, names = v101 ? 1044 : 532;
        auto bits = [&](int layer, int visible, int selectable) {
            b[layers * layer + layers] = static_cast<uint8_t>(visible);
            b[layers * layer + layers + 1] = static_cast<uint8_t>(selectable);
        };
        bits(7, 1, 1);      // reference 0: selectable; reference 1: hidden
        bits(9, 1 | 2, 2);  // reference 0: shown only; reference 1: selectable
        put16(b, active, 1);
        std::memcpy(b.data() + names, long_name.data(), 64);
        std::memcpy(b.data() + names + 64, "B.ZRD", 5);
        if (v101) {
            std::memcpy(b.data() + 1556, &c.rotation, 8);
            const float scale = static_cast<float>(c.scale);
            std::memcpy(b.data() + 1556 + 8, &scale, 4);
            put32(b, 1556 + 16, c.x);
            put32(b, 1556 + 20, c.y);
        }
        write_file(at("old.rfs"), b);
        ASSERT_EQ(ref_settings_read(at("old.rfs").c_str()), 0);
        EXPECT_EQ(cur_settings->ref_count, 8);
        const ref_entry& e = cur_krd->ref_table[0];
        EXPECT_EQ(e.active, 1);
        EXPECT_EQ(std::string(e.file_name), long_name);
        EXPECT_EQ((std::array<int32_t, 4>{e.window_left, e.window_right, e.window_top, e.window_bottom}),
                  (std::array<int32_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(e.rotation, c.rotation);
        EXPECT_EQ(e.scale, c.scale);
        EXPECT_EQ(e.ratio, 1.0);
        EXPECT_EQ((std::array<int32_t, 2>{e.position[0], e.position[1]}), (std::array<int32_t, 2>{c.x, c.y}));
        EXPECT_STREQ(e.layer_file_name, "");
        ASSERT_EQ(e.number_layers, 256);
        EXPECT_EQ((std::array<int16_t, 3>{e.layer_states[7], e.layer_states[8], e.layer_states[9]}),
                  (std::array<int16_t, 3>{2, 0, 1}));
        const ref_entry& f = cur_krd->ref_table[1];
        EXPECT_EQ(f.active, 0);
        EXPECT_STREQ(f.file_name, "B.ZRD");
        EXPECT_EQ((std::array<int16_t, 2>{f.layer_states[7], f.layer_states[9]}), (std::array<int16_t, 2>{0, 2}));
    }
}

// A walk for selection passes over the objects of layers shown but not selectable, and
// gives nothing while references are shown but not selectable; other walks give them all.
TEST_F(References, AWalkForSelectionPassesWhatCannotBeSelected) {
    make_drawing("TWO.ZRD", [] {
        add_line(1, 0, 0, 100, 0);
        add_line(2, 0, 100, 100, 100);
    });
    ref_entry& e = entry(0, at("TWO.ZRD"));
    e.layer_states[2] = kRefLayerShown;
    ASSERT_EQ(ref_attach(0), 0);
    EXPECT_EQ(walk(1).size(), 2u);
    const std::vector<record_bytes> selectable = walk(kRefWalkSelection);
    ASSERT_EQ(selectable.size(), 1u);
    EXPECT_EQ(head(selectable[0]).layer, 1);
    cur_settings->ref_mode = 2;
    EXPECT_EQ(walk(1).size(), 2u);
    EXPECT_TRUE(walk(kRefWalkSelection).empty());
}

// A reference's layer file sets the states of the layers it holds; the others keep theirs.
TEST_F(References, ALayerFileSetsTheLayersItHolds) {
    ref_entry& e = entry(0, at("ANY.ZRD"));
    e.layer_states[3] = kRefLayerHidden;
    e.layer_states[200] = kRefLayerHidden;
    bytes f;
    add32(f, 2000);
    add16(f, 10);
    add16(f, 17);
    for (int l = 0; l < 10; ++l) {
        bytes entry_bytes(24, 0);
        put16(entry_bytes, 18, static_cast<int16_t>(l == 3 || l == 4));  // visible
        put16(entry_bytes, 20, static_cast<int16_t>(l == 3));            // selectable
        f.insert(f.end(), entry_bytes.begin(), entry_bytes.end());
    }
    f.resize(f.size() + 10 * 17, 0);
    write_file(at("ten.lyr"), f);
    ASSERT_EQ(ref_layer_file_read(at("ten.lyr").c_str(), &e), 0);
    EXPECT_EQ(e.number_layers, 256);
    EXPECT_EQ((std::array<int16_t, 5>{e.layer_states[3], e.layer_states[4], e.layer_states[5], e.layer_states[10],
                                      e.layer_states[200]}),
              (std::array<int16_t, 5>{2, 1, 0, 2, 0}));
    EXPECT_STREQ(e.layer_file_name, at("ten.lyr").c_str());
    put32(f, 0, 450);
    write_file(at("old.lyr"), f);
    EXPECT_EQ(ref_layer_file_read(at("old.lyr").c_str(), &e), -99);
}

// The manager reads a layer file typed for a reference into its states; one it cannot take
// says so, and the dialog comes back.
TEST_F(References, TheManagerSaysWhenALayerFileCannotBeRead) {
    make_drawing("SITE.ZRD");
    entry(0, at("SITE.ZRD"));
    bytes f;
    add32(f, 450);
    f.resize(64, 0);
    write_file(at("bad.lyr"), f);
    queue_answers("dialog 102\n cell 1000 2 7 " + at("bad.lyr") + "\n press 1\nend\ndialog 102\n press 2\nend\n");
    EXPECT_EQ(ref_manager_dialog(), -99);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
    EXPECT_TRUE(box_shown("Invalid layer file version"));
}

// A settings file of the current layout read whole, and one cut short or of another
// version refused before anything of the table changes.
TEST_F(References, ASettingsFileIsTakenWholeOrNotAtAll) {
    make_drawing("SITE.ZRD");
    entry(0, at("SITE.ZRD"));
    entry(1, at("OTHER.ZRD")).scale = 2.0;
    ASSERT_EQ(ref_settings_write(at("two.rfs").c_str()), 0);
    const bytes whole = file_bytes(at("two.rfs"));
    ASSERT_EQ(whole.size(), 4u + 2 * (576 + 2 * 256));
    write_file(at("cut.rfs"), bytes(whole.begin(), whole.end() - 100));
    bytes other = whole;
    put16(other, 0, 201);
    write_file(at("other.rfs"), other);
    ASSERT_EQ(ref_table_init(-1), 0);
    entry(0, at("KEPT.ZRD")).layer_states[5] = kRefLayerHidden;
    for (const char* name : {"cut.rfs", "other.rfs"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ref_settings_read(at(name).c_str()), -99);
        EXPECT_EQ(cur_settings->ref_count, 1);
        EXPECT_EQ(std::string(cur_krd->ref_table[0].file_name), at("KEPT.ZRD"));
        EXPECT_EQ(cur_krd->ref_table[0].layer_states[5], kRefLayerHidden);
    }
    ASSERT_EQ(ref_settings_read(at("two.rfs").c_str()), 0);
    EXPECT_EQ(cur_settings->ref_count, 2);
    EXPECT_EQ(std::string(cur_krd->ref_table[0].file_name), at("SITE.ZRD"));
    EXPECT_EQ(cur_krd->ref_table[0].layer_states[5], kRefLayerSelectable);
    EXPECT_EQ(cur_krd->ref_table[1].scale, 2.0);
}

}  // namespace
