// The built-in aux type "CADAUX": notify, draw and extent for each subtype.
#include "ole/cadaux.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/api_address.h"
#include "display/primitives.h"
#include "display/aux_draw.h"
#include "core/drawing_records.h"
#include "geometry/data_records.h"
#include "kr/handles.h"
#include "kro_constants.h"
#include "ole/ole_container.h"
#include "ole/ole_links.h"
#include "ole/raster_image.h"
#include "store/aux_records.h"
#include "store/aux_types.h"
#include "store/record_read.h"
#include "text/truetype.h"

namespace {

// Set by cadaux_set_call_context and read by the length and text drawing helpers below. Both are
// borrowed pointers: they are neither copied nor freed here, so they must stay valid for as long
// as the call they describe.
const object_header* g_call_instance = nullptr;
const object_header* g_call_aux = nullptr;

// The subtype is the first 16-bit word of the data. There is no null or length check here, so
// callers make theirs first.
int16_t subtype_of(const void* data) { return read_i16(static_cast<const uint8_t*>(data)); }

// Writes the value low byte first at any alignment. Going through unsigned keeps the shift free of
// sign bits: -2 is stored as FE FF FF FF.
void put_i32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The data's own length when the call names its aux object; -1 when unknown.
int32_t data_length() {
    const aux_record* head = g_call_aux != nullptr ? aux_head(g_call_aux) : nullptr;
    return head != nullptr ? head->length : -1;
}

// Stores the list's 28 bytes back without counting that as a change of the drawing: the
// records' handle is memory state, not drawing content. (The drawing's own unsaved
// changes are kept, not cleared.)
void store_list_back(int32_t id, const uint8_t* data) {
    // -990 is the id reference_image passes when it has only a data buffer, so there is no stored
    // object to edit.
    if (id == -990) return;
    const int16_t modified = cur_krd != nullptr ? cur_krd->modified : 0;
    KroEditAuxData(id, data, kAttrListBytes);
    if (cur_krd != nullptr) cur_krd->modified = modified;
}

// The handle is kept in the data as a plain 32-bit number. It is only wrapped here, not tested, so
// free_records checks it before use.
HGLOBAL records_block(const uint8_t* data) {
    HGLOBAL block{};
    block.v = static_cast<uint32_t>(read_i32(data + kAttrListRecords));
    return block;
}

// The number is freed only while it still names a live global block, since a stale or foreign
// value may sit in that word. Zeroing it makes a second call harmless. Only the caller's buffer
// changes, so the caller must store the list back.
void free_records(uint8_t* data) {
    const HGLOBAL block = records_block(data);
    if (block.v != 0 && kr::handle_kind(block.v) == HandleKind::Global) GlobalFree(block);
    put_i32(data + kAttrListRecords, 0);
}

// A list is a fixed 28-byte head plus a separate global block of records. Load rebuilds that block
// from the stream, save writes it out, and clear frees it. Load and save must agree on the byte
// count, count times kAttrRecordBytes, or the stream would be out of step for whatever follows.
int32_t attr_list_notify(int16_t event, int32_t id, uint8_t* data, aux_stream* stream) {
    const int16_t count = read_i16(data + kAttrListCount);
    // 32-bit arithmetic: a list may hold more than 204 records (the 16-bit block size of
    // old would have wrapped and then been read past).
    const int32_t bytes = count > 0 ? static_cast<int32_t>(count) * kAttrRecordBytes : 0;
    switch (event) {
        case AUX_EVENT_LOAD: {
            if (count < 0) return KRO_ERROR;
            put_i32(data + kAttrListRecords, 0);  // whatever the file held there
            if (bytes > 0) {
                HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(bytes));
                if (!block) return KRO_ERROR;
                void* into = GlobalLock(block);
                // A short read fails the load. The new block is not yet named in the data at this
                // point, so it has to be freed here or it would leak.
                const bool read = aux_stream_read(stream, into, bytes) == bytes;
                GlobalUnlock(block);
                if (!read) {
                    GlobalFree(block);
                    return KRO_ERROR;
                }
                put_i32(data + kAttrListRecords, static_cast<int32_t>(block.v));
            }
            // Done for an empty list too, so that the stored copy also loses the handle value that
            // came from the file.
            store_list_back(id, data);
            return KRO_OK;
        }
        case AUX_EVENT_SAVE: {
            if (count < 0) return KRO_ERROR;
            // An empty list adds nothing to the stream, matching the load, which reads nothing
            // when the count is 0.
            if (bytes == 0) return KRO_OK;
            const void* records = api_address_resolve(read_i32(data + kAttrListRecords), static_cast<uint32_t>(bytes));
            // Writing fewer records than the count says would spoil every later block.
            if (records == nullptr) return KRO_ERROR;
            return aux_stream_write(stream, records, bytes) == bytes ? KRO_OK : KRO_ERROR;
        }
        case AUX_EVENT_CLEAR:
            // Freeing comes first because it zeroes the handle word; storing back afterwards keeps
            // the drawing's copy from naming a freed block.
            free_records(data);
            store_list_back(id, data);
            return KRO_OK;
        default:
            // Event 64 is sent to every live aux object when an image instance is deleted:
            // a list keeps its records through it; they go with the drawing (event 4).
            return KRO_OK;
    }
}

// Subtype 5: the frame's top-left corner for its justifications (halves truncated).
void frame_corner(const uint8_t* data, int32_t* x0, int32_t* y0) {
    // Y grows upwards from the insertion point. A frame 100 wide and 60 high with horizontal 2 and
    // vertical 3 has its corner at (-50, 60); with vertical 4 the corner is at (-50, 0), and the
    // frame hangs below the point.
    const int32_t width = read_i32(data + kCadauxWidth), height = read_i32(data + kCadauxHeight);
    switch (read_i16(data + kFrameHJust)) {
        case 1: *x0 = -width; break;
        case 2: *x0 = -(width / 2); break;
        default: *x0 = 0; break;
    }
    switch (read_i16(data + kFrameVJust)) {
        case 3: *y0 = height; break;
        case 4: *y0 = 0; break;
        default: *y0 = height / 2; break;
    }
}

int32_t draw_bitmap(const uint8_t* data) {
    const int32_t length = data_length();
    BITMAP bm{};
    bm.bmType = read_i16(data + 12);
    bm.bmWidth = read_i16(data + 14);
    bm.bmHeight = read_i16(data + 16);
    bm.bmWidthBytes = read_i16(data + 18);
    bm.bmPlanes = data[20];
    bm.bmBitsPixel = data[21];
    // Computed in 64 bits because the three header fields can reach 255 * 32767 * 32767, about
    // 2.7e11, which would overflow 32 bits and could slip past the length test below.
    const int64_t bits = static_cast<int64_t>(bm.bmPlanes) * bm.bmHeight * bm.bmWidthBytes;
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidthBytes <= 0 || bits <= 0) return KRO_ERROR;
    // The bits must lie inside the object's data; without the object to measure, nothing
    // is read.
    if (length < 0 || bits > length - kBitmapHead) return KRO_ERROR;
    bm.bmBits = const_cast<uint8_t*>(data + kBitmapHead);
    HBITMAP bitmap = CreateBitmapIndirect(&bm);
    if (!bitmap) return KRO_ERROR;
    // The picture fills the rectangle from the object's origin to (width, height). Both corners
    // are transformed in place before drawing, so the order of these calls matters.
    int32_t c1[3] = {0, 0, 0};
    int32_t c2[3] = {read_i32(data + kCadauxWidth), read_i32(data + kCadauxHeight), 0};
    KroTransformPoint(c1);
    KroTransformPoint(c2);
    KroDrawBitmap(c1, c2, bitmap, bm.bmWidth, bm.bmHeight, SRCCOPY);
    DeleteObject(bitmap);
    return KRO_OK;
}

int32_t draw_picture(const uint8_t* data) {
    const int32_t length = data_length();
    const int32_t count = read_i32(data + 18);
    // The metafile's byte count comes from the data itself, so it must be positive and fit behind
    // the head. Data shorter than the head makes the difference negative and is refused as well.
    if (length < 0 || count <= 0 || count > length - kPictureHead) return KRO_ERROR;
    // SetMetaFileBitsEx makes a metafile of its own from the bytes; it belongs to this function
    // and is deleted after the drawing.
    aux_picture picture{read_i16(data + 12), read_i16(data + 14), read_i16(data + 16),
                        SetMetaFileBitsEx(static_cast<UINT>(count), data + kPictureHead)};
    if (!picture.metafile) return KRO_ERROR;
    int32_t c1[3] = {0, 0, 0};
    int32_t c2[3] = {read_i32(data + kCadauxWidth), read_i32(data + kCadauxHeight), 0};
    KroTransformPoint(c1);
    KroTransformPoint(c2);
    KroDrawPicture(c1, c2, &picture);
    DeleteMetaFile(picture.metafile);
    return KRO_OK;
}

int32_t draw_text_frame(const uint8_t* data, int16_t colour) {
    int32_t x0, y0;
    frame_corner(data, &x0, &y0);
    int32_t corner[3] = {x0, y0, 0};
    KroTransformPoint(corner);
    aux_instance_found place;
    // The text takes its scale and angle from the instance being drawn. With no instance in the
    // call context, the default values of aux_instance_found are used.
    if (g_call_instance != nullptr) place = aux_instance_find(g_call_instance);
    const double at[2] = {static_cast<double>(corner[0]), static_cast<double>(corner[1])};
    // When the length is unknown it is worked out from the text length in the data, a negative one
    // counting as 0.
    const int32_t length = data_length();
    // The text's layout is kept with its aux data object.
    const int32_t rc = ttext_draw(data, length >= 0 ? length : kTtextHead + std::max(0, read_i32(data + kTtextLength)),
                                  at, place.scale[0], place.scale[1], place.angle[0], aux_colour_index(colour),
                                  g_call_aux != nullptr ? g_call_aux->segid : 0);
    return rc == 0 ? KRO_OK : KRO_ERROR;
}

}  // namespace

// Must be called before a draw: without the aux object data_length gives -1, and bitmaps, pictures
// and OLE objects are refused. Passing null clears the context.
void cadaux_set_call_context(int16_t, const object_header* instance, const object_header* aux_data) {
    g_call_instance = instance;
    g_call_aux = aux_data;
}

const object_header* cadaux_call_aux() { return g_call_aux; }
const object_header* cadaux_call_instance() { return g_call_instance; }

// The count is filled in even when it is zero or negative and null is returned, but is left
// untouched when the data is not a list. The pointer leads into the list's own block: the caller
// must not free it, nor keep it past a clear event.
uint8_t* cadaux_attr_records(const void* data, int16_t* count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || subtype_of(bytes) != kCadauxAttrList) return nullptr;
    const int16_t n = read_i16(bytes + kAttrListCount);
    if (count != nullptr) *count = n;
    if (n <= 0) return nullptr;
    return static_cast<uint8_t*>(const_cast<void*>(
        api_address_resolve(read_i32(bytes + kAttrListRecords), static_cast<uint32_t>(n) * kAttrRecordBytes)));
}

// Null data and subtypes without a handler answer KRO_OK, whereas drawing and extent report an
// error for null data. The stream is passed on only for lists and OLE objects.
int32_t cadaux_notify(int16_t event, int32_t id, void* data, aux_stream* stream) {
    if (data == nullptr) return KRO_OK;
    auto* bytes = static_cast<uint8_t*>(data);
    switch (subtype_of(bytes)) {
        case kCadauxLinkedImage:
        case kCadauxRasterImage: return image_notify(event, id, bytes);
        case kCadauxAttrList: return attr_list_notify(event, id, bytes, stream);
        case kCadauxOle1:
        case kCadauxOle: return ole_aux_event(event, id, bytes, stream);
        default: return KRO_OK;
    }
}

int32_t cadaux_draw(int32_t instance_id, void* data, int16_t colour) {
    if (data == nullptr) return KRO_ERROR;
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (subtype_of(bytes)) {
        case kCadauxLinkedImage:
        case kCadauxRasterImage: return image_draw(instance_id, const_cast<uint8_t*>(bytes), colour);
        case kCadauxBitmap: return draw_bitmap(bytes);
        case kCadauxPicture: return draw_picture(bytes);
        case kCadauxTextFrame: return draw_text_frame(bytes, colour);
        case kCadauxOle1:
        // An unknown length is -1 and so fails this test too; the record is drawn only when its
        // full size is known to be there.
        case kCadauxOle: return data_length() >= kOleRecordBytes ? ole_object_draw_record(bytes, colour) : KRO_ERROR;
        // Lists and unknown subtypes draw nothing.
        default: return KRO_ERROR;
    }
}

int32_t cadaux_extent(int32_t instance_id, void* data, int32_t* minimum, int32_t* maximum) {
    if (data == nullptr || minimum == nullptr || maximum == nullptr) return KRO_ERROR;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Read before the subtype is looked at, so the data must reach past both words for every
    // subtype.
    const int32_t width = read_i32(bytes + kCadauxWidth), height = read_i32(bytes + kCadauxHeight);
    switch (subtype_of(bytes)) {
        case kCadauxLinkedImage:
        case kCadauxRasterImage: return image_extent(instance_id, bytes, minimum, maximum);
        case kCadauxBitmap:
        case kCadauxPicture:
        case kCadauxOle1:
        case kCadauxOle:
            minimum[0] = minimum[1] = 0;
            maximum[0] = width;
            maximum[1] = height;
            return KRO_OK;
        case kCadauxTextFrame: {
            int32_t x0, y0;
            frame_corner(bytes, &x0, &y0);
            minimum[0] = x0;
            const int16_t vjust = read_i16(bytes + kFrameVJust);
            // The maximum is the size less the part lying on the negative side, so no unit is lost
            // when a half is truncated: width 101 centred runs from -50 to 51.
            minimum[1] = vjust == 3 ? 0 : vjust == 4 ? -height : -(height / 2);
            maximum[0] = width - std::abs(minimum[0]);
            maximum[1] = height - std::abs(minimum[1]);
            return KRO_OK;
        }
        case kCadauxAttrList:
            // A list has no picture, but an empty box at the origin is still a valid answer here,
            // unlike in cadaux_draw.
            minimum[0] = minimum[1] = maximum[0] = maximum[1] = 0;
            return KRO_OK;
        default: return KRO_ERROR;
    }
}

namespace {

// The image words of a linked or scanned raster image's data (at least 124 bytes) set to
// "nothing loaded": whatever a file or another context left there names nothing of ours.
void image_words_clear(uint8_t* data) {
    put_le16(data + kImageRaster, -1);
    put_le32(data + kImageHandle, 0);
}

bool is_image(const uint8_t* data, int32_t length) {
    // The length is tested first, so that neither the subtype nor the image words are touched in
    // data too short to hold them.
    if (length < kImageBytes) return false;
    const int16_t subtype = read_i16(data);
    return subtype == kCadauxLinkedImage || subtype == kCadauxRasterImage;
}

// Action 2 sends the deleted event, action 0 only resets the image words, and any other action
// resets them and then loads the image. Data that is not an image is left alone.
void reference_image(uint8_t* data, int32_t length, int action) {
    if (!is_image(data, length)) return;
    if (action == 2) {
        // Sent with the image words still in place, since the handler needs them to know what the
        // data refers to; clearing them first would lose that.
        cadaux_notify(AUX_EVENT_DELETED, -990, data, nullptr);
        return;
    }
    image_words_clear(data);
    if (action == 0) return;
    if (read_i16(data) == kCadauxLinkedImage)
        cadaux_image_load(data, 0);
    else
        cadaux_raster_load(data, 0);
}

// The store binds the built-in type through these.
struct builtin_registration {
    // Runs during static initialisation, through the registration object below. The hooks are
    // given by position, so their order must follow the members of cadaux_hooks.
    builtin_registration() {
        cadaux_builtin = cadaux_hooks{cadaux_notify,     cadaux_draw,       cadaux_extent,
                                      cadaux_set_call_context, cadaux_image_load, cadaux_raster_load,
                                      ole_drawing_has_links, [] { ole_update_links(); }, ole_forget_links,
                                      reference_image};
    }
} registration;
}  // namespace
