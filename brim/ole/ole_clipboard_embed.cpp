// The embedding formats of a copy: the drawing's selection as an embedded drawing other
// programs (and this one) can paste, and the descriptor that names it.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "display/proj3d.h"
#include "geometry/data_records.h"
#include "display/view_map.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_container.h"
#include "ole/ole_create.h"
#include "ole/ole_object_io.h"
#include "win/ole.h"
#include "win32.h"

namespace {

// Turns a copied selection into clipboard formats for embedding and linking, and reads both back
// for pasting. For embedding, the native block goes into the CONTENTS stream of an in-memory
// storage whose bytes are put on the clipboard with a descriptor. For linking, the current file's
// path and the last copied area become a name, then a moniker stream. The functions that put
// formats expect the clipboard to be open already, and they use the current drawing.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// The caller owns the returned block until SetClipboardData accepts it; from then on the system
// owns it, so the callers free it only when that call fails.
HGLOBAL global_of(const void* bytes, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count);
    if (!block) return block;
    void* into = GlobalLock(block);
    if (into == nullptr) {
        GlobalFree(block);
        return HGLOBAL();
    }
    std::memcpy(into, bytes, count);
    GlobalUnlock(block);
    return block;
}

}  // namespace

// Every step must succeed before bytes is filled: the storage gets its stream, class and user
// type, then the native block, then the optional picture, and is committed before its bytes are
// taken.
bool ole_embed_source_bytes(const void* native, size_t count, HGLOBAL picture, std::string* bytes) {
    if (native == nullptr || count == 0) return false;
    kr_com_ptr<ILockBytes> lock_bytes;
    kr_com_ptr<IStorage> storage;
    kr_com_ptr<IStream> contents;
    if (FAILED(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, lock_bytes.out())) ||
        FAILED(StgCreateDocfileOnILockBytes(lock_bytes.get(), kCreate, 0, storage.out())) ||
        FAILED(storage->CreateStream(u"CONTENTS", kCreate, 0, 0, contents.out())))
        return false;
    const std::u16string user_type = kr_wide(get_string(9081));
    if (FAILED(WriteClassStg(storage.get(), ole_drawing_class())) ||
        FAILED(WriteFmtUserTypeStg(storage.get(), static_cast<CLIPFORMAT>(RegisterClipboardFormat("Embed Source")),
                                   user_type.c_str())))
        return false;
    ULONG written = 0;
    if (FAILED(contents->Write(native, static_cast<ULONG>(count), &written)) || written != count) return false;
    // The stream is released before the storage is committed and turned into bytes.
    contents.reset();
    // The picture goes with the drawing part, so that a container shows it before the object
    // runs; a copy without one still embeds, shown as a frame until it is activated.
    if (picture && FAILED(kr_picture_write(storage.get(), picture))) return false;
    return SUCCEEDED(storage->Commit(STGC_DEFAULT)) && SUCCEEDED(kr_storage_to_bytes(storage.get(), bytes)) &&
           !bytes->empty();
}

// True only when the stream holds at least one byte and all of it was read. On failure native may
// already have been resized, so its content counts only after a true result.
bool ole_embedded_contents(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* native) {
    kr_com_ptr<IStorage> storage;
    kr_com_ptr<IStream> contents;
    if (bytes.empty() || FAILED(kr_storage_from_bytes(bytes.data(), bytes.size(), storage.out())) ||
        FAILED(storage->OpenStream(u"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.out())))
        return false;
    STATSTG stat{};
    if (FAILED(contents->Stat(&stat, STATFLAG_NONAME))) return false;
    native->resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG got = 0;
    return !native->empty() && SUCCEEDED(contents->Read(native->data(), static_cast<ULONG>(native->size()), &got)) &&
           got == native->size();
}

int clip_put_embedding(HGLOBAL native, HGLOBAL picture) {
    if (!native) return 0;
    // GlobalSize reports the allocated size, which can be larger than the size once asked for, so
    // CONTENTS may end with a few extra bytes.
    const SIZE_T count = GlobalSize(native);
    const void* block = GlobalLock(native);
    std::string bytes;
    // A failed lock gives a null block, which ole_embed_source_bytes refuses. The bytes are its
    // own copy, so native can be unlocked straight afterwards and stays the caller's.
    const bool made = ole_embed_source_bytes(block, count, picture, &bytes);
    GlobalUnlock(native);
    int put = 0;
    if (made) {
        HGLOBAL embed = global_of(bytes.data(), bytes.size());
        if (embed && SetClipboardData(RegisterClipboardFormat("Embed Source"), embed)) ++put;
        else if (embed) GlobalFree(embed);
    }
    const CLSID clsid = ole_drawing_class();
    uint8_t id[16];
    std::memcpy(id, &clsid, 16);
    std::string source = cur_krd != nullptr ? cur_krd->short_name : "";
    source += ".ZRD";
    const std::vector<uint8_t> descriptor = ole_object_descriptor(id, get_string(9103), source);
    HGLOBAL d = global_of(descriptor.data(), descriptor.size());
    if (d && SetClipboardData(RegisterClipboardFormat("Object Descriptor"), d)) ++put;
    else if (d) GlobalFree(d);
    return put;
}

// path is written only on success. The extension is compared without regard to case, so "plan.ZRD"
// stays as it is while "plan" becomes "plan.zrd" before the file is looked for.
bool ole_link_source_path(std::string* path) {
    if (cur_krd == nullptr || cur_krd->server_state == 2 || cur_krd->file_name[0] == '\0') return false;
    char full[kPathSize + 8];
    const size_t n = std::strlen(cur_krd->file_name);
    const bool has_extension = n >= 4 && strcasecmp(cur_krd->file_name + n - 4, ".zrd") == 0;
    std::snprintf(full, sizeof full, "%s%s", cur_krd->file_name, has_extension ? "" : ".zrd");
    // Only a drawing that is a file can be the source of a link.
    if (!file_exists(full) || path_make_full(full, sizeof full) != 0) return false;
    *path = full;
    return true;
}

// Only x decides whether there is an area: equal x values give the bare path whatever the y values
// are. In 3D the corners are replaced by those of the projected box, and these go into the name as
// well as the size.
std::string ole_link_source_name(const std::string& path, const ole_link_area& area) {
    if (area.x1 == area.x2) return path;  // the whole drawing
    int32_t x1 = area.x1, y1 = area.y1, x2 = area.x2, y2 = area.y2;
    char kind = '2';
    if (app->mode_3d) {
        kind = '3';
        const int32_t lo[3] = {area.x1, area.y1, 0}, hi[3] = {area.x2, area.y2, 0};
        project_box_3d_extents(lo, hi, &x1, &y1, &x2, &y2);
    }
    int16_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    world_to_screen_clamped(x1, y1, &sx1, &sy1);
    world_to_screen_clamped(x2, y2, &sx2, &sy2);
    // The difference is taken without its sign, because the screen axis may run against the world
    // axis: screen x 340 and 100 both ways give a width of 240.
    const int32_t width = std::abs(sx2 - sx1), height = std::abs(sy2 - sy1);
    return path + "!" + ole_link_item_name(kind, width, height, x1, y1, x2, y2);
}

// Parses the name into a moniker and saves it to a memory stream: OleSaveToStream writes the
// moniker's class ahead of its data, and the drawing class is appended last. An empty vector means
// some step failed.
std::vector<uint8_t> ole_link_source_bytes(const std::string& name) {
    kr_com_ptr<IMoniker> moniker;
    kr_com_ptr<IBindCtx> bc;
    ULONG eaten = 0;
    const std::u16string wide = kr_wide(name.c_str());
    kr_com_ptr<IStream> stream;
    std::vector<uint8_t> out;
    if (FAILED(CreateBindCtx(0, bc.out())) || FAILED(MkParseDisplayName(bc.get(), wide.c_str(), &eaten, moniker.out())))
        return out;
    kr_com_ptr<IPersistStream> persist;
    if (FAILED(moniker->QueryInterface(IID_IPersistStream, persist.out_void())) ||
        FAILED(CreateStreamOnHGlobal(HGLOBAL(), TRUE, stream.out())) ||
        FAILED(OleSaveToStream(persist.get(), stream.get())) || FAILED(WriteClassStm(stream.get(), ole_drawing_class())))
        return out;
    // This handle belongs to the stream, which frees it on release, so the bytes are copied out
    // and the handle is not freed here.
    HGLOBAL memory{};
    STATSTG stat{};
    // The length comes from the stream and not from GlobalSize, since the memory block may be
    // larger than what was written and ole_link_source_read demands an exact length.
    if (FAILED(GetHGlobalFromStream(stream.get(), &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return out;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(memory));
    if (p != nullptr) {
        out.assign(p, p + static_cast<size_t>(stat.cbSize.QuadPart));
        GlobalUnlock(memory);
    }
    return out;
}

bool ole_link_source_read(const std::vector<uint8_t>& bytes, std::string* name) {
    // The moniker's class, its name (a count of UTF-16 units and the units), then the
    // class of what it names, which must be a drawing of ours.
    if (bytes.size() < 16 + 4 + 16) return false;
    // The count is bounded before it is used, and the total must match exactly: 10 units need 16 +
    // 4 + 20 + 16 = 56 bytes. Anything longer or shorter is refused.
    const uint32_t count = static_cast<uint32_t>(get_le32(bytes.data() + 16));
    if (count == 0 || count > 32768 || bytes.size() != 16 + 4 + 2 * size_t{count} + 16) return false;
    const CLSID own = ole_drawing_class();
    if (std::memcmp(bytes.data() + bytes.size() - 16, &own, 16) != 0) return false;
    std::u16string wide;
    for (uint32_t i = 0; i < count; ++i)
        wide.push_back(static_cast<char16_t>(static_cast<uint16_t>(get_le16(bytes.data() + 20 + 2 * i))));
    // A zero inside the name would cut it short in the conversion below, which reads up to the
    // first zero.
    if (wide.find(u'\0') != std::u16string::npos) return false;
    *name = kr_narrow(wide.c_str());
    return !name->empty();
}

// The descriptor only accompanies a link: when "Link Source" could not be put, the function
// returns 0 without it. The result is therefore 0, 1 or 2.
int clip_put_link_source() {
    std::string path;
    if (!ole_link_source_path(&path)) return 0;
    const std::string name = ole_link_source_name(path, olesrv_link_area);
    const std::vector<uint8_t> bytes = ole_link_source_bytes(name);
    if (bytes.empty()) return 0;
    int put = 0;
    HGLOBAL link = global_of(bytes.data(), bytes.size());
    if (link && SetClipboardData(RegisterClipboardFormat("Link Source"), link)) ++put;
    else if (link) GlobalFree(link);
    if (put == 0) return 0;
    const CLSID clsid = ole_drawing_class();
    uint8_t id[16];
    std::memcpy(id, &clsid, 16);
    const std::vector<uint8_t> descriptor = ole_object_descriptor(id, get_string(9103), name);
    HGLOBAL d = global_of(descriptor.data(), descriptor.size());
    if (d && SetClipboardData(RegisterClipboardFormat("Link Source Descriptor"), d)) ++put;
    else if (d) GlobalFree(d);
    return put;
}

// Refused in 3D mode. Otherwise the link object is created first, its extent read, and the placing
// left to ole_place_new_object.
int32_t ole_paste_link(const std::string& name, bool given, const int32_t c1[2], const int32_t c2[2]) {
    if (app->mode_3d || name.empty()) return KRO_ERROR;
    // A drawing does not link to itself: the link would show the drawing inside itself,
    // and would take the drawing as its own source document.
    std::string own;
    // The "!" is part of the prefix so that only areas of this very file match: with own "a.zrd",
    // "a.zrd!2 ..." is refused but "a.zrd2" is not.
    if (ole_link_source_path(&own) && (name == own || name.rfind(own + "!", 0) == 0)) return KRO_ERROR;
    ole_source source;
    source.file = name.c_str();
    int32_t handle = 0;
    if (ole_create_object(kOleLinkToFile, source, &handle) != 0) return KRO_ERROR;
    int32_t size[2] = {0, 0};
    // Without a positive width and height the object cannot be placed, so its entry is freed here,
    // before ole_place_new_object takes over the handle.
    if (ole_object_extent(handle, size) == 0 || size[0] <= 0 || size[1] <= 0) {
        ole_entry_free(handle);
        return KRO_ERROR;
    }
    return ole_place_new_object(handle, size, given, c1, c2);
}
