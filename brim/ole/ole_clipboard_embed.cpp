// The embedding formats of a copy: the drawing's selection as an embedded drawing other
// programs (and this one) can paste, and the descriptor that names it.
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "lumerk.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_container.h"
#include "ole/ole_object_io.h"
#include "win/ole.h"
#include "win32.h"

namespace {

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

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
    contents.reset();
    // The picture goes with the drawing part, so that a container shows it before the object
    // runs; a copy without one still embeds, shown as a frame until it is activated.
    if (picture && FAILED(kr_picture_write(storage.get(), picture))) return false;
    return SUCCEEDED(storage->Commit(STGC_DEFAULT)) && SUCCEEDED(kr_storage_to_bytes(storage.get(), bytes)) &&
           !bytes->empty();
}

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
    const SIZE_T count = GlobalSize(native);
    const void* block = GlobalLock(native);
    std::string bytes;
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
