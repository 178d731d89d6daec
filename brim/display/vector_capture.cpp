// The 2D vector capture of a 3D view: the drawers send the segments they project here
// while a capture runs, and the block made of them goes to the clipboard.
#include "display/vector_capture.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "quillan.h"
#include "store/objid.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// A capture larger than this fails rather than taking all memory.
constexpr size_t kMaxCaptureBytes = size_t(1) << 28;
constexpr int16_t kPenDrawn = 2;

// The state of one capture. The records are kept already encoded, without the head, because count
// and extents are known only at the end. The extents mean something only once count is above 0,
// and failed stays set until the capture is closed.
struct Capture {
    bool open = false;
    bool failed = false;
    int16_t layer = 0;
    int32_t count = 0;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::vector<uint8_t> records;
};

Capture g_capture;
// Kept apart from Capture.open because clip_rendering_set also lets other code raise it.
bool g_rendering = false;

// Low byte first whatever the machine's own order; only the low 16 bits are kept. The unsigned
// cast makes the shift of a negative value plain bit movement.
void put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}
void put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// The bytes F4 01 give 0x01F4, which is 500.
int16_t get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t get32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void widen(Capture& c, int32_t x, int32_t y) {
    if (x < c.min_x) c.min_x = x;
    if (y < c.min_y) c.min_y = y;
    if (x > c.max_x) c.max_x = x;
    if (y > c.max_y) c.max_y = y;
}

}  // namespace

// Walks the whole block, since the records vary in length and only the walk proves that they fit.
// The head is filled in as it is read, so its fields mean nothing after a false answer. Bytes left
// over behind the last record are accepted; GlobalAlloc may give more than was asked.
bool clipvec_read_head(const uint8_t* block, size_t length, clipvec_head& h) {
    if (block == nullptr || length < kClipvecHeadBytes) return false;
    h.version = get16(block);
    h.min_x = get32(block + 2);
    h.min_y = get32(block + 6);
    h.max_x = get32(block + 10);
    h.max_y = get32(block + 14);
    h.count = get32(block + 18);
    if (h.version > kClipvecVersion || h.version <= 0 || h.count < 0) return false;
    // The extents of an empty block are not looked at; clipvec_size reports 0 for them.
    if (h.count > 0 && (h.min_x > h.max_x || h.min_y > h.max_y)) return false;
    size_t at = kClipvecHeadBytes;
    for (int32_t i = 0; i < h.count; ++i) {
        // The offset never passes length, so this unsigned subtraction cannot wrap.
        if (length - at < kClipvecRecordBytes) return false;
        const int16_t n = get16(block + at + 16);
        // Dividing the space left avoids a product of an unchecked n. With 26 bytes left, (26 -
        // 18) / 8 is 1, so n = 1 fits and n = 2 is refused.
        if (n < 0 || (length - at - kClipvecRecordBytes) / 8 < static_cast<size_t>(n)) return false;
        at += kClipvecRecordBytes + 8 * static_cast<size_t>(n);
    }
    return true;
}

bool clip_rendering_active() { return g_rendering; }
void clip_rendering_set(bool on) { g_rendering = on; }

int32_t clipvec_begin() {
    if (!app->mode_3d) return 0;
    // A second begin leaves the running capture and its segments untouched.
    if (g_capture.open) return -1;
    g_capture = Capture{};
    g_capture.open = true;
    // The extents start inverted: the first point sets them.
    g_capture.min_x = g_capture.min_y = INT32_MAX;
    g_capture.max_x = g_capture.max_y = INT32_MIN;
    clip_rendering_set(true);
    return 1;
}

// Stays in force for all following segments until set again; clipvec_begin puts it back to 0, so
// it has to be called after that.
void clipvec_set_pen(int16_t layer) { g_capture.layer = layer; }

int clipvec_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t style, int16_t weight) {
    Capture& c = g_capture;
    if (!c.open || c.failed) return -1;
    // Each segment takes 18 + 8 = 26 bytes, so the limit of 2^28 bytes is reached after 10324440
    // segments. The memory is then given back at once, and the capture stays open but failed until
    // clipvec_end.
    if (c.records.size() + kClipvecRecordBytes + 8 > kMaxCaptureBytes || c.count == INT32_MAX) {
        c.failed = true;
        c.records.clear();
        c.records.shrink_to_fit();
        return -1;
    }
    put32(c.records, x1);
    put32(c.records, y1);
    put16(c.records, c.layer);
    put16(c.records, colour);
    put16(c.records, style);
    put16(c.records, weight);
    // One further point: each segment is a record of its own, never joined to the one before.
    put16(c.records, 1);
    put32(c.records, x2);
    put32(c.records, y2);
    ++c.count;
    widen(c, x1, y1);
    widen(c, x2, y2);
    return 0;
}

HGLOBAL clipvec_end() {
    clip_rendering_set(false);
    // Moving the state out and resetting it first means that every return below leaves room for a
    // new clipvec_begin.
    Capture c = std::move(g_capture);
    g_capture = Capture{};
    if (!c.open || c.failed || c.count == 0) return HGLOBAL();
    std::vector<uint8_t> head;
    // Version, four extents and count make 2 + 5 * 4 = 22 bytes, in the order clipvec_read_head
    // takes them.
    put16(head, kClipvecVersion);
    for (int32_t v : {c.min_x, c.min_y, c.max_x, c.max_y, c.count}) put32(head, v);
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, head.size() + c.records.size());
    auto* p = static_cast<uint8_t*>(GlobalLock(mem));
    // Covers a failed allocation and a failed lock alike; only the second has memory to free.
    if (p == nullptr) {
        if (mem) GlobalFree(mem);
        return HGLOBAL();
    }
    std::memcpy(p, head.data(), head.size());
    std::memcpy(p + head.size(), c.records.data(), c.records.size());
    GlobalUnlock(mem);
    // The block is unlocked and belongs to the caller from here.
    return mem;
}

int32_t clipvec_size(const uint8_t* block, size_t length, double size[3]) {
    clipvec_head h;
    if (!clipvec_read_head(block, length, h)) return -99;
    // Widened before subtracting, because the difference of two int32 values can exceed int32.
    size[0] = h.count > 0 ? static_cast<double>(h.max_x) - h.min_x : 0.0;
    size[1] = h.count > 0 ? static_cast<double>(h.max_y) - h.min_y : 0.0;
    size[2] = 0.0;
    return 0;
}

