// The records of the scratch files, field by field, and the buffered scratch stream.
#include "render/render_files.h"

#include <algorithm>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/memory.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "store/temp_names.h"

// Packs the scratch file records into bytes and back, and provides the buffered stream that
// carries them. Each put function writes its fields in a fixed order that the matching get must
// repeat, so a change to one needs the same change in the other and in the record's byte count.
// The stream holds either unwritten output or a block read ahead, not both: reading and seeking
// flush the output first, and writing drops the block. position is the logical place in the file,
// which the handle's own position can differ from while a buffer is in use.
void poly_rec_put(const poly_rec& r, uint8_t out[kPolyRecBytes]) {
    le_out o{out};
    o.i16(r.layer), o.i16(r.style), o.i16(r.colour);
    o.bytes(r.spare, 6);
    // The record is packed: its fields are read one by one, never bound by reference.
    for (int k = 0; k < 3; ++k) o.f64(r.min[k]);
    for (int k = 0; k < 3; ++k) o.f64(r.max[k]);
    o.i16(r.kind), o.i16(r.face_type), o.i16(r.count);
    o.bytes(r.spare2, 2);
}
void poly_rec_get(const uint8_t in[kPolyRecBytes], poly_rec& r) {
    le_in i{in};
    r.layer = i.i16(), r.style = i.i16(), r.colour = i.i16();
    // The spare bytes are read as well, because the offsets depend on them: three 16-bit fields
    // and these six bytes put the first double at byte 12.
    i.bytes(r.spare, 6);
    for (int k = 0; k < 3; ++k) r.min[k] = i.f64();
    for (int k = 0; k < 3; ++k) r.max[k] = i.f64();
    r.kind = i.i16(), r.face_type = i.i16(), r.count = i.i16();
    i.bytes(r.spare2, 2);
}
void tri_head_put(const tri_head& h, uint8_t out[kTriHeadBytes]) {
    le_out o{out};
    o.i32(h.count), o.f64(h.scale);
    // The lengths come from the struct, so resizing window or centre there changes the layout of
    // the record, and kTriHeadBytes has to follow.
    for (size_t k = 0; k < sizeof h.window / sizeof h.window[0]; ++k) o.i32(h.window[k]);
    for (size_t k = 0; k < sizeof h.centre / sizeof h.centre[0]; ++k) o.i32(h.centre[k]);
}
void tri_head_get(const uint8_t in[kTriHeadBytes], tri_head& h) {
    le_in i{in};
    h.count = i.i32(), h.scale = i.f64();
    for (size_t k = 0; k < sizeof h.window / sizeof h.window[0]; ++k) h.window[k] = i.i32();
    for (size_t k = 0; k < sizeof h.centre / sizeof h.centre[0]; ++k) h.centre[k] = i.i32();
}
void comp_head_put(const comp_head& h, uint8_t out[kCompHeadBytes]) {
    le_out o{out};
    o.i16(h.layer), o.i16(h.style), o.i16(h.colour), o.i16(h.spare), o.i32(h.link);
    for (size_t k = 0; k < sizeof h.min / sizeof h.min[0]; ++k) o.f64(h.min[k]);
    for (size_t k = 0; k < sizeof h.max / sizeof h.max[0]; ++k) o.f64(h.max[k]);
}
void comp_head_get(const uint8_t in[kCompHeadBytes], comp_head& h) {
    le_in i{in};
    h.layer = i.i16(), h.style = i.i16(), h.colour = i.i16(), h.spare = i.i16(), h.link = i.i32();
    for (size_t k = 0; k < sizeof h.min / sizeof h.min[0]; ++k) h.min[k] = i.f64();
    for (size_t k = 0; k < sizeof h.max / sizeof h.max[0]; ++k) h.max[k] = i.f64();
}
void edge_put(const hl_edge& e, uint8_t out[kEdgeBytes]) {
    le_out o{out};
    // Grouped by axis and not by end point: both depths, both x, both y, then the flag, which
    // makes 52 bytes.
    o.f64(e.d1), o.f64(e.d2), o.f64(e.x1), o.f64(e.x2), o.f64(e.y1), o.f64(e.y2), o.i32(e.flag);
}
void edge_get(const uint8_t in[kEdgeBytes], hl_edge& e) {
    le_in i{in};
    e.d1 = i.f64(), e.d2 = i.f64(), e.x1 = i.f64(), e.x2 = i.f64(), e.y1 = i.f64(), e.y2 = i.f64();
    e.flag = i.i32();
}
void tri_put(const hl_tri& t, uint8_t out[kTriBytes]) {
    le_out o{out};
    // Also by axis: the depths of the corners come first, then their x, then their y.
    for (size_t k = 0; k < sizeof t.d / sizeof t.d[0]; ++k) o.f64(t.d[k]);
    for (size_t k = 0; k < sizeof t.x / sizeof t.x[0]; ++k) o.f64(t.x[k]);
    for (size_t k = 0; k < sizeof t.y / sizeof t.y[0]; ++k) o.f64(t.y[k]);
}
void tri_get(const uint8_t in[kTriBytes], hl_tri& t) {
    le_in i{in};
    for (size_t k = 0; k < sizeof t.d / sizeof t.d[0]; ++k) t.d[k] = i.f64();
    for (size_t k = 0; k < sizeof t.x / sizeof t.x[0]; ++k) t.x[k] = i.f64();
    for (size_t k = 0; k < sizeof t.y / sizeof t.y[0]; ++k) t.y[k] = i.f64();
}
void plane_put(const hl_plane& p, uint8_t out[kPlaneBytes]) {
    le_out o{out};
    o.f64(p.a), o.f64(p.b), o.f64(p.c), o.f64(p.d), o.f64(p.l);
}
void plane_get(const uint8_t in[kPlaneBytes], hl_plane& p) {
    le_in i{in};
    p.a = i.f64(), p.b = i.f64(), p.c = i.f64(), p.d = i.f64(), p.l = i.f64();
}
void shade_head_put(const shade_head& h, uint8_t out[kShadeHeadBytes]) {
    le_out o{out};
    o.i32(h.triangles), o.i32(h.lines), o.i16(h.width), o.i16(h.height), o.i16(h.limit_x), o.i16(h.limit_y);
}
void shade_head_get(const uint8_t in[kShadeHeadBytes], shade_head& h) {
    le_in i{in};
    h.triangles = i.i32(), h.lines = i.i32(), h.width = i.i16(), h.height = i.i16();
    h.limit_x = i.i16(), h.limit_y = i.i16();
}
void screen_tri_put(const screen_tri& t, uint8_t out[kScreenTriBytes]) {
    le_out o{out};
    o.i16(t.min_x), o.i16(t.min_y), o.i16(t.max_x), o.i16(t.max_y), o.i16(t.index), o.i16(t.face_type);
    for (auto& v : t.v)
        for (int16_t c : v) o.i16(c);
    o.i16(t.spare);
}
void screen_tri_get(const uint8_t in[kScreenTriBytes], screen_tri& t) {
    le_in i{in};
    t.min_x = i.i16(), t.min_y = i.i16(), t.max_x = i.i16(), t.max_y = i.i16(), t.index = i.i16();
    t.face_type = i.i16();
    for (auto& v : t.v)
        for (int16_t& c : v) c = i.i16();
    t.spare = i.i16();
}

// ---- Scratch files -------------------------------------------------------------------------
namespace {
// Output is flushed once it reaches this size, and a refill asks for at least this much.
constexpr size_t kBlock = 65536;
}

std::string scratch_name(const char* tag, bool with_drawing) {
    char path[kPathSize];
    // A path that cannot be made gives an empty name, which scratch_open refuses, so testing the
    // open covers both.
    if (drawing_temp_path(with_drawing ? cur_krd : nullptr, TEMP_FOLDER_TEMPORARY, tag, path) != 0) return {};
    return path;
}

bool scratch_open(scratch_file& f, const std::string& name) {
    // Clears the buffers, the position and the failed mark of an earlier use. A file still open
    // here would lose its handle, so it has to be closed first.
    f = scratch_file{};
    f.name = name;
    if (name.empty()) return false;
    char path[kPathSize];
    str_copy_n(path, name.c_str(), kPathSize);
    f.handle = kropen_no_link(path, kOpenCreate, kShareDenyAll, 0);
    return f.handle != kNoFile;
}

bool scratch_flush(scratch_file& f) {
    if (f.out.empty()) return !f.failed;
    const int32_t done = file_write(f.handle, f.out.data(), uint32_t(f.out.size()));
    // A short write marks the file as failed until scratch_open resets it, and later reads, writes
    // and seeks return false at once. The buffer is emptied either way, so the same bytes are not
    // tried again.
    if (done != int32_t(f.out.size())) f.failed = true;
    f.out.clear();
    return !f.failed;
}

bool scratch_write(scratch_file& f, const void* data, size_t count) {
    if (f.failed || f.handle == kNoFile) return false;
    if (!f.in.empty()) {
        // Leaving reading: the file's own position must be the logical one again.
        f.in.clear();
        f.in_at = 0;
        // Reading ahead has moved the handle on: after 68 bytes taken from a full block it stands
        // at 65536, while the next write belongs at 68.
        file_seek(f.handle, int32_t(f.position), 0);
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    f.out.insert(f.out.end(), p, p + count);
    // Counts bytes that are still in the buffer, so scratch_tell needs no flush. For the same
    // reason a true result may mean held and not yet on disk.
    f.position += uint32_t(count);
    if (f.out.size() >= kBlock) return scratch_flush(f);
    return true;
}

bool scratch_read(scratch_file& f, void* data, size_t count) {
    if (f.failed || f.handle == kNoFile) return false;
    // Output still held has to go out first, both to be readable and to bring the handle to
    // position.
    if (!f.out.empty() && !scratch_flush(f)) return false;
    uint8_t* p = static_cast<uint8_t*>(data);
    while (count > 0) {
        // A request may span blocks: with 40 bytes left, a read of 100 takes those, refills and
        // takes 60 more. When the file ends on the way the result is false, though part of data
        // may already be filled.
        if (f.in_at >= f.in.size()) {
            f.in_base = f.position;
            f.in.resize(std::max(kBlock, count));
            const int32_t got = file_read(f.handle, f.in.data(), uint32_t(f.in.size()));
            f.in.resize(got > 0 ? size_t(got) : 0);
            f.in_at = 0;
            if (f.in.empty()) return false;
        }
        const size_t take = std::min(count, f.in.size() - f.in_at);
        std::memcpy(p, f.in.data() + f.in_at, take);
        f.in_at += take, p += take, count -= take;
        f.position += uint32_t(take);
    }
    return true;
}

bool scratch_seek(scratch_file& f, uint32_t position) {
    if (f.failed || f.handle == kNoFile) return false;
    if (!scratch_flush(f)) return false;
    // A seek inside the block already read stays in it.
    if (!f.in.empty() && position >= f.in_base && position < f.in_base + f.in.size()) {
        f.in_at = position - f.in_base;
        f.position = position;
        return true;
    }
    f.in.clear();
    f.in_at = 0;
    f.position = position;
    return file_seek(f.handle, int32_t(position), 0) == position;
}

uint32_t scratch_tell(const scratch_file& f) { return f.position; }

void scratch_close_remove(scratch_file& f) {
    // Output still in the buffer is dropped, as the file is going away. Clearing the handle
    // afterwards makes a second call harmless.
    if (f.handle != kNoFile) file_close_remove(f.handle, f.name.c_str());
    f.handle = kNoFile;
    f.out.clear();
    f.in.clear();
}
