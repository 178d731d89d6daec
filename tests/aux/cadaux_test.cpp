// The built-in aux type: records made through 32-bit address fields, attribute lists,
// text frames, and linked and scanned raster images (finding, loading, measuring,
// sharing and turning them).
#include <cmath>
#include <filesystem>

#include "core/api_address.h"
#include "edit/undo_replay.h"
#include "aux_fixture.h"
#include "display/aux_draw.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "store/transform.h"
#include "kro_record_types.h"
#include "ole/cadaux.h"
#include "ole/raster_image.h"
#include "store/undo.h"
#include "store/undo_internal.h"
#include "win32.h"

namespace {

// A bilevel, uncompressed TIFF of w x h pixels at `dpi`, ink where `ink(x, y)`.
template <typename F>
bytes tiff_bilevel(int w, int h, int dpi, F ink) {
    // Each row is padded to a whole byte: 40 pixels take 5 bytes, and 4 pixels still take 1. The
    // strip size and the bit addressing below both depend on this.
    const int stride = (w + 7) / 8;
    bytes pixels(static_cast<size_t>(stride * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink(x, y)) pixels[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    // Must equal the number of entry() calls below. It is written as the directory's count and
    // also fixes where the rationals and the strip begin, so adding a tag without raising it
    // shifts every later offset.
    const int entries = 12;
    // The directory starts after the 8-byte header and takes 2 + 12 * 12 + 4 = 150 bytes, so the
    // two 8-byte rationals begin at 158 and the pixels at 174. The bytes must be appended in
    // exactly this order, because nothing checks the offsets.
    const int ifd = 8, rational = ifd + 2 + entries * 12 + 4, strip = rational + 16;
    bytes t;
    add_bytes(t, "II", 2);
    add16(t, 42);
    add32(t, ifd);
    add16(t, entries);
    // Writes one 12-byte directory entry with a count of 1. A 16-bit value can go through the same
    // 4-byte field because in a little-endian file its two bytes come first. TIFF wants the tags
    // in ascending order, so keep the calls below sorted.
    auto entry = [&](int tag, int type, int32_t value) {
        add16(t, static_cast<int16_t>(tag));
        add16(t, static_cast<int16_t>(type));
        add32(t, 1);
        add32(t, value);
    };
    entry(256, 3, w);
    entry(257, 3, h);
    entry(258, 3, 1);
    entry(259, 3, 1);
    entry(262, 3, 0);  // 0 is white
    entry(273, 4, strip);
    entry(277, 3, 1);
    entry(278, 3, h);
    entry(279, 4, static_cast<int32_t>(pixels.size()));
    entry(282, 5, rational);
    entry(283, 5, rational + 8);
    entry(296, 3, 2);
    // A next-directory offset of zero ends the chain, so the file holds one image.
    add32(t, 0);
    // The horizontal and vertical resolutions, each stored as the fraction dpi/1. They fill the 16
    // bytes reserved between the directory and the strip.
    for (int i = 0; i < 2; ++i) add32(t, dpi), add32(t, 1);
    add_bytes(t, pixels.data(), pixels.size());
    return t;
}

// The 124 bytes of an image object naming `name`.
bytes image_data(int16_t subtype, const std::string& name, double scale = 1.0, double res = 0.0) {
    bytes d(kImageBytes, 0);
    put16(d, 0, subtype);
    put16(d, 2, 1);
    std::memcpy(d.data() + kImageScaleX, &scale, 8);
    std::memcpy(d.data() + kImageScaleY, &scale, 8);
    // With the default of 0 the data carries no resolution of its own. The linked-image test
    // relies on that to see the file's 200 dpi filled in.
    std::memcpy(d.data() + kImageResX, &res, 8);
    std::memcpy(d.data() + kImageResY, &res, 8);
    // -1 stands for no picture loaded yet. The sharing test puts it back into a copied block for
    // the same reason, so that the copy goes through a load of its own.
    put16(d, kImageRaster, -1);
    // At most 63 bytes are copied over zeros. A longer path is cut without notice and would then
    // name a file that does not exist, so test paths have to stay short.
    std::memcpy(d.data() + kImageName, name.c_str(), std::min<size_t>(name.size(), 63));
    return d;
}


// Runs each test on a drawing with known units, so that expected extents can be worked out by
// hand. Its helpers read an object's data as a copy: the tests hand such copies to the cadaux
// functions directly, and changes made there have to be looked for in the copy.
class Cadaux : public AuxTest {
protected:
    // The base set-up runs first, and the units are then written into the current settings. One
    // inch is 1000 points here. A test that opens another drawing has to set again what it depends
    // on, as the attribute list test does.
    void SetUp() override {
        AuxTest::SetUp();
        cur_settings->points_per_unit = 1000;
        cur_settings->unit_type = 7;
        cur_settings->drawing_scale = 1.0;
    }
    // The loaded pictures are counted across the whole process, not per drawing. Freeing them here
    // keeps one test's pictures out of the next test's raster_images_loaded().
    void TearDown() override {
        raster_images_free();
        AuxTest::TearDown();
    }
    // Passes null for the name because only the data is wanted. A short read is reported but does
    // not stop the test, and the caller then sees zeros in the bytes that were not filled.
    static bytes data_of(object_id id, int32_t n = kImageBytes) {
        bytes b(static_cast<size_t>(n), 0);
        EXPECT_EQ(KroGetAuxData(id, nullptr, b.data(), n), n);
        return b;
    }
    static std::string name_of(const bytes& d) { return std::string(reinterpret_cast<const char*>(d.data() + kImageName)); }
};

TEST_F(Cadaux, AddOnsNameTheirBlocksByHandle) {
    ASSERT_NE(install(), nullptr);
    // The type in the angle brackets must match the library's function exactly, since a symbol
    // looked up by name carries no signature to check. The last two arguments are the sizes of the
    // name block and the data block.
    auto create = bind<int32_t (*)(const char*, const void*, int32_t, int32_t, int32_t)>(
        aux_type_find("AUXTEST"), "auxtest_create_through_interface");
    ASSERT_NE(create, nullptr);
    const int32_t box[4] = {1, 2, 30, 40};
    // The sizes fit exactly: seven letters and their zero make 8 bytes, and four 32-bit numbers
    // make 16.
    const object_id id = create("AUXTEST", box, 16, 8, 16);
    ASSERT_GT(id, 0);
    int32_t back[4] = {};
    char name[9] = {};
    EXPECT_EQ(KroGetAuxData(id, name, back, 16), 16);
    EXPECT_STREQ(name, "AUXTEST");
    EXPECT_EQ(std::memcmp(back, box, 16), 0);
    // A name without its zero inside the block, or data shorter than the count: refused.
    EXPECT_EQ(create("AUXTEST", box, 16, 7, 16), KRO_ERROR);
    EXPECT_EQ(create("AUXTEST", box, 16, 8, 15), KRO_ERROR);
    EXPECT_EQ(create("AUXTEST", box, 16, 8, 0), KRO_ERROR);
    // No data at all is a record of length 0.
    EXPECT_GT(create("AUXTEST", nullptr, 0, 8, 0), 0);

    // Numbers that are no live block are never read through.
    HGLOBAL text = GlobalAlloc(GMEM_FIXED, 8);
    std::memcpy(GlobalLock(text), "AUXTEST", 8);
    const auto live = static_cast<int32_t>(text.v);
    // A number that was a real handle until a moment ago. The block in `text` is still allocated
    // when this one is made, so the two numbers differ.
    const int32_t freed = [] {
        HGLOBAL g = GlobalAlloc(GMEM_FIXED, 8);
        GlobalFree(g);
        return static_cast<int32_t>(g.v);
    }();
    // The low 32 bits of a real address: a pointer squeezed into the field must not be taken for a
    // handle.
    const auto pointer_bits = static_cast<int32_t>(reinterpret_cast<uintptr_t>(box));
    for (int32_t bad : {0, 1, 12345, freed, pointer_bits, -1}) {
        // The bad number stands in the name field, with a data length of 0, so nothing but the
        // name can cause the refusal.
        KRO_AUX_DEFN defn{0, 0, bad, 0, 10};
        EXPECT_EQ(KroObjCreateAux(&defn), KRO_ERROR) << bad;
        // Here the name is a live block and 4 bytes of data are promised, so the refusal must come
        // from the data field. The value 0 is covered too: a length above zero needs a block.
        KRO_AUX_DEFN with_data{4, 0, live, bad, 10};
        EXPECT_EQ(KroObjCreateAux(&with_data), KRO_ERROR) << bad;
    }
    KRO_AUX_DEFN negative{-1, 0, live, 0, 10};
    EXPECT_EQ(KroObjCreateAux(&negative), KRO_ERROR);
    GlobalUnlock(text);
    GlobalFree(text);
}

TEST_F(Cadaux, AttributeListsOfAnyLengthTravelWithTheDrawing) {
    // 300 records: more than a 16-bit block size of 160-byte records can hold.
    for (int16_t count : {int16_t{0}, int16_t{1}, int16_t{300}}) {
        // Each count gets its own pair of drawing numbers, one to save from and one to load into.
        // What is checked afterwards can then only have come from the file.
        ASSERT_NE(open_drawing(0x700 + static_cast<uint32_t>(count)), nullptr);
        cur_settings->points_per_unit = 1000;
        bytes list(kAttrListBytes, 0);
        put16(list, 0, kCadauxAttrList);
        put16(list, kAttrListCount, count);
        const size_t n = static_cast<size_t>(count) * kAttrRecordBytes;
        HGLOBAL records{};
        // With a count of 0 no block is made and the record field stays 0, so the empty list is
        // tested without a handle.
        if (n > 0) {
            records = GlobalAlloc(GMEM_FIXED, n);
            auto* r = static_cast<uint8_t*>(GlobalLock(records));
            // The pattern repeats only every 256 bytes, so records shifted by one place (160
            // bytes) would not match. Adding the count makes the bytes differ between the lists of
            // 1 and 300.
            for (size_t i = 0; i < n; ++i) r[i] = static_cast<uint8_t>(i * 7 + count);
            put32(list, kAttrListRecords, static_cast<int32_t>(records.v));
        }
        const object_id id = aux_create_object("CADAUX", list.data(), kAttrListBytes, AUX_DYNAMIC | AUX_NOROTATION, 10);
        ASSERT_GT(id, 0) << count;
        // Has to come before zrd_write. The object's own data holds only a handle to the records,
        // while the check after loading expects their bytes back from the file.
        ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
        const std::string file = at("LIST" + std::to_string(count) + ".ZRD");
        ASSERT_EQ(zrd_write(file.c_str(), "LIST"), 0);

        ASSERT_NE(open_drawing(0x800 + static_cast<uint32_t>(count)), nullptr);
        ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
        // The id from before the save is used again, which also checks that objects keep their ids
        // through a save and load.
        const bytes back = data_of(id, kAttrListBytes);
        int16_t got = -1;
        const uint8_t* loaded = cadaux_attr_records(back.data(), &got);
        EXPECT_EQ(got, count);
        if (count == 0) {
            EXPECT_EQ(loaded, nullptr);
        } else {
            ASSERT_NE(loaded, nullptr);
            bool same = true;
            for (size_t i = 0; i < n; ++i) same = same && loaded[i] == static_cast<uint8_t>(i * 7 + count);
            EXPECT_TRUE(same) << count;
        }
        // The extents are the reference point alone.
        int32_t lo[2] = {9, 9}, hi[2] = {9, 9};
        EXPECT_EQ(cadaux_extent(0, const_cast<uint8_t*>(back.data()), lo, hi), KRO_OK);
        // The bitwise OR is zero only if all four numbers are. They started at 9, so zeros show
        // that cadaux_extent really wrote them.
        EXPECT_EQ(lo[0] | lo[1] | hi[0] | hi[1], 0);

        // An image instance deleted elsewhere (event 64 to every object) neither frees
        // the records nor forgets the drawing's unsaved changes.
        cur_krd->modified = 1;
        ASSERT_EQ(aux_broadcast(AUX_EVENT_DELETED), KRO_OK);
        EXPECT_EQ(cur_krd->modified, 1);
        bytes after = data_of(id, kAttrListBytes);
        // The data is fetched again after the event, because the earlier copy would not show a
        // change to the record. Records must still be there for 1 and 300, and absent for 0.
        EXPECT_EQ(cadaux_attr_records(after.data(), nullptr) != nullptr, count > 0);
        // Releasing the drawing frees them, and keeps the flag as it was.
        ASSERT_EQ(aux_broadcast(AUX_EVENT_CLEAR), KRO_OK);
        after = data_of(id, kAttrListBytes);
        EXPECT_EQ(cadaux_attr_records(after.data(), nullptr), nullptr);
        EXPECT_EQ(cur_krd->modified, 1);
        // The test frees the block it allocated itself. For an empty list the handle was never set
        // and there is nothing to free.
        if (records) GlobalFree(records);
    }
}

TEST_F(Cadaux, TextFrameExtentsFollowTheJustification) {
    // The width 11 and height 5 are odd so that centring has to round. Half of 11 is cut to 5,
    // giving -5 to 6, and half of 5 is cut to 2, giving -2 to 3. Whatever the justification, the
    // box stays 11 by 5.
    struct frame_case {
        int16_t h, v;
        int32_t lo[2], hi[2];
    } cases[] = {
        {0, 2, {0, -2}, {11, 3}},   {1, 2, {-11, -2}, {0, 3}}, {2, 2, {-5, -2}, {6, 3}},
        {0, 3, {0, 0}, {11, 5}},    {0, 4, {0, -5}, {11, 0}},  {2, 4, {-5, -5}, {6, 0}},
    };
    for (const frame_case& c : cases) {
        bytes d(kFrameHead, 0);
        put16(d, 0, kCadauxTextFrame);
        put32(d, kCadauxWidth, 11);
        put32(d, kCadauxHeight, 5);
        put16(d, kFrameHJust, c.h);
        put16(d, kFrameVJust, c.v);
        int32_t lo[2], hi[2];
        ASSERT_EQ(cadaux_extent(0, d.data(), lo, hi), KRO_OK);
        EXPECT_EQ(lo[0], c.lo[0]) << c.h << "/" << c.v;
        EXPECT_EQ(lo[1], c.lo[1]) << c.h << "/" << c.v;
        EXPECT_EQ(hi[0], c.hi[0]) << c.h << "/" << c.v;
        EXPECT_EQ(hi[1], c.hi[1]) << c.h << "/" << c.v;
    }
    // A subtype the built-in type does not know must be refused by measuring and drawing alike,
    // instead of giving an empty box.
    bytes unknown(16, 0);
    put16(unknown, 0, 9);
    int32_t lo[2], hi[2];
    EXPECT_EQ(cadaux_extent(0, unknown.data(), lo, hi), KRO_ERROR);
    EXPECT_EQ(cadaux_draw(0, unknown.data(), 1), KRO_ERROR);
}

TEST_F(Cadaux, LinkedImagesLoadAndKeepTheirSizeInEveryUnit) {
    const std::string tif = at("plan.tif");
    write_file(tif, tiff_bilevel(40, 20, 200, [](int x, int y) { return x == y; }));
    // 40 x 20 pixels at 200 dpi: 0.2 x 0.1 inch.
    struct unit_case {
        // The expected sizes are the inches turned into units and then into points. The width of
        // 0.2 inch is 0.2 * 1000 = 200 points in inches, 5.08 * 100 = 508 in millimetres and 0.508
        // * 1000 = 508 in centimetres.
        int16_t unit_type;
        int32_t per_unit;
        int32_t width, height;
    } cases[] = {
        {7, 1000, 200, 100},  // inches
        {6, 100, 508, 254},   // millimetres
        {5, 1000, 508, 254},  // centimetres
    };
    for (const unit_case& c : cases) {
        cur_settings->unit_type = c.unit_type;
        cur_settings->points_per_unit = c.per_unit;
        const bytes d = image_data(kCadauxLinkedImage, tif);
        const object_id id = aux_create_object("CADAUX", d.data(), kImageBytes, 0, 10);
        ASSERT_GT(id, 0);
        bytes back = data_of(id);
        // get32 reads four bytes, and the mask keeps the low two, which hold the pixel count being
        // checked.
        EXPECT_EQ(get32(back, kImageWidth) & 0xFFFF, 40);
        EXPECT_EQ(get32(back, kImageHeight) & 0xFFFF, 20);
        double res;
        std::memcpy(&res, back.data() + kImageResX, 8);
        EXPECT_DOUBLE_EQ(res, 200.0);
        int32_t lo[2], hi[2];
        ASSERT_EQ(cadaux_extent(0, back.data(), lo, hi), KRO_OK);
        EXPECT_EQ(hi[0], c.width) << c.unit_type;
        EXPECT_EQ(hi[1], c.height) << c.unit_type;
        // The event works on the block passed in, so the cleared handle is looked for in `back`
        // and not in the drawing's record.
        EXPECT_EQ(cadaux_notify(AUX_EVENT_CLEAR, id, back.data(), nullptr), KRO_OK);
        EXPECT_EQ(get32(back, kImageHandle), 0);
    }
    // A new image whose file is not there is not made.
    const bytes gone = image_data(kCadauxLinkedImage, at("gone.tif"));
    // The answer is put in place before the call, because the question comes up while the object
    // is being made.
    answer_box(IDNO);
    EXPECT_EQ(aux_create_object("CADAUX", gone.data(), kImageBytes, 0, 10), KRO_ERROR);
}

TEST_F(Cadaux, AnImageWhoseFileIsGoneStaysWithItsName) {
    std::filesystem::create_directory(at("images"));
    const std::string tif = at("images/site.tif");
    write_file(tif, tiff_bilevel(8, 8, 100, [](int, int) { return true; }));
    const bytes d = image_data(kCadauxLinkedImage, tif);
    const object_id id = aux_create_object("CADAUX", d.data(), kImageBytes, 0, 10);
    ASSERT_GT(id, 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    const std::string file = at("SITE.ZRD");
    ASSERT_EQ(zrd_write(file.c_str(), "SITE"), 0);
    // Removed only now: making the object needs the file, and the saved drawing must name a file
    // that has since disappeared.
    std::filesystem::remove(tif);

    // No to the re-attach question, and then Cancel in the re-attach dialog: the image
    // stays in the drawing, unloaded, under the name it had.
    for (int answer : {IDNO, IDYES}) {
        answer_box(answer);
        // Only Yes leads on to the file dialog. Queuing a cancel for No as well would leave an
        // unused answer waiting for a later dialog.
        if (answer == IDYES) {
            kr::ScriptCommand cancel;
            cancel.op = kr::ScriptOp::File;
            cancel.cancel = true;
            kr::script_queue_answer(cancel);
        }
        ASSERT_NE(open_drawing(0x900 + static_cast<uint32_t>(answer)), nullptr);
        ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
        object_header* h = record_of(id);
        ASSERT_NE(h, nullptr) << answer;
        EXPECT_EQ(h->flags & OBJ_DELETED, 0) << answer;
        const bytes back = data_of(id);
        EXPECT_EQ(name_of(back), tif) << answer;
        EXPECT_EQ(get32(back, kImageHandle), 0);
    }
    // Yes, and another file chosen: the image is shown from there under its new name.
    const std::string moved = at("site2.tif");
    write_file(moved, tiff_bilevel(8, 8, 100, [](int, int) { return true; }));
    answer_box(IDYES);
    kr::ScriptCommand chosen;
    chosen.op = kr::ScriptOp::File;
    chosen.text = moved;
    kr::script_queue_answer(chosen);
    ASSERT_NE(open_drawing(0x980), nullptr);
    ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
    EXPECT_EQ(name_of(data_of(id)), moved);
    EXPECT_NE(get32(data_of(id), kImageHandle), 0);
    // SITE.ZRD was not written again after the re-attachment, so it still names images/site.tif.
    // With the substitute gone, only the restored original can satisfy the last load.
    std::filesystem::remove(moved);

    // The file back in its folder: the next load finds it.
    write_file(tif, tiff_bilevel(8, 8, 100, [](int, int) { return true; }));
    ASSERT_NE(open_drawing(0x990), nullptr);
    ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
    EXPECT_NE(get32(data_of(id), kImageHandle), 0);
}

TEST_F(Cadaux, SharedRasterImagesAreNeverTurnedForAnother) {
    const std::string bmp = at("scan.bmp");
    write_file(bmp, bmp_4x2());

    const bytes d = image_data(kCadauxRasterImage, bmp, 1.0, 1.0);  // 1 dpi: a pixel is an inch
    const object_id first = aux_create_object("CADAUX", d.data(), kImageBytes, AUX_NOCOLORS, 10);
    ASSERT_GT(first, 0);
    EXPECT_EQ(raster_images_loaded(), 1);
    // A second holder that exists only as a block of bytes, not as an object in the drawing.
    // Setting its picture number to -1 makes the load find the shared picture by itself instead of
    // inheriting the first object's number.
    bytes second = data_of(first);
    put16(second, kImageRaster, -1);
    ASSERT_EQ(cadaux_raster_load(second.data(), 0), KRO_OK);  // shares the loaded picture
    EXPECT_EQ(raster_images_loaded(), 1);

    int32_t lo[2], hi[2];
    // Four by two pixels at 1 dpi are 4 by 2 inches, or 4000 by 2000 points. The box hangs below
    // the reference point, hence y from -2000 to 0.
    ASSERT_EQ(cadaux_extent(0, data_of(first).data(), lo, hi), KRO_OK);
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(lo[1], -2000);
    EXPECT_EQ(hi[0], 4000);
    EXPECT_EQ(hi[1], 0);
    // A quarter turn of the first: its box turns, the second's does not.
    cadaux_raster_rotate(first, 90.0);
    ASSERT_EQ(cadaux_extent(0, data_of(first).data(), lo, hi), KRO_OK);
    EXPECT_EQ(lo[1], -4000);
    EXPECT_EQ(hi[0], 2000);
    ASSERT_EQ(cadaux_extent(0, second.data(), lo, hi), KRO_OK);
    EXPECT_EQ(lo[1], -2000);
    EXPECT_EQ(hi[0], 4000);
    // The rotate engine turns the picture of an instance showing it, not the placement.
    const object_id instance = add_aux_instance(12, 500, 500, 0, aux_instance(first));
    ASSERT_GT(instance, 0);
    // Adds to the 90 degrees already there, giving 180. The centre is the instance's own position,
    // so only the picture has anything to turn.
    ASSERT_GT(obj_rotate_2d(instance, 500, 500, 90.0), 0);
    double r;
    std::memcpy(&r, data_of(first).data() + kImageRotation, 8);
    EXPECT_DOUBLE_EQ(r, 180.0);
    double placed_angle;
    std::memcpy(&placed_angle, obj_data(record_of(instance)) + kInstanceRotation, 8);
    EXPECT_EQ(placed_angle, 0.0);
    // Takes the turn back to 90, so the next call reaches 90 + 300 = 390, which must be stored as
    // 30.
    cadaux_raster_rotate(first, -90.0);
    // Turns add up within 0..360.
    cadaux_raster_rotate(first, 300.0);
    std::memcpy(&r, data_of(first).data() + kImageRotation, 8);
    EXPECT_DOUBLE_EQ(r, 30.0);
    // Released by the first object, the picture stays for the second.
    bytes own = data_of(first);
    // Gives up only the first object's hold. The count stays at 1 because the second block still
    // uses the picture, and its extents can still be measured.
    EXPECT_EQ(cadaux_notify(AUX_EVENT_DELETED, first, own.data(), nullptr), KRO_OK);
    EXPECT_EQ(raster_images_loaded(), 1);
    EXPECT_EQ(cadaux_extent(0, second.data(), lo, hi), KRO_OK);
    // The second block belongs to no object, so the id passed is not one that aux_create_object
    // returned. With the last holder gone the count drops to 0.
    EXPECT_EQ(cadaux_notify(AUX_EVENT_DELETED, -990, second.data(), nullptr), KRO_OK);
    EXPECT_EQ(raster_images_loaded(), 0);
}

// Undoing the turn of a scanned raster image's instance turns its picture back with the
// instance; redo turns it again.
TEST_F(Cadaux, UndoTurnsARasterImageBack) {
    // The switches are on before the drawing is opened, and the drawing is then required to have
    // undo storage. Without it the undo calls below would have nothing to go back to.
    app->undo_switch = 1;
    app->redo_switch = 1;
    undo_state_reset_for_apply();
    ASSERT_NE(open_drawing(0xA00), nullptr);
    ASSERT_NE(cur_krd->undo, nullptr);
    const std::string bmp = at("undo.bmp");
    write_file(bmp, bmp_4x2());
    const bytes d = image_data(kCadauxRasterImage, bmp, 1.0, 1.0);
    const object_id aux = aux_create_object("CADAUX", d.data(), kImageBytes, AUX_NOCOLORS, 10);
    ASSERT_GT(aux, 0);
    const object_id instance = add_aux_instance(12, 500, 500, 0, aux_instance(aux));
    ASSERT_GT(instance, 0);
    auto rotation = [&] {
        double r;
        std::memcpy(&r, data_of(aux).data() + kImageRotation, 8);
        return r;
    };
    // Starting from 30 instead of 0 shows that undo brings back the previous angle and does not
    // merely clear it.
    cadaux_raster_rotate(aux, 30.0);
    // Turned as the rotate command turns a selection: one undo group.
    const int32_t before_x = record_of(instance)->pos_x;
    undo_begin_group();
    // The centre lies 100 points to the left of the instance, so a quarter turn moves it from x =
    // 500 to x = 400. The picture goes from 30 to 120 in the same group, and one undo must reverse
    // both.
    ASSERT_GT(obj_rotate_2d(instance, 400, 500, 90.0), 0);
    undo_end_group();
    EXPECT_DOUBLE_EQ(rotation(), 120.0);
    EXPECT_NE(record_of(instance)->pos_x, before_x);
    undo_apply();
    EXPECT_DOUBLE_EQ(rotation(), 30.0);
    EXPECT_EQ(record_of(instance)->pos_x, before_x);
    redo_apply();
    EXPECT_DOUBLE_EQ(rotation(), 120.0);
    EXPECT_NE(record_of(instance)->pos_x, before_x);
    // A second undo after the redo shows that redo leaves a step that can be undone again.
    undo_apply();
    EXPECT_DOUBLE_EQ(rotation(), 30.0);
    EXPECT_EQ(record_of(instance)->pos_x, before_x);
}

TEST_F(Cadaux, ARasterImageOfAnotherMakersFileIsBoundAsALinkedImage) {
    const std::string tif = at("other.tif");
    write_file(tif, tiff_bilevel(8, 8, 100, [](int, int) { return true; }));
    const bytes d = image_data(kCadauxRasterImage, tif, 1.0, 300.0);
    const object_id id = aux_create_object("CADAUX", d.data(), kImageBytes, AUX_NOCOLORS, 10);
    ASSERT_GT(id, 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    // The order matters. The second round writes the drawing loaded in the first, so the image
    // must still be a scanned raster image then; starting with "OTHER" would hand the second round
    // a linked image.
    for (const char* mark : {"M Q R", "OTHER"}) {
        const std::string file = at(std::string(mark[0] == 'M' ? "OWN" : "OTHER") + ".ZRD");
        ASSERT_EQ(zrd_write(file.c_str(), "IMG"), 0);
        bytes b = file_bytes(file);
        // Both marks are five characters long and replace the first five bytes of the finished
        // file. Nothing else differs, so the change of subtype depends on the mark alone.
        std::memcpy(b.data(), mark, 5);
        write_file(file, b);
        ASSERT_NE(open_drawing(mark[0] == 'M' ? 0xA00 : 0xA01), nullptr);
        ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
        const bytes back = data_of(id);
        EXPECT_EQ(get32(back, 0) & 0xFFFF, mark[0] == 'M' ? kCadauxRasterImage : kCadauxLinkedImage) << mark;
        ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    }
}

TEST_F(Cadaux, AFailedSearchKeepsTheStoredName) {
    std::filesystem::create_directory(at("scans"));
    std::snprintf(app->scanned_image_folder, sizeof app->scanned_image_folder, "%s", at("scans").c_str());
    std::snprintf(app->drawing_folder, sizeof app->drawing_folder, "%s", at("nowhere").c_str());
    bytes d = image_data(kCadauxLinkedImage, at("old/place/plan.tif"));
    // The scan folder exists but is still empty, and the drawing folder does not exist at all, so
    // the search fails everywhere.
    EXPECT_EQ(cadaux_image_load(d.data(), 0), KRO_ERROR);
    EXPECT_EQ(name_of(d), at("old/place/plan.tif"));
    // Found in a configured folder: the name found is stored.
    write_file(at("scans/plan.tif"), tiff_bilevel(4, 4, 100, [](int, int) { return false; }));
    std::snprintf(app->drawing_folder, sizeof app->drawing_folder, "%s", at("scans").c_str());
    EXPECT_EQ(cadaux_image_load(d.data(), 0), KRO_OK);
    // The stored directory "old/place" is dropped and the last part is joined to the folder with a
    // backslash, even though the folder itself is written with forward slashes.
    EXPECT_EQ(name_of(d), at("scans") + "\\plan.tif");
    cadaux_notify(AUX_EVENT_CLEAR, -990, d.data(), nullptr);
    // A bare name is looked for in the scanned-image folder alone.
    bytes bare = image_data(kCadauxLinkedImage, "plan.tif");
    EXPECT_EQ(cadaux_image_load(bare.data(), 0), KRO_OK);
    cadaux_notify(AUX_EVENT_CLEAR, -990, bare.data(), nullptr);
}

TEST_F(Cadaux, BitmapCornersAreSortedInPlace) {
    int32_t a[2] = {50, -10}, b[2] = {-20, 30};
    // Each axis is sorted on its own: x is swapped (50 and -20) and y is already in order. The
    // caller's arrays are changed even though no bitmap is given.
    KroDrawBitmap(a, b, HBITMAP(), 0, 0, SRCCOPY);
    EXPECT_EQ(a[0], -20);
    EXPECT_EQ(a[1], -10);
    EXPECT_EQ(b[0], 50);
    EXPECT_EQ(b[1], 30);
    // Outside an aux draw a screen line draws nothing.
    EXPECT_EQ(AuxDrawScreenLine(1, 1, 5, 5), 0);
}

}  // namespace
