// Embedded and linked objects in a drawing: the record, the table of live objects, and
// the aux store's events for them.
#include "ole/ole_container.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "display/aux_draw.h"
#include "display/gdi_layer.h"
#include "display/view_map.h"
#include "geometry/data_records.h"
#include "kr/files.h"
#include "kr/large_blocks.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "ole/cadaux.h"
#include "ole/ole_object_io.h"
#include "store/aux_records.h"
#include "store/transform.h"
#include "store/store.h"
#include "store/object_header.h"
#include "api/api_scans.h"
#include "symbols/symbol_interface.h"
#include "win/ole.h"
#include "win32.h"

namespace {

// Handles count up from 1 and are never given twice in a process.
struct entry_table {
    std::unordered_map<int32_t, ole_entry> entries;
    int32_t next = 1;
};
entry_table& table() {
    static entry_table t;
    return t;
}

std::set<krd*>& loaded_drawings() {
    static std::set<krd*> s;
    return s;
}

// No compound file is this large; a count beyond it is a damaged stream, not a request to
// read gigabytes. The largest object made here, a package of the largest file it takes
// (1 GiB), is that file and the compound file's tables about it (its FAT alone is 8 MB):
// the bound leaves room for them, so that such an object reads back whole.
constexpr int32_t kMaxObjectBytes = (1 << 30) + (1 << 26);

// The object field of a record in memory: the data lies in the aux record, inline.
void put_object(uint8_t* data, int32_t handle) { put_le32(data + 12, handle); }

// The bytes left in a stream from where it stands; -1 when that cannot be told.
int64_t stream_left(aux_stream* stream) {
    if (stream->file != 0) {
        const uint32_t at = file_seek(stream->file, 0, 1);
        const uint32_t end = file_seek(stream->file, 0, 2);
        file_seek(stream->file, static_cast<int32_t>(at), 0);
        return end >= at ? static_cast<int64_t>(end - at) : -1;
    }
    if (stream->cursor == nullptr || stream->end == nullptr) return -1;
    return stream->end - stream->cursor;
}

// Reads the stored object after the record: an int32 count and as many bytes. A count
// larger than what the file holds is damaged data (a file cut short): what is there is
// kept, and written back at the next save with its own count, so nothing is dropped and
// nothing grows from save to save.
void read_stored(aux_stream* stream, ole_entry* entry) {
    entry->bytes.clear();
    uint8_t count_bytes[4];
    if (stream == nullptr || aux_stream_read(stream, count_bytes, 4) != 4) {
        entry->state = kOleEmpty;
        return;
    }
    const int32_t count = get_le32(count_bytes);
    if (count == 0) {
        entry->state = kOleEmpty;
        return;
    }
    const int64_t left = stream_left(stream);
    int32_t wanted = count;
    bool cut_short = false;
    if (count < 0 || count > kMaxObjectBytes || (left >= 0 && count > left)) {
        entry->state = kOleDamaged;
        if (count < 0 || left < 0) return;
        wanted = static_cast<int32_t>(std::min<int64_t>({left, count, kMaxObjectBytes}));
        cut_short = true;
    }
    // Read in pieces, so a count larger than what is there costs no more than what is;
    // room for what the file holds is made at once.
    if (left >= 0) kr::reserve_large(entry->bytes, static_cast<size_t>(wanted));
    constexpr int32_t kPiece = 1 << 16;
    for (int32_t done = 0; done < wanted;) {
        const int32_t n = std::min(kPiece, wanted - done);
        entry->bytes.resize(static_cast<size_t>(done + n));
        if (aux_stream_read(stream, entry->bytes.data() + done, n) != n) {
            entry->bytes.clear();
            entry->state = kOleDamaged;
            return;
        }
        done += n;
    }
    entry->state = kOleDamaged;  // until bound
    entry->cut_short = cut_short;
}

// A large object read from a file (the drawing's aux work file at a load) is bound from a
// private copy of its bytes, its large streams left there: when its storage writes back
// the very bytes read (one this program saved), no block of its size is made in memory at
// all. Anything else (a small object, a count the file does not hold, bytes that are no
// sound compound file, no room for the copy) is left to read_stored, the stream where it
// was. True when the object was taken.
bool bind_in_place(aux_stream* stream, ole_entry* entry) {
    if (stream == nullptr || stream->file == 0) return false;
    const uint32_t at = file_seek(stream->file, 0, 1);
    const auto leave = [&] {  // the stream back where it was, for read_stored
        file_seek(stream->file, static_cast<int32_t>(at), 0);
        return false;
    };
    uint8_t count_bytes[4];
    const bool counted = aux_stream_read(stream, count_bytes, 4) == 4;
    const int32_t count = counted ? get_le32(count_bytes) : 0;
    const int64_t left = counted ? stream_left(stream) : -1;
    if (count < static_cast<int64_t>(kOleBytesApart) || count > kMaxObjectBytes || left < count) return leave();
    bool in_storage = false;
    ole_state state = kOleDamaged;
    if (!ole_entry_bind_file(entry, stream->file, int64_t{at} + 4, static_cast<size_t>(count), &state, &in_storage))
        return leave();
    entry->bytes.clear();
    if (!in_storage) {
        // Not one this program saved, or not bound: its bytes are kept to be written back
        // (a live object whose bytes cannot be read again writes itself at the save).
        file_seek(stream->file, static_cast<int32_t>(at), 0);
        read_stored(stream, entry);
    }
    entry->state = state;
    file_seek(stream->file, static_cast<int32_t>(int64_t{at} + 4 + count), 0);
    return true;
}

// The count, then the bytes as they come: a large object goes from its storage into the
// file being written, never gathered whole first.
struct stream_sink final : kr_storage_sink {
    aux_stream* stream;
    explicit stream_sink(aux_stream* s) : stream(s) {}
    bool start(uint64_t size) override {
        if (size > static_cast<uint64_t>(kMaxObjectBytes)) return false;
        uint8_t count_bytes[4];
        put_le32(count_bytes, static_cast<int32_t>(size));
        return aux_stream_write(stream, count_bytes, 4) == 4;
    }
    bool put(const void* data, size_t count) override {
        const int32_t n = static_cast<int32_t>(count);  // at most the count told above
        return aux_stream_write(stream, data, n) == n;
    }
    // A stream that lies in a private file (an embedded file's bytes) goes a piece at a
    // time. Into a file, as a large write through the stream does, the disk is asked to
    // start on every 8 MB and what lies behind leaves the page cache.
    bool put_from(const kr::PrivateFile& file, uint64_t offset, uint64_t count) override {
        constexpr size_t kPiece = size_t{1} << 20;
        constexpr uint64_t kWriteBehind = uint64_t{8} << 20;
        std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kPiece]);
        if (!piece) return false;
        for (uint64_t done = 0; done < count;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, kPiece));
            if (!file.read(offset + done, piece.get(), n) || !put(piece.get(), n)) return false;
            if (stream->file != 0 && (done + n) / kWriteBehind != done / kWriteBehind)
                kr::file_write_behind(HANDLE(static_cast<uint32_t>(stream->file)));
            done += n;
        }
        return true;
    }
};

// The length of what a large object writes (its count and compound file) as its storage
// stands, or -1 when its bytes are not there to be written.
int64_t stored_length(int32_t handle) {
    const ole_entry* entry = ole_entry_of(handle);
    uint64_t size = 0;
    if (entry == nullptr || !entry->bytes_in_storage || entry->storage_unsound || entry->storage == nullptr ||
        FAILED(kr_storage_size(static_cast<IStorage*>(entry->storage), &size)) ||
        size > static_cast<uint64_t>(kMaxObjectBytes))
        return -1;
    return static_cast<int64_t>(size) + 4;
}

// Writes the entry's bytes (a live object saved first; its last good bytes when that
// fails), always as one complete count-and-bytes block, so the next object's data is where
// the store recorded it. A large object's bytes are written when the drawing's file is
// (from its storage, by its handle), so they pass through no work file on the way.
int32_t write_stored(aux_stream* stream, int32_t handle) {
    ole_entry* entry = ole_entry_of(handle);
    if (entry == nullptr) {
        const uint8_t none[4] = {};
        return aux_stream_write(stream, none, 4) == 4 ? KRO_OK : KRO_ERROR;
    }
    if (entry->object != nullptr) ole_entry_save_changed(entry);
    if (stored_length(handle) > 0) {
        aux_extra_later later;
        later.size = [handle] { return stored_length(handle); };
        later.write = [handle](aux_stream* out) {
            stream_sink sink(out);
            return ole_entry_write_bytes(ole_entry_of(handle), sink);
        };
        return aux_stream_write_later(stream, later) > 0 ? KRO_OK : KRO_ERROR;
    }
    stream_sink sink(stream);
    return ole_entry_write_bytes(entry, sink) ? KRO_OK : KRO_ERROR;
}

}  // namespace

ole_aux_record ole_record_read(const uint8_t* bytes) {
    ole_aux_record r{};
    r.subtype = get_le16(bytes);
    r.reserved = get_le16(bytes + 2);
    r.width = get_le32(bytes + 4);
    r.height = get_le32(bytes + 8);
    r.object = get_le32(bytes + 12);
    return r;
}

void ole_record_write(const ole_aux_record& record, uint8_t* bytes) {
    put_le16(bytes, record.subtype);
    put_le16(bytes + 2, record.reserved);
    put_le32(bytes + 4, record.width);
    put_le32(bytes + 8, record.height);
    put_le32(bytes + 12, record.object);
}

int32_t ole_entry_new(krd* drawing) {
    entry_table& t = table();
    const int32_t handle = t.next++;
    t.entries[handle].drawing = drawing;
    return handle;
}

ole_entry* ole_entry_of(int32_t handle) {
    if (handle == 0) return nullptr;
    auto it = table().entries.find(handle);
    return it != table().entries.end() ? &it->second : nullptr;
}

void ole_entry_free(int32_t handle) {
    auto it = table().entries.find(handle);
    if (it == table().entries.end()) return;
    it->second.bytes_in_storage = false;  // going: its bytes are not copied out first
    ole_entry_release(&it->second);
    table().entries.erase(it);
}

void ole_entries_free(krd* drawing) {
    auto& entries = table().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.drawing == drawing) {
            it->second.bytes_in_storage = false;
            ole_entry_release(&it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    loaded_drawings().erase(drawing);
}

void ole_entry_fit_box(ole_entry* entry, int32_t old_w, int32_t old_h) {
    if (entry == nullptr || entry->drawing == nullptr || old_w <= 0 || old_h <= 0) return;
    if (entry->picture_x == old_w && entry->picture_y == old_h) return;
    int32_t handle = 0;
    for (const auto& [h, e] : table().entries)
        if (&e == entry) handle = h;
    krv* view = dwg_view_next(entry->drawing, nullptr);
    if (handle == 0 || view == nullptr) return;
    // The record lives in the object's own drawing, which need not be the current one (the
    // server's window is while it is edited).
    const bool switched = entry->drawing != cur_krd;
    if (switched && (!kr_viewswitch(view) || cur_krd != entry->drawing)) {
        if (switched) kr_viewrestore();
        return;
    }
    ole_aux_record r{};
    for (int32_t id = ole_next_object(true, &r); id != KRO_ERROR; id = ole_next_object(false, &r)) {
        if (r.object != handle || r.width <= 0 || r.height <= 0) continue;
        r.width = static_cast<int32_t>(std::llround(static_cast<double>(r.width) * entry->picture_x / old_w));
        r.height = static_cast<int32_t>(std::llround(static_cast<double>(r.height) * entry->picture_y / old_h));
        uint8_t data[kOleRecordBytes];
        ole_record_write(r, data);
        KroEditAuxData(id, data, kOleRecordBytes);
        entry->drawing->modified = 1;
        // Each instance's extents follow the new box (selection and redraw use them).
        KroObjScanInit(1);
        for (int32_t object = KroObjScan(); object != KRO_ERROR; object = KroObjScan()) {
            object_header* h = nullptr;
            if (obj_get(object, &h) != 0 || h == nullptr || h->type != KIND_AUX) continue;
            const aux_instance_found found = aux_instance_find(h);
            if (found.record != nullptr && found.record->segid == id) obj_recalc_extents(object);
        }
        break;
    }
    if (switched) kr_viewrestore();
}

bool ole_aux_block_bytes(int32_t aux_id, std::vector<uint8_t>* out) {
    char name[9] = {};
    uint8_t data[kOleRecordBytes];
    if (KroGetAuxData(aux_id, name, data, kOleRecordBytes) != kOleRecordBytes || strcasecmp(name, "CADAUX") != 0 ||
        get_le16(data) != kCadauxOle)
        return false;
    ole_entry* entry = ole_entry_of(get_le32(data + 12));
    // Only a sound object travels: damaged data would paste as something else.
    if (entry == nullptr || entry->state == kOleDamaged) return false;
    if (entry->object != nullptr) ole_entry_save_changed(entry);
    struct block_sink final : kr_storage_sink {
        std::vector<uint8_t>* out;
        explicit block_sink(std::vector<uint8_t>* o) : out(o) {}
        bool start(uint64_t size) override {
            if (size == 0 || size > static_cast<uint64_t>(kMaxObjectBytes)) return false;
            out->clear();
            kr::reserve_large(*out, static_cast<size_t>(size) + 4);
            out->resize(4);
            put_le32(out->data(), static_cast<int32_t>(size));
            return true;
        }
        bool put(const void* data, size_t count) override {
            const auto* p = static_cast<const uint8_t*>(data);
            out->insert(out->end(), p, p + count);
            return true;
        }
    };
    block_sink sink(out);
    try {
        if (ole_entry_write_bytes(entry, sink)) return true;
    } catch (const std::bad_alloc&) {
    }
    out->clear();
    return false;
}

int32_t ole_entry_count() { return static_cast<int32_t>(table().entries.size()); }

void ole_entries_each(const std::function<void(int32_t, ole_entry*)>& f) {
    for (auto& [handle, entry] : table().entries) f(handle, &entry);
}

bool ole_objects_loaded(krd* drawing) { return loaded_drawings().count(drawing) != 0; }
void ole_objects_loaded_clear(krd* drawing) { loaded_drawings().erase(drawing); }

int32_t ole_aux_event(int16_t event, int32_t id, uint8_t* data, aux_stream* stream) {
    if (data == nullptr) return KRO_OK;
    // A record too short to hold the object field (a damaged file) is left alone.
    uint8_t probe[kOleRecordBytes];
    if (id > 0 && KroGetAuxData(id, nullptr, probe, kOleRecordBytes) != kOleRecordBytes) return KRO_OK;
    switch (event) {
        case AUX_EVENT_LOAD: {
            // Whatever the object field held in the file names nothing of this process.
            const int32_t handle = ole_entry_new(cur_krd);
            ole_entry* entry = ole_entry_of(handle);
            put_object(data, handle);
            if (get_le16(data) == kCadauxOle1) {
                // An object of the old form becomes one of today's form at its first bind
                // and is written so at the next save. One that cannot be converted keeps
                // its stream where it lies, and the store keeps it at every save.
                entry->state = kOleNoServer;
                entry->old_form = true;
                if (ole_object_convert_ole1(entry, stream) != 0) return KRO_OK;
                put_le16(data, kCadauxOle);
                if (entry->state == kOleLive) loaded_drawings().insert(cur_krd);
                return KRO_OK;
            }
            if (!bind_in_place(stream, entry)) {
                read_stored(stream, entry);
                if (!entry->bytes.empty() && !entry->cut_short) entry->state = ole_entry_bind(entry);
            }
            if (entry->state == kOleLive) loaded_drawings().insert(cur_krd);
            // The object stays in the drawing whether it could be bound or not: its bytes
            // are written back at the next save.
            return KRO_OK;
        }
        case AUX_EVENT_SAVE: {
            ole_entry* entry = ole_entry_of(get_le32(data + 12));
            if (get_le16(data) == 4 || (entry != nullptr && entry->old_form)) return AUX_ANSWER_KEEP;
            return write_stored(stream, get_le32(data + 12));
        }
        case AUX_EVENT_CLOSE_QUERY: return ole_entry_close_question(ole_entry_of(get_le32(data + 12)));
        case AUX_EVENT_CLEAR:
            ole_entry_free(get_le32(data + 12));
            put_object(data, 0);
            loaded_drawings().erase(cur_krd);
            return KRO_OK;
        default: return KRO_OK;
    }
}

std::string ole_entry_reason(const ole_entry& entry) {
    switch (entry.state) {
        case kOleLive: return entry.picture.empty() ? get_string(13882) : "";
        case kOleNoServer: return get_string(13880);
        case kOleDamaged: return get_string(13881);
        default: return get_string(13882);
    }
}

namespace {

// The reason, written inside the object's rectangle on the screen of each view it is
// drawn in, in the frame's colour and a small font of the screen (never scaled with the
// drawing, so it stays readable).
struct reason_draw {
    int32_t c1[2], c2[2];
    std::string text;
    int16_t colour;
};

void draw_reason(void* context) {
    const auto* r = static_cast<const reason_draw*>(context);
    if (!aux_draw_dc || cur_krd == nullptr) return;
    int32_t x1, y1, x2, y2;
    world_to_screen(r->c1[0], r->c1[1], &x1, &y1);
    world_to_screen(r->c2[0], r->c2[1], &x2, &y2);
    RECT box{std::min(x1, x2) + 6, std::min(y1, y2) + 6, std::max(x1, x2) - 6, std::max(y1, y2) - 6};
    if (box.right <= box.left || box.bottom <= box.top) return;
    const int saved = SaveDC(aux_draw_dc);
    SelectObject(aux_draw_dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(aux_draw_dc, TRANSPARENT);
    SetTextColor(aux_draw_dc, gdi_colour_value(cur_krd, aux_colour_index(r->colour)));
    DrawText(aux_draw_dc, r->text.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK);
    RestoreDC(aux_draw_dc, saved);
}

}  // namespace

int32_t ole_object_draw_record(const uint8_t* data, int16_t colour) {
    const ole_aux_record r = ole_record_read(data);
    const ole_entry* entry = ole_entry_of(r.object);
    int32_t c1[3] = {0, 0, 0};
    int32_t c2[3] = {r.width, r.height, 0};
    KroTransformPoint(c1);
    KroTransformPoint(c2);
    if (entry != nullptr && entry->state == kOleLive && !entry->picture.empty()) {
        aux_picture picture{entry->picture_mode, entry->picture_x, entry->picture_y,
                            SetMetaFileBitsEx(static_cast<UINT>(entry->picture.size()), entry->picture.data())};
        if (picture.metafile) {
            KroDrawPicture(c1, c2, &picture);
            DeleteMetaFile(picture.metafile);
            return KRO_OK;
        }
    }
    // Not shown: a frame and the reason, so the object is seen, kept and can be deleted.
    KroDrawFrame(c1, c2, colour);
    reason_draw reason{{c1[0], c1[1]}, {c2[0], c2[1]},
                       entry != nullptr ? ole_entry_reason(*entry) : std::string(get_string(13882)), colour};
    aux_each_image_view(draw_reason, &reason);
    return KRO_OK;
}

int32_t ole_next_object(bool restart, ole_aux_record* record) {
    static std::vector<int32_t> ids;
    static size_t at = 0;
    if (restart) {
        ids.clear();
        at = 0;
        if (KroMstrScanInit(static_cast<int16_t>(KRO_2D_AUXOBJ)) == KRO_OK)
            for (int32_t id = KroMstrScan(); id != KRO_ERROR; id = KroMstrScan()) ids.push_back(id);
    }
    while (at < ids.size()) {
        const int32_t id = ids[at++];
        char name[9] = {};
        uint8_t data[kOleRecordBytes];
        if (KroGetAuxData(id, name, data, kOleRecordBytes) != kOleRecordBytes || strcasecmp(name, "CADAUX") != 0)
            continue;
        const int16_t subtype = get_le16(data);
        if (subtype != 4 && subtype != 7) continue;
        if (record != nullptr) *record = ole_record_read(data);
        return id;
    }
    if (record != nullptr) record->object = 0;
    return KRO_ERROR;
}
